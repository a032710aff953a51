// SPDX-License-Identifier: MIT
// The listing line of one instruction: " 00100 : 3E01     : LD    A,01 \n". Inline: the
// walker writes every line through it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "decoder/lookup.h"
#include "decoder/hex_text.h"

namespace kiro {

inline constexpr std::size_t address_column = 2;  // behind " 0": four digits, the low 16 bits
inline constexpr std::size_t bytes_column = 9;    // behind " : ": eight characters
inline constexpr std::size_t text_column = 19;    // behind " :"
inline constexpr std::size_t longest_listing_line = text_column + InstructionText::capacity + 2;

// Writes the line of the `length` bytes at `bytes` to `line`, which has room for
// longest_listing_line characters; gives its length. Four bytes are always readable at
// `bytes`; those past the length are not shown.
inline std::size_t format_listing_line(char* line, std::int32_t address, const std::uint8_t* bytes,
                                       int length) {
    std::memcpy(line, " 0", 2);
    std::memcpy(line + address_column,
                format_byte_hex(static_cast<std::uint8_t>(address >> 8)).data(), 2);
    std::memcpy(line + address_column + 2,
                format_byte_hex(static_cast<std::uint8_t>(address)).data(), 2);
    std::memcpy(line + bytes_column - 3, " : ", 3);
    std::uint8_t code[4];  // the bytes it has; those it does not are 0
    if constexpr (std::endian::native == std::endian::little) {  // one masked load
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        word &= lookup::instruction_byte_masks[length];
        std::memcpy(code, &word, 4);
    } else {
        for (int k = 0; k < 4; ++k) code[k] = k < length ? bytes[k] : 0;
    }
    for (int k = 0; k < 4; ++k) {
        std::memcpy(line + bytes_column + 2 * k, format_byte_hex(code[k]).data(), 2);
    }
    std::memcpy(line + bytes_column + 2 * length, "        ", 8);  // blanks over the rest
    std::memcpy(line + text_column - 2, " :", 2);
    const std::size_t text_length =
        lookup::write_instruction_text(line + text_column, code[0], code[1], code[2], code[3]);
    std::memcpy(line + text_column + text_length, " \n", 2);
    return text_column + text_length + 2;
}

}  // namespace kiro
