// SPDX-License-Identifier: MIT
// The program's entry: chooses the run mode from the arguments.
#pragma once

#include <span>

namespace kiro::app {

// Runs the mode the arguments choose (the command name excluded). It returns when the run
// ended normally, for status 0; the usage box and every error end the program themselves,
// with status 1.
void run_kiro(std::span<const char* const> arguments);

}  // namespace kiro::app
