// SPDX-License-Identifier: MIT
// The walk over the records' bytes: where the listing begins, the address and length of each
// instruction, and the unfinished instruction carried from one record into the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listing/hex_record.h"
#include "listing/listing_sink.h"

namespace kiro {

struct Walk {
    std::int32_t start = 0;  // the start address
    bool listing = false;    // the listing has begun: every later record is walked whole
    // The unfinished instruction carried over from earlier records (at most three bytes),
    // then the record's data, then three zero bytes to read past the end.
    std::uint8_t bytes[3 + 255 + 4] = {};  // four past the end: the carry copies four
    std::size_t carried = 0;
    std::int32_t carried_address = 0;  // the address of its opcode
};

void begin_walk(Walk& walk, std::uint16_t start_address);

// Walks a data record: lists every instruction that is whole in it, with what was carried
// in, and carries its unfinished one on. False for a record that is not walked (one that
// lies wholly below the start before the listing has begun, or has no data), after which no
// key is awaited.
bool walk_record(Walk& walk, const HexRecord& record, ListingSink& sink);

}  // namespace kiro
