// SPDX-License-Identifier: MIT
// The walk's lister: every whole instruction of its bytes as a listing line.
#include "listing/walk.h"

#include <cstring>

#include "decoder/lookup.h"
#include "listing/listing_line.h"

namespace kiro {

std::size_t list_instructions(const Walk& walk, std::size_t from, std::size_t limit,
                              std::int32_t record_address, ListingSink& sink) {
    char* const first_line = line_space(sink, record_lines_room);
    char* line = first_line;
    std::size_t at = from;
    const std::int32_t first_address = record_address - static_cast<std::int32_t>(walk.carried);
    while (at < limit) {
        const std::uint8_t* bytes = walk.bytes + at;
        // Read past the limit, a prefix's next byte or a DD CB's fourth may be another
        // instruction's, but then the length passes the limit too.
        const lookup::ListingEntry entry = lookup::listing_entry(bytes[0], bytes[1], bytes[3]);
        if (at + static_cast<std::size_t>(entry.length) > limit) break;
        const std::int32_t address = at < walk.carried
                                         ? walk.carried_address
                                         : first_address + static_cast<std::int32_t>(at);
        line += write_listing_line(line, address, bytes, entry.length, *entry.form);
        at += static_cast<std::size_t>(entry.length);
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
