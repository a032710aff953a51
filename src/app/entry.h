// SPDX-License-Identifier: MIT
// The program's entry: chooses the run mode from the arguments.
#pragma once

#include <span>
#include <string_view>

namespace kiro {

// Decodes a code string of hex digit pairs and writes one instruction text per line.
void walk_code_string(std::string_view code);

// Runs the mode the arguments choose (the command name excluded); gives the exit status.
int run_kiro(std::span<const char* const> arguments);

}  // namespace kiro
