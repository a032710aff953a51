# SPDX-License-Identifier: MIT
"""The README's Python examples print what the README says they print."""
import os
import pathlib
import subprocess
import sys

import pytest

CONSUMER = pathlib.Path(__file__).resolve().parent.parent / "consumer"


@pytest.mark.parametrize("example, expected", [
    ("consumer.py", "expected_output.txt"),
    ("source.py", "expected_source.txt"),
])
def test_the_example_prints_its_expected_output(example, expected):
    ran = subprocess.run([sys.executable, CONSUMER / example], capture_output=True, text=True,
                         check=True, env=os.environ)
    assert ran.stdout == (CONSUMER / expected).read_text()
