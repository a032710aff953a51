// SPDX-License-Identifier: MIT
// The lengths of every first and second byte, from the same rules as the pages.
#include "bit_rules.h"
#include "extended_rules.h"
#include "index_rules.h"
#include "page.h"
#include "unprefixed_rules.h"

namespace kiro::detail {
namespace {

// Runs the pages' entry rules over all 256 byte values at compile time and keeps just the lengths,
// by first byte and by prefix and second byte. The argument first counts the bytes before any
// operand: 1 unprefixed, 2 after a prefix.
constexpr std::uint8_t length_of(const Entry& entry, int first) {
    return static_cast<std::uint8_t>(entry_length(entry, first));
}

constexpr InstructionLengths make_lengths() {
    InstructionLengths lengths{};
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const Entry entry = unprefixed_entry(byte, IndexContext::none);
        lengths.unprefixed[value] = entry.is_prefix ? 0 : length_of(entry, 1);
        lengths.prefixed[prefix_row(0xCB)][value] =
            length_of(bit_entry(byte, IndexContext::none), 2);
        lengths.prefixed[prefix_row(0xED)][value] = length_of(extended_entry(byte), 2);
        // index_entry would take CB for a prefix and answer with a lone DD or FD of length 1, so
        // the four-byte form is set here instead.
        const bool escape = byte == index_bit_escape;
        lengths.prefixed[prefix_row(0xDD)][value] =
            escape ? index_bit_length : length_of(index_entry(byte, IndexContext::ix), 2);
        lengths.prefixed[prefix_row(0xFD)][value] =
            escape ? index_bit_length : length_of(index_entry(byte, IndexContext::iy), 2);
    }
    return lengths;
}

}  // namespace

extern constexpr InstructionLengths instruction_lengths = make_lengths();

}  // namespace kiro::detail
