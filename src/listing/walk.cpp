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
    while (at.bytes + 4 <= end) write_listing_line(at, line_fragment_of(at.bytes), at.address);
    while (at.bytes < end) {
        const LineFragment& fragment = line_fragment_of(at.bytes);
        if (!fits(fragment)) break;
        write_listing_line(at, fragment, at.address);
    }
    commit_line(sink, static_cast<std::size_t>(at.line - first_line));
    return static_cast<std::size_t>(at.bytes - walk.bytes);
}

void begin_walk(Walk& walk, std::uint16_t start_address) {
    walk.start = start_address;
    walk.listing = false;
    walk.carried = 0;
}

}  // namespace kiro
