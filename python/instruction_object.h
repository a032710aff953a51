// SPDX-License-Identifier: MIT
// kiro.Instruction and kiro.Operand: immutable Python objects that hold the library's values.
// Written on Python's own object protocol rather than as pybind11 classes, whose instances
// cost several times more to make: decode_many makes millions of them a second.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>

#include "kiro/decoder.h"

namespace kiro_python {

// Adds Instruction, Operand and the Flow and OperandKind enums to the module.
void add_instruction_types(pybind11::module_& module);

// Makes str() and format() of the members of an enum type give their names.
void name_as_text(const pybind11::object& type);

// A new reference to a new kiro.Instruction holding instruction; nullptr with a Python error
// set when there is no memory.
PyObject* new_instruction(const kiro::Instruction& instruction);

// A new reference to a kiro.Instruction holding instruction: spare itself, refilled, where
// no other object holds it (nobody can see it change), else a new one that spare then holds.
// nullptr with a Python error set when there is no memory.
PyObject* refill_instruction(PyObject*& spare, const kiro::Instruction& instruction);

// The instruction that object holds, or nullptr when it is not a kiro.Instruction.
const kiro::Instruction* instruction_in(PyObject* object);

}  // namespace kiro_python
