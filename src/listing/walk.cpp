// SPDX-License-Identifier: MIT
// The walk's lister: every whole instruction of its bytes as a listing line.
#include "listing/walk.h"

#include <cstring>

#include "listing/line_fragments.h"
#include "listing/listing_line.h"

namespace kiro {

std::size_t list_instructions(const Walk& walk, std::size_t from, std::size_t limit,
                              std::int32_t record_address, ListingSink& sink) {
    char* const first_line = line_space(sink, record_lines_room);
    first_line[0] = ' ';  // every later line's leading blank ends the line before it
    char* line = first_line;
    std::size_t at = from;
    // Read past the limit, a prefix's next byte or a DD CB's fourth may be another
    // instruction's, but then the length passes the limit too.
    const auto list_one = [&](std::int32_t address) {
        const LineFragment& fragment = line_fragment_of(walk.bytes + at);
        if (at + fragment.length > limit) return false;
        line += write_listing_line(line, address, walk.bytes + at, walk.digits + 2 * at, fragment);
        at += fragment.length;
        return true;
    };
    // The carried instruction has an address of its own; it is the only one before carried.
    if (at < walk.carried && !list_one(walk.carried_address)) return at;
    const std::int32_t first_address = record_address - static_cast<std::int32_t>(walk.carried);
    // While four bytes remain, every instruction is whole.
    while (at + 4 <= limit) {
        const LineFragment& fragment = line_fragment_of(walk.bytes + at);
        line += write_listing_line(line, first_address + static_cast<std::int32_t>(at),
                                   walk.bytes + at, walk.digits + 2 * at, fragment);
        at += fragment.length;
    }
    while (at < limit && list_one(first_address + static_cast<std::int32_t>(at))) {
    }
    commit_line(sink, static_cast<std::size_t>(line - first_line));
    return at;
}

void begin_walk(Walk& walk, std::uint16_t start_address) {
    walk.start = start_address;
    walk.listing = false;
    walk.carried = 0;
}

}  // namespace kiro
