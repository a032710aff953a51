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
// carried + k with the address record_address + k. Three bytes past the limit are always
// readable; the sink is asked for room once.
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
    std::uint8_t rest[4];  // at most three, copied as four: the walk reads three past its end
    std::memcpy(rest, walk.bytes + at, 4);
    std::memcpy(walk.bytes, rest, 4);
    return true;
}

}  // namespace kiro
