// SPDX-License-Identifier: MIT
// The table of every pair of characters, made once at compile time.
#include "hex_text.h"

namespace kiro::detail {
namespace {

constexpr std::array<std::uint8_t, 65536> make_pair_values() {
    // Only entries with a digit in them are not 0; setting just those keeps compile-time
    // evaluation small enough for every compiler.
    constexpr std::string_view digits = "0123456789ABCDEFabcdef";
    std::array<std::uint8_t, 65536> values{};
    for (int first = 0; first < 256; ++first) {
        const int high = 16 * hex_digit_value(static_cast<char>(first));
        if (high != 0) {  // a row whose first character is a digit other than 0
            for (int second = 0; second < 256; ++second) {
                values[second << 8 | first] = static_cast<std::uint8_t>(high);
            }
        }
        for (const char second : digits) {
            values[static_cast<unsigned char>(second) << 8 | first] =
                static_cast<std::uint8_t>(high + hex_digit_value(second));
        }
    }
    return values;
}

}  // namespace

extern constexpr std::array<std::uint8_t, 65536> pair_values = make_pair_values();

}  // namespace kiro::detail
