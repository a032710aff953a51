// SPDX-License-Identifier: MIT
// The listing line of one instruction: " 00100 : 3E01     : LD    A,01 \n". Inline: the
// walker writes every line through it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "decoder/hex_text.h"
#include "decoder/lookup.h"

namespace kiro {

inline constexpr std::size_t address_column = 2;  // behind " 0": four digits, the low 16 bits
inline constexpr std::size_t bytes_column = 9;    // behind " : ": eight characters
inline constexpr std::size_t text_column = 19;    // behind " :"
inline constexpr std::size_t longest_listing_line = text_column + InstructionText::capacity + 2;
// The lines of one walk over a record: at most one per byte, carried ones included.
inline constexpr std::size_t record_lines_room = (3 + 255) * longest_listing_line;

namespace detail {

// Two capital digits of a byte as the low 16 bits of a word, the first in the low byte.
inline std::uint64_t digit_pair(std::uint8_t byte) {
    std::uint16_t pair;
    std::memcpy(&pair, format_byte_hex(byte).data(), 2);
    return pair;
}

// Of the bytes column's eight characters, those that the first `length` bytes fill.
inline constexpr std::uint64_t shown_bytes_masks[5] = {0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFFF,
                                                       0xFFFFFFFFFFFFFFFF};

inline void store_word(char* at, std::uint64_t word) { std::memcpy(at, &word, 8); }

}  // namespace detail

// Writes the line of the `length` bytes at `bytes`, whose text `form` gives, to `line`,
// which has room for longest_listing_line characters; gives its length. Four bytes are
// always readable at `bytes`; those past the length are 0 for the text and not shown.
inline std::size_t write_listing_line(char* line, std::int32_t address, const std::uint8_t* bytes,
                                      int length, const TextTemplate& form) {
    std::uint8_t code[4];
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    if constexpr (std::endian::native == std::endian::little) {
        word &= lookup::instruction_byte_masks[length];
        std::memcpy(code, &word, 4);
        // The columns in two stores of eight characters: " 0" and the address behind " : ",
        // then the bytes, blanks past the instruction's.
        const std::uint64_t head = 0x3A20'0000'0000'3020 |
                                   detail::digit_pair(static_cast<std::uint8_t>(address >> 8))
                                       << 16 |
                                   detail::digit_pair(static_cast<std::uint8_t>(address)) << 32;
        const std::uint64_t shown_digits =
            detail::digit_pair(code[0]) | detail::digit_pair(code[1]) << 16 |
            detail::digit_pair(code[2]) << 32 | detail::digit_pair(code[3]) << 48;
        const std::uint64_t shown = detail::shown_bytes_masks[length];
        detail::store_word(line, head);
        line[bytes_column - 1] = ' ';
        detail::store_word(line + bytes_column,
                           (shown_digits & shown) | (0x2020'2020'2020'2020 & ~shown));
    } else {
        for (int k = 0; k < 4; ++k) code[k] = k < length ? bytes[k] : 0;
        std::memcpy(line, " 0", 2);
        std::memcpy(line + address_column,
                    format_byte_hex(static_cast<std::uint8_t>(address >> 8)).data(), 2);
        std::memcpy(line + address_column + 2,
                    format_byte_hex(static_cast<std::uint8_t>(address)).data(), 2);
        std::memcpy(line + bytes_column - 3, " : ", 3);
        for (int k = 0; k < 4; ++k) {
            std::memcpy(line + bytes_column + 2 * k,
                        k < length ? format_byte_hex(code[k]).data() : "  ", 2);
        }
    }
    std::memcpy(line + text_column - 2, " :", 2);
    const std::size_t text_length =
        write_template(line + text_column, form, code[1], code[2], code[3]);
    std::memcpy(line + text_column + text_length, " \n", 2);
    return text_column + text_length + 2;
}

}  // namespace kiro
