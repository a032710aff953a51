# SPDX-License-Identifier: MIT
"""The build backend of `pip install .`: CMake builds the module kiro._kiro (with Debian's
pybind11 and Python headers, nothing downloaded) and the package around it goes into a
wheel for this interpreter. It needs only the standard library, so pip's isolated build
environment has nothing to fetch.

config_settings: "build-dir", a directory to build in and keep (default: a fresh one).
The environment's CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs."""
import base64
import hashlib
import io
import os
import pathlib
import re
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
NAME = "kiro"


def _version():
    return re.search(r"project\(kiro VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text())[1]


def _tag():
    """The wheel's tag: this interpreter and platform, as the extension is built for them."""
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{interpreter}-{interpreter}-{platform}"


def _metadata():
    return (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {_version()}\n"
            "Summary: Z80 machine code decoded and disassembled by the kiro library\n"
            "License: MIT\nRequires-Python: >=3.9\n")


def _wheel_file():
    return (f"Wheel-Version: 1.0\nGenerator: kiro wheel_backend\nRoot-Is-Purelib: false\n"
            f"Tag: {_tag()}\n")


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = pathlib.Path(metadata_directory) / _dist_info()
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata())
    (info / "WHEEL").write_text(_wheel_file())
    return info.name


def _build_package(build):
    """Configures and builds the module alone; gives the package's directory in the build."""
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                    "-DKIRO_TESTS=OFF", "-DKIRO_PYTHON=ON",
                    f"-DPython3_EXECUTABLE={sys.executable}"], check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", str(build), "--target", "kiro_python", "--parallel",
                    jobs], check=True, stdout=sys.stderr)
    return build / "python" / NAME


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}\n"


def _write_wheel(path, files):
    """files: (name in the wheel, bytes), RECORD added last."""
    record = ""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            wheel.writestr(name, data)
            record += _record_line(name, data)
        name = f"{_dist_info()}/RECORD"
        wheel.writestr(name, record + f"{name},,\n")


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    setting = (config_settings or {}).get("build-dir")
    with tempfile.TemporaryDirectory(prefix="kiro-wheel-") as scratch:
        package = _build_package(pathlib.Path(setting).resolve() if setting else
                                 pathlib.Path(scratch))
        made = sorted(p for p in package.iterdir()
                      if p.suffix in (".py", ".pyi", ".typed", ".so", ".pyd"))
        files = [(f"{NAME}/{p.name}", p.read_bytes()) for p in made]
    info = _dist_info()
    files += [(f"{info}/METADATA", _metadata().encode()), (f"{info}/WHEEL", _wheel_file().encode()),
              (f"{info}/LICENSE", (ROOT / "LICENSE").read_bytes())]
    name = f"{NAME}-{_version()}-{_tag()}.whl"
    _write_wheel(pathlib.Path(wheel_directory) / name, files)
    return name


def _source_files():
    """The files of the clone that git tracks; else all but build trees and .git."""
    try:
        listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], check=True,
                                capture_output=True).stdout.decode().split("\0")
        return [ROOT / name for name in listed if name and (ROOT / name).is_file()]
    except (OSError, subprocess.CalledProcessError):
        return [p for p in ROOT.rglob("*") if p.is_file() and not any(
            part == ".git" or part.startswith("build") for part in p.relative_to(ROOT).parts)]


def build_sdist(sdist_directory, config_settings=None):
    base = f"{NAME}-{_version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(pathlib.Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for path in _source_files():
            tar.add(path, f"{base}/{path.relative_to(ROOT)}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)
        tar.addfile(info, io.BytesIO(data))
    return name
