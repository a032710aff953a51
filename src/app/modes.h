// SPDX-License-Identifier: MIT
// The run modes that the entry chooses among, each in a file of its own.
#pragma once

#include <cstdint>
#include <string_view>

namespace kiro::app {

// One-line mode, and the demo's samples (walk_code_string.cpp): decodes a code string of hex
// digit pairs and writes one instruction text per line.
void walk_code_string(std::string_view code);

// File mode (file_mode.cpp): lists the Intel HEX file from start_address on, with keys from
// standard input; ends the program through fail when the file cannot be opened or read or
// is not Intel HEX.
void list_hex_file(const char* file_name, std::uint16_t start_address);

}  // namespace kiro::app
