// SPDX-License-Identifier: MIT
// kiro.decode, kiro.decode_all and kiro.decode_many.
#pragma once

#include <pybind11/pybind11.h>

namespace kiro_python {

void add_decode_functions(pybind11::module_& module);

}  // namespace kiro_python
