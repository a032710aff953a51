// SPDX-License-Identifier: MIT
// kiro.analyse, kiro.Analysis, kiro.Item and the enums of its fields.
#pragma once

#include <pybind11/pybind11.h>

namespace kiro_python {

void add_analysis_types(pybind11::module_& module);

}  // namespace kiro_python
