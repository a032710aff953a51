// SPDX-License-Identifier: MIT
// File mode's listing: an Intel HEX file listed with address, bytes and text, and a wait for
// a key after each record walked.
#pragma once

#include <cstdint>

#include "listing/listing_sink.h"
#include "platform/text_file.h"

namespace kiro::listing {

// The wait after each walked record, the caller's: gives the key pressed.
struct KeyWait {
    int (*next_key)(void* context) = nullptr;
    void* context = nullptr;
};

// How a listing ended: normally (end of file, a record of another type, Escape), or at a line
// that is no Intel HEX record, for the caller to report.
enum class ListingEnd : std::uint8_t { finished, not_a_record };

// Lists an open Intel HEX file from start_address on into the sink, and waits through `wait`
// after each record it walked. The lines stay in the sink for the caller to take.
ListingEnd list_hex_records(platform::TextFile& file, std::uint16_t start_address,
                            ListingSink& sink, KeyWait wait);

}  // namespace kiro::listing
