// SPDX-License-Identifier: MIT
// The listing line of one instruction: " 00100 : 3E01     : LD    A,01 \n". Inline: the
// walker writes every line through it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "decoder/hex_text.h"
#include "kiro/decoder.h"
#include "listing/line_fragments.h"

namespace kiro::listing {

inline constexpr std::size_t longest_listing_line =
    piece_column + 2 + InstructionText::capacity + 2;
// The lines of one walk over a record: at most one per byte, carried ones included, and
// what the last line's piece and patches write past its end.
inline constexpr std::size_t record_lines_room = (3 + 255) * longest_listing_line + 2 * piece_size;

namespace detail {

using Chars8 = std::array<char, 8>;

// Eight characters as one word, as they lie in memory: words are combined with and/or only,
// so the order of bytes in a word never matters. Built by shifts, not std::bit_cast, which
// not every C++ library has; the tables are made at compile time either way.
constexpr std::uint64_t word_of(const Chars8& chars) {
    std::uint64_t word = 0;
    for (int k = 0; k < 8; ++k) {
        const int byte = std::endian::native == std::endian::little ? k : 7 - k;
        word |= std::uint64_t{static_cast<std::uint8_t>(chars[k])} << (8 * byte);
    }
    return word;
}

inline std::uint64_t load8(const char* chars) {
    std::uint64_t word;
    std::memcpy(&word, chars, 8);
    return word;
}

// Everything a line reads besides its fragment, in one place: one base address for all.
struct LineTables {
    // "0AAAA : " as the bitwise or of a part by the address's high byte and one by its low.
    std::uint64_t head_high[256];
    std::uint64_t head_low[256];
    // The bytes column by the instruction's length: its digits kept, blanks past them.
    std::uint64_t shown_digits[5];
    std::uint64_t blanks_past[5];
};

constexpr LineTables make_line_tables() {
    LineTables tables{};
    for (int value = 0; value < 256; ++value) {
        const std::string_view digits =
            kiro::detail::format_byte_hex(static_cast<std::uint8_t>(value));
        tables.head_high[value] = word_of({'0', digits[0], digits[1], 0, 0, ' ', ':', ' '});
        tables.head_low[value] = word_of({0, 0, 0, digits[0], digits[1], 0, 0, 0});
    }
    for (int length = 0; length <= 4; ++length) {
        Chars8 shown{}, blanks{};
        for (int k = 0; k < 8; ++k) {
            shown[k] = static_cast<char>(k < 2 * length ? 0xFF : 0);
            blanks[k] = k < 2 * length ? 0 : ' ';
        }
        tables.shown_digits[length] = word_of(shown);
        tables.blanks_past[length] = word_of(blanks);
    }
    return tables;
}
inline constexpr LineTables line_tables = make_line_tables();

}  // namespace detail

// Writes the line of the instruction at `bytes`, whose capital digits are at `digits`, to
// `line`, which has room for the line and the fragment's writes past it; the character
// before the line is its leading blank, already there. Gives the line's length. Four bytes
// and eight digits are readable; those past the length are not shown.
// Where the next line goes, and the instruction it lists: its bytes, their digits in
// capitals, and its address (only the low 16 bits are shown).
struct LineCursor {
    char* line;
    const std::uint8_t* bytes;
    const char* digits;
    std::uint32_t address;
};

// Writes the line of the instruction at the cursor, whose fragment is given, and moves the
// cursor past both. The line has room for the fragment's writes past its end, and its
// leading blank is already there. Four bytes and eight digits are readable at the cursor;
// those past the length are not shown. The line is written through a restricted pointer:
// no store to it changes the fragment or the tables, so nothing is read twice.
inline void write_listing_line(LineCursor& cursor, const LineFragment& fragment,
                               std::uint32_t shown_address) {
    char* __restrict const line = cursor.line;
    const char* const digits = cursor.digits;
    const std::size_t length = fragment.length;
    const detail::LineTables& tables = detail::line_tables;
    std::memcpy(line + piece_column, fragment.piece, piece_size);
    const std::uint64_t head =
        tables.head_high[(shown_address >> 8) & 0xFF] | tables.head_low[shown_address & 0xFF];
    std::memcpy(line + head_column, &head, 8);
    const std::uint64_t shown =
        (detail::load8(digits) & tables.shown_digits[length]) | tables.blanks_past[length];
    std::memcpy(line + bytes_column, &shown, 8);
    std::memcpy(line + fragment.digits_at[0], digits + fragment.digits_from[0], 2);
    std::memcpy(line + fragment.digits_at[1], digits + fragment.digits_from[1], 2);
    if (fragment.relative_at != 0) [[unlikely]] {  // JR and DJNZ
        std::memcpy(line + fragment.relative_at,
                    detail::relative_digits[cursor.bytes[fragment.relative_from]].data(), 4);
    }
    cursor.line = line + fragment.line_length;
    cursor.bytes += length;
    cursor.digits = digits + 2 * length;
    cursor.address += static_cast<std::uint32_t>(length);
}

}  // namespace kiro::listing
