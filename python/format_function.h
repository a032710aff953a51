// SPDX-License-Identifier: MIT
// kiro.format, and the syntax argument that kiro.disassemble shares with it.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "kiro/format.h"

namespace kiro_python {

void add_format_function(pybind11::module_& module);

// The profile of a syntax name; ValueError for an unknown one.
const kiro::Syntax& syntax_argument(const std::string& name);

}  // namespace kiro_python
