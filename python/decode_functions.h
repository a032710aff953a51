// SPDX-License-Identifier: MIT
// kiro.decode, kiro.decode_all and kiro.decode_many.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "kiro/decoder.h"

namespace kiro_python {

void add_decode_functions(pybind11::module_& module);

// The CPU of a cpu argument, by the names of decoder/cpu_names.h; ValueError for any other.
kiro::Cpu cpu_named(const std::string& name);

}  // namespace kiro_python
