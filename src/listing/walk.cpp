// SPDX-License-Identifier: MIT
// The walk.
#include "listing/walk.h"

#include <cstring>

#include "decoder/lookup.h"
#include "listing/listing_line.h"

namespace kiro {
namespace {

// Lists every instruction that lies whole in walk.bytes[from, limit); gives where the first
// one that does not begins. An instruction begins at `from`, and record byte k stands at
// carried + k with the address record_address + k.
std::size_t list_instructions(const Walk& walk, std::size_t from, std::size_t limit,
                              std::int32_t record_address, ListingSink& sink) {
    std::size_t at = from;
    while (at < limit) {
        const std::uint8_t* bytes = walk.bytes + at;
        int length = lookup::unprefixed_length(bytes[0]);
        if (length < 0) {
            if (at + 1 >= limit) break;  // the byte after the prefix is still to come
            length = lookup::prefixed_length(bytes[0], bytes[1]);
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

}  // namespace

void begin_walk(Walk& walk, std::uint16_t start_address) {
    walk.start = start_address;
    walk.listing = false;
    walk.carried = 0;
}

bool walk_record(Walk& walk, const HexRecord& record, ListingSink& sink) {
    const std::int32_t end = record.address + record.count - 1;
    // A record that reaches the start and begins below it holds the start: the listing
    // begins there. One that begins at or above it begins the listing, also when empty.
    const bool holds_start = end >= walk.start && record.address < walk.start;
    if (end >= walk.start && !holds_start) walk.listing = true;
    if (record.count == 0 || !(walk.listing || holds_start)) return false;

    read_data_bytes(record, walk.bytes + walk.carried);
    const std::size_t total = walk.carried + static_cast<std::size_t>(record.count);
    std::memset(walk.bytes + total, 0, 3);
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
    std::memmove(walk.bytes, walk.bytes + at, walk.carried);
    return true;
}

}  // namespace kiro
