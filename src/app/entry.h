// SPDX-License-Identifier: MIT
// The program's entry: chooses the run mode from the arguments.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kiro {

// Decodes a code string of hex digit pairs and writes one instruction text per line.
void walk_code_string(std::string_view code);

// File mode: lists the Intel HEX file from start_address on, with keys from standard input;
// ends the program through fail when the file cannot be opened or is not Intel HEX.
void list_hex_file(const char* file_name, std::uint16_t start_address);

// Runs the mode the arguments choose (the command name excluded); gives the exit status.
int run_kiro(std::span<const char* const> arguments);

}  // namespace kiro
