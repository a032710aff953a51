# SPDX-License-Identifier: MIT
"""The type stubs describe the module as it is: the same names, properties and parameters."""
import ast
import pathlib

import kiro

STUBS = ast.parse((pathlib.Path(kiro.__file__).parent / "__init__.pyi").read_text())


def stub_parameters(function):
    arguments = function.args
    names = [a.arg for a in arguments.args]
    return names + (["*"] if arguments.kwonlyargs else []) + [a.arg for a in arguments.kwonlyargs]


def docstring_parameters(function):
    """The parameters of the signature that each docstring opens with."""
    first = function.__doc__.splitlines()[0]
    assert first.startswith(function.__name__ + "("), first
    inside = first[len(function.__name__) + 1:first.rindex(")")]
    return [p.split("=")[0].strip() for p in inside.split(",") if p.strip()]


def test_the_stubs_name_what_the_module_has():
    stubbed = {node.name: node for node in STUBS.body
               if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert sorted(stubbed) == sorted(kiro.__all__)
    for name, node in stubbed.items():
        runtime = getattr(kiro, name)
        assert runtime.__doc__, name
        if isinstance(node, ast.ClassDef) and issubclass(runtime, BaseException):  # same bases
            assert [b.id for b in node.bases] == [b.__name__ for b in runtime.__bases__], name
        if isinstance(node, ast.FunctionDef):
            assert stub_parameters(node) == docstring_parameters(runtime), name
        elif issubclass(runtime, int):  # an enum: the same members and values, aliases too
            members = {t.targets[0].id: t.value.value for t in node.body if isinstance(t, ast.Assign)}
            assert members == {n: m.value for n, m in runtime.__members__.items()}, name
        else:  # the same public members; the stubs may add dunders that the class has
            stubbed_members = {f.name for f in node.body if isinstance(f, ast.FunctionDef)}
            public = {n for n in vars(runtime) if not n.startswith("_")}
            assert {n for n in stubbed_members if not n.startswith("_")} == public, name
            assert all(hasattr(runtime, n) for n in stubbed_members), name
