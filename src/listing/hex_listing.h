// SPDX-License-Identifier: MIT
// File mode: an Intel HEX file listed with address, bytes and text, a key wait per record.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/key_input.h"
#include "platform/text_file.h"

namespace kiro {

// Lists the file from start_address on; ends the program through fail on an error.
void list_hex_file(const char* file_name, std::uint16_t start_address);

// The walk itself, over an open file: 0 when the listing ends normally, otherwise the
// error code for fail.
int list_hex_records(TextFile& file, KeyReader& keys, std::uint16_t start_address);

}  // namespace kiro
