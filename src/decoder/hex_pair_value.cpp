// Reading two hex digits of an input text into a byte value.
#include <array>

#include "decoder.h"

namespace kiro {
namespace {

constexpr std::array<std::uint8_t, 256> make_digit_values() {
    std::array<std::uint8_t, 256> values{};
    // Entries not set here keep the initial 0, so a character that is no hex digit reads like '0'.
    for (int digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<std::uint8_t>(digit);
    for (int digit = 0; digit < 6; ++digit) {
        values['A' + digit] = static_cast<std::uint8_t>(10 + digit);
        values['a' + digit] = static_cast<std::uint8_t>(10 + digit);
    }
    return values;
}

constexpr std::array<std::uint8_t, 256> digit_values = make_digit_values();

int digit_value_at(std::string_view text, std::size_t position) {
    if (position >= text.size()) return 0;
    // Where char is signed, a byte from 0x80 up would index below the table without the cast.
    return digit_values[static_cast<unsigned char>(text[position])];
}

}  // namespace

// A missing digit counts as 0: "7" gives 0x70, "G1" gives 0x01, and empty text 0.
int hex_pair_value(std::string_view text) {
    return 16 * digit_value_at(text, 0) + digit_value_at(text, 1);
}

}  // namespace kiro
