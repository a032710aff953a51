// SPDX-License-Identifier: MIT
// Hex digits and bit digits, the digit pieces of the classic text, and the digit values that
// reading hex text needs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kiro::detail {

inline constexpr std::string_view hex_digits = "0123456789ABCDEF";

constexpr char hex_digit_char(std::uint8_t value) { return value < 16 ? hex_digits[value] : '\0'; }

// The one reader of a hex digit: 0 to 15 for a digit of either case, -1 for any other
// character.
constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

constexpr std::array<std::uint8_t, 256> make_digit_values() {
    std::array<std::uint8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        const int digit = hex_digit(static_cast<char>(c));
        values[c] = static_cast<std::uint8_t>(digit < 0 ? 0 : digit);
    }
    return values;
}
inline constexpr std::array<std::uint8_t, 256> digit_values = make_digit_values();

// The one digit string: two-character pieces by byte value, first the byte itself, then the
// high and low halves of the relative target d + 2 (for JR and DJNZ).
enum DigitTable : std::uint16_t { byte_digits = 0, relative_high = 512, relative_low = 1024 };

constexpr std::array<char, 1536> make_digit_pieces() {
    std::array<char, 1536> digits{};
    const auto put = [&](int at, std::uint8_t value) {
        digits[at] = hex_digit_char(value >> 4);
        digits[at + 1] = hex_digit_char(value & 15);
    };
    for (int value = 0; value < 256; ++value) {
        const auto distance = static_cast<std::uint16_t>(static_cast<std::int8_t>(value) + 2);
        put(byte_digits + 2 * value, static_cast<std::uint8_t>(value));
        put(relative_high + 2 * value, static_cast<std::uint8_t>(distance >> 8));
        put(relative_low + 2 * value, static_cast<std::uint8_t>(distance & 0xFF));
    }
    return digits;
}
inline constexpr std::array<char, 1536> digit_pieces = make_digit_pieces();

// The value of every pair of characters as two hex digits, by the second character times 256
// plus the first: the pair as a little-endian host loads it (hex_text.cpp).
extern const std::array<std::uint8_t, 65536> pair_values;

// 0 to 15 for a hex digit of either case, 0 for any other character.
constexpr int hex_digit_value(char c) { return digit_values[static_cast<unsigned char>(c)]; }

// Exactly two capital digits.
constexpr std::string_view format_byte_hex(std::uint8_t byte) {
    return {digit_pieces.data() + byte_digits + 2 * byte, 2};
}

constexpr char bit_digit(std::uint8_t bit) {
    return static_cast<char>(static_cast<std::uint8_t>('0' + bit));
}

}  // namespace kiro::detail
