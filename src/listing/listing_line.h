// SPDX-License-Identifier: MIT
// The listing line of one instruction: " 00100 : 3E01     : LD    A,01 \n". Inline: the
// walker writes every line through it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "decoder/hex_text.h"
#include "kiro/decoder.h"
#include "listing/line_fragments.h"

namespace kiro {

inline constexpr std::size_t longest_listing_line = piece_column + 2 + InstructionText::capacity + 2;
// The lines of one walk over a record: at most one per byte, carried ones included, and
// what the last line's piece and patches write past its end.
inline constexpr std::size_t record_lines_room = (3 + 255) * longest_listing_line + 2 * piece_size;

namespace detail {

using Chars8 = std::array<char, 8>;

// Everything a line reads besides its fragment, in one place: one base address for all.
struct LineTables {
    // The bytes column by the instruction's length: its digits kept, blanks past them.
    std::array<Chars8, 5> shown_digits;
    std::array<Chars8, 5> blanks_past;
    // "0AAAA : " as the bitwise or of a part by the address's high byte and one by its low.
    std::array<Chars8, 256> head_high;
    std::array<Chars8, 256> head_low;
};

constexpr LineTables make_line_tables() {
    LineTables tables{};
    for (int value = 0; value < 256; ++value) {
        const std::string_view digits = format_byte_hex(static_cast<std::uint8_t>(value));
        tables.head_high[value] = {'0', digits[0], digits[1], 0, 0, ' ', ':', ' '};
        tables.head_low[value][3] = digits[0];
        tables.head_low[value][4] = digits[1];
    }
    for (int length = 0; length <= 4; ++length) {
        for (int k = 0; k < 8; ++k) {
            const bool shown = k < 2 * length;
            tables.shown_digits[length][k] = static_cast<char>(shown ? 0xFF : 0);
            tables.blanks_past[length][k] = shown ? 0 : ' ';
        }
    }
    return tables;
}
inline constexpr LineTables line_tables = make_line_tables();

// Eight characters as one word: combined with and/or only, so the order of bytes in a word
// never matters.
inline std::uint64_t load8(const Chars8& chars) {
    std::uint64_t word;
    std::memcpy(&word, chars.data(), 8);
    return word;
}

inline std::uint64_t load8(const char* chars) {
    std::uint64_t word;
    std::memcpy(&word, chars, 8);
    return word;
}

}  // namespace detail

// Writes the line of the instruction at `bytes`, whose capital digits are at `digits`, to
// `line`, which has room for the line and the fragment's writes past it; the character
// before the line is its leading blank, already there. Gives the line's length. Four bytes
// and eight digits are readable; those past the length are not shown.
// The line is written through a restricted pointer: no store to it changes the fragment or
// the tables, so nothing is read twice.
inline std::size_t write_listing_line(char* __restrict line, std::uint32_t address,
                                      const std::uint8_t* bytes, const char* digits,
                                      const LineFragment& fragment) {
    const detail::LineTables& tables = detail::line_tables;
    std::memcpy(line + piece_column, fragment.piece, piece_size);
    const std::uint64_t head = detail::load8(tables.head_high[(address >> 8) & 0xFF]) |
                               detail::load8(tables.head_low[address & 0xFF]);
    std::memcpy(line + head_column, &head, 8);
    const std::uint64_t shown = (detail::load8(digits) &
                                 detail::load8(tables.shown_digits[fragment.length])) |
                                detail::load8(tables.blanks_past[fragment.length]);
    std::memcpy(line + bytes_column, &shown, 8);
    std::memcpy(line + fragment.digits_at[0], digits + fragment.digits_from[0], 2);
    std::memcpy(line + fragment.digits_at[1], digits + fragment.digits_from[1], 2);
    if (fragment.relative_at != 0) [[unlikely]] {  // JR and DJNZ
        std::memcpy(line + fragment.relative_at,
                    detail::relative_digits[bytes[fragment.relative_from]].data(), 4);
    }
    return fragment.line_length;
}

}  // namespace kiro
