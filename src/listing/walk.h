// SPDX-License-Identifier: MIT
// The walk over the records' bytes: where the listing begins, the address and length of each
// instruction, and the unfinished instruction carried from one record into the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listing/digit_pairs.h"
#include "listing/hex_record.h"
#include "listing/line_fragments.h"
#include "listing/listing_line.h"
#include "listing/listing_sink.h"

namespace kiro::listing {

struct Walk {
    std::int32_t start = 0;  // the start address
    bool listing = false;    // the listing has begun: every later record is walked whole
    // The unfinished instruction carried over from earlier records (at most three bytes),
    // then the record's data; and every byte's two digits in capitals. Room past the end for
    // the conversion's whole steps, and for the three bytes the walk reads past the end:
    // whatever they hold, an instruction that reaches them is not listed.
    std::uint8_t bytes[3 + 255 + digit_step] = {};
    char digits[2 * (3 + 255 + digit_step)] = {};
    std::size_t carried = 0;
    std::int32_t carried_address = 0;  // the address of its opcode
};

void begin_walk(Walk& walk, std::uint16_t start_address);

// Lists every instruction that lies whole in walk.bytes[from, limit); gives where the first
// one that does not begins. An instruction begins at `from`, and record byte k stands at
// carried + k with the address record_address + k. Three bytes past the limit are always
// readable; the sink is asked for room once.
inline std::size_t list_instructions(const Walk& walk, std::size_t from, std::size_t limit,
                                     std::int32_t record_address, ListingSink& sink) {
    char* const first_line = line_space(sink, record_lines_room);
    first_line[0] = ' ';  // every later line's leading blank ends the line before it
    LineCursor at{first_line, walk.bytes + from, walk.digits + 2 * from,
                  static_cast<std::uint32_t>(record_address + static_cast<std::int32_t>(from) -
                                             static_cast<std::int32_t>(walk.carried))};
    const std::uint8_t* const end = walk.bytes + limit;
    // Read past the limit, a prefix's next byte or a DD CB's fourth may be another
    // instruction's, but then the length passes the limit too.
    const auto fits = [&](const LineFragment& fragment) {
        return at.bytes + fragment.length <= end;
    };
    // The carried instruction has an address of its own; it is the only one before carried.
    if (from < walk.carried) {
        const LineFragment& fragment = line_fragment_of(at.bytes);
        if (!fits(fragment)) return from;
        write_listing_line(at, fragment, static_cast<std::uint32_t>(walk.carried_address));
    }
    // While four bytes remain, every instruction is whole.
    if (limit >= 4) {
        const std::uint8_t* const last = end - 4;
        while (at.bytes <= last) write_listing_line(at, line_fragment_of(at.bytes), at.address);
    }
    while (at.bytes < end) {
        const LineFragment& fragment = line_fragment_of(at.bytes);
        if (!fits(fragment)) break;
        write_listing_line(at, fragment, at.address);
    }
    commit_line(sink, static_cast<std::size_t>(at.line - first_line));
    return static_cast<std::size_t>(at.bytes - walk.bytes);
}

// Where a record's data go before it is walked: its bytes and their digits.
inline std::uint8_t* record_data(Walk& walk) { return walk.bytes + walk.carried; }
inline char* record_digits(Walk& walk) { return walk.digits + 2 * walk.carried; }

// Walks a data record whose data stand at record_data and record_digits: lists every
// instruction that is whole in it, with what was carried in, and carries its unfinished one
// on. False for a record that is not walked (one that lies wholly below the start before the
// listing has begun, or has no data), after which no key is awaited. Inline: a call at every
// record costs a few per cent of a listing.
inline bool walk_record(Walk& walk, const HexRecord& record, ListingSink& sink) {
    const std::int32_t end = record.address + record.count - 1;
    // A record that reaches the start and begins below it holds the start: the listing
    // begins there. One that begins at or above it begins the listing, also when empty.
    const bool holds_start = end >= walk.start && record.address < walk.start;
    if (end >= walk.start && !holds_start) walk.listing = true;
    if (record.count == 0 || !(walk.listing || holds_start)) return false;

    const std::size_t total = walk.carried + static_cast<std::size_t>(record.count);
    std::size_t at = 0;
    // The start address, where a record holds it, starts an instruction: one unfinished
    // there is dropped, and bytes before it are skipped unless the listing has begun.
    const std::int32_t start_index = walk.start - record.address;
    if (start_index >= 0 && start_index < record.count) {
        const std::size_t start_at = walk.carried + static_cast<std::size_t>(start_index);
        if (walk.listing) list_instructions(walk, 0, start_at, record.address, sink);
        walk.listing = true;
        at = start_at;
    }
    at = list_instructions(walk, at, total, record.address, sink);
    // What is left is the start of an instruction that the next walked record completes.
    if (at < total && at >= walk.carried) {
        walk.carried_address = record.address + static_cast<std::int32_t>(at - walk.carried);
    }
    walk.carried = total - at;
    // At most three, copied as four and eight: the walk reads three past its end.
    std::uint8_t rest[4];
    char rest_digits[8];
    std::memcpy(rest, walk.bytes + at, 4);
    std::memcpy(rest_digits, walk.digits + 2 * at, 8);
    std::memcpy(walk.bytes, rest, 4);
    std::memcpy(walk.digits, rest_digits, 8);
    return true;
}

}  // namespace kiro::listing
