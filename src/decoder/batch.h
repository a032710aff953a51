// SPDX-License-Identifier: MIT
// The walk of decode_many and kiro_decode_many over the instructions of a buffer that are
// whole with bytes to spare, and what both make their results from (DESIGN.md).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "lookup.h"

namespace kiro::batch {

// The instruction's four bytes, op lowest, from a buffer that holds them.
inline std::uint32_t four_bytes(const std::uint8_t* bytes) {
    std::uint32_t code;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&code, bytes, 4);
    } else {
        code = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
    }
    return code;
}

// An instruction found by the walk: its entry, its bytes only (op lowest), its address and
// its length.
struct Whole {
    lookup::PageEntry entry;
    std::uint32_t code;
    std::uint16_t address;
    int length;
};

// Whether the instruction has bytes behind its opcode (and prefix): one without has no
// digits and no values from its bytes (page.h checks it), only what its prototype holds.
template <bool prefixed>
bool has_operand_bytes(const Whole& whole) {
    return whole.length > (prefixed ? 2 : 1);
}

// The value of the entry's filled operand, made from the entry and the bytes. Only the
// unprefixed page has relative operands (page.h checks it).
template <bool prefixed>
[[gnu::always_inline]] inline std::uint16_t filled_value(const Whole& whole) {
    const detail::EntryImage& image = whole.entry.image();
    const std::uint64_t wide = whole.code;  // a shift of 32 reads nothing
    const auto read = static_cast<std::uint16_t>(wide >> image.value_shift);
    const std::uint16_t fixed = image.prototype.operands[image.filled_operand].value;
    if constexpr (!prefixed) {
        if (image.relative) {
            return static_cast<std::uint16_t>(whole.address + 2 + static_cast<std::int8_t>(read));
        }
    }
    return static_cast<std::uint16_t>(fixed | read);
}

// Calls fill(whole, prefixed) for the instructions from at on, while capacity lasts and
// four bytes remain (the instruction is then whole: no test of the size per byte), with
// prefixed a std::bool_constant: whether a prefix chose the entry's page. Moves at and
// address past them and gives how many it found. The length comes from its own small table,
// not from the entry: the next instruction waits only for this one's length, and the loads
// of each result's entry run beside it, several results in flight at once.
template <typename Fill>
[[gnu::always_inline]] inline std::size_t walk(const std::uint8_t*& at, const std::uint8_t* end,
                                               std::uint16_t& address, std::size_t capacity,
                                               InstructionSet set, Fill&& fill) {
    std::size_t left = capacity;
    for (; left != 0 && end - at >= 4; --left) {
        const std::uint32_t code = four_bytes(at);
        const auto op = static_cast<std::uint8_t>(code);
        int length = detail::instruction_lengths.unprefixed[op];
        if (length != 0) [[likely]] {
            fill(Whole{{&detail::unprefixed_page, op},
                       code & lookup::instruction_byte_masks[length],
                       address,
                       length},
                 std::false_type{});
        } else {
            const auto b1 = static_cast<std::uint8_t>(code >> 8);
            length = detail::instruction_lengths.prefixed[detail::prefix_row(op)][b1];
            fill(Whole{lookup::prefixed_entry(op, b1, static_cast<std::uint8_t>(code >> 24), set),
                       code & lookup::instruction_byte_masks[length], address, length},
                 std::true_type{});
        }
        at += length;
        address = static_cast<std::uint16_t>(address + length);
    }
    return capacity - left;
}

}  // namespace kiro::batch
