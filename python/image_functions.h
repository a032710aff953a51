// SPDX-License-Identifier: MIT
// kiro.Image, kiro.disassemble, kiro.InputError and kiro.HexError.
#pragma once

#include <pybind11/pybind11.h>

namespace kiro_python {

void add_image_functions(pybind11::module_& module);

}  // namespace kiro_python
