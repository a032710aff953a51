// SPDX-License-Identifier: MIT
// The extension kiro._kiro: the decoder library for Python. The package kiro re-exports it.
#include <pybind11/pybind11.h>

#include "analysis_object.h"
#include "decode_functions.h"
#include "format_function.h"
#include "image_functions.h"
#include "instruction_object.h"
#include "kiro/version.h"

PYBIND11_MODULE(_kiro, module) {
    // Each docstring starts with its own signature, in Python's terms.
    pybind11::options options;
    options.disable_function_signatures();
    module.doc() = "Z80 instructions decoded by the kiro library.";
    module.attr("__version__") = KIRO_VERSION_STRING;
    kiro_python::add_instruction_types(module);
    kiro_python::add_decode_functions(module);
    kiro_python::add_format_function(module);
    kiro_python::add_image_functions(module);
    kiro_python::add_analysis_types(module);
}
