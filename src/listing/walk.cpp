// SPDX-License-Identifier: MIT
// The walk's lister: every whole instruction of its bytes as a listing line.
#include "listing/walk.h"

#include <cstring>

#include "decoder/fast.h"
#include "listing/listing_line.h"

namespace kiro {

std::size_t list_instructions(const Walk& walk, std::size_t from, std::size_t limit,
                              std::int32_t record_address, ListingSink& sink) {
    std::size_t at = from;
    while (at < limit) {
        const std::uint8_t* bytes = walk.bytes + at;
        int length = fast::unprefixed_length(bytes[0]);
        if (length < 0) {
            if (at + 1 >= limit) break;  // the byte after the prefix is still to come
            length = fast::prefixed_length(bytes[0], bytes[1]);
        }
        if (at + static_cast<std::size_t>(length) > limit) break;
        const std::int32_t address =
            at < walk.carried ? walk.carried_address
                              : record_address + static_cast<std::int32_t>(at - walk.carried);
        char* line = line_space(sink, longest_listing_line);
        commit_line(sink, format_listing_line(line, address, bytes, length));
        at += static_cast<std::size_t>(length);
    }
    return at;
}

void begin_walk(Walk& walk, std::uint16_t start_address) {
    walk.start = start_address;
    walk.listing = false;
    walk.carried = 0;
}

}  // namespace kiro
