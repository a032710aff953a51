// SPDX-License-Identifier: MIT
// File mode: an Intel HEX file listed with address, bytes and text, a key wait per record.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/key_input.h"
#include "platform/text_file.h"

namespace kiro {

// Lists an open Intel HEX file from start_address on, waiting for a key from `keys` after
// each record it walked: 0 when the listing ends normally (end of file, a record of another
// type, Escape), otherwise the error code for the caller to report.
int list_hex_records(TextFile& file, KeyReader& keys, std::uint16_t start_address);

}  // namespace kiro
