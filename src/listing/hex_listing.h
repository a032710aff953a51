// SPDX-License-Identifier: MIT
// File mode's listing: an Intel HEX file listed with address, bytes and text, and a wait for
// a key after each record walked.
#pragma once

#include <cstdint>
#include <optional>

#include "listing/error_code.h"
#include "listing/listing_sink.h"
#include "platform/text_file.h"

namespace kiro {

// The wait after each walked record, the caller's: gives the key pressed.
struct KeyWait {
    int (*next_key)(void* context) = nullptr;
    void* context = nullptr;
};

// Lists an open Intel HEX file from start_address on into the sink, and waits through `wait`
// after each record it walked: nothing when the listing ends normally (end of file, a record
// of another type, Escape), otherwise the error for the caller to report. The lines stay in
// the sink for the caller to take.
std::optional<ErrorCode> list_hex_records(TextFile& file, std::uint16_t start_address,
                                          ListingSink& sink, KeyWait wait);

}  // namespace kiro
