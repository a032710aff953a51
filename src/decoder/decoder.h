// The Z80 decoder: instruction lengths from the first bytes, and the instruction text.
// The small operations are inline: the listing calls them for every byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "hex_text.h"
#include "instruction_text.h"
#include "lengths.h"
#include "page_operations.h"
#include "text_template.h"

namespace kiro {

// Value of the first two characters of text as hex digits; any other character, or a
// position past the end of text, counts as the digit 0.
namespace detail {
// The value of every pair of characters, so that a pair costs one load: a listing reads
// two digits for every byte of its input.
constexpr std::array<std::uint8_t, 65536> make_pair_values() {
    // Only entries with a digit in them are not 0; setting just those keeps compile-time
    // evaluation small enough for every compiler.
    constexpr std::string_view digits = "0123456789ABCDEFabcdef";
    std::array<std::uint8_t, 65536> values{};
    for (int first = 0; first < 256; ++first) {
        const int high = 16 * hex_digit_value(static_cast<char>(first));
        if (high != 0) {  // a row whose first character is a digit other than 0
            for (int second = 0; second < 256; ++second) {
                values[first << 8 | second] = static_cast<std::uint8_t>(high);
            }
        }
        for (const char second : digits) {
            values[first << 8 | static_cast<unsigned char>(second)] =
                static_cast<std::uint8_t>(high + hex_digit_value(second));
        }
    }
    return values;
}
inline constexpr std::array<std::uint8_t, 65536> pair_values = make_pair_values();
}  // namespace detail

inline int hex_pair_value(std::string_view text) {
    if (text.size() >= 2) {
        const auto first = static_cast<unsigned char>(text[0]);
        const auto second = static_cast<unsigned char>(text[1]);
        return detail::pair_values[first << 8 | second];
    }
    return text.empty() ? 0 : 16 * hex_digit_value(text[0]);
}

// 1, 2 or 3; -1 for the prefixes CB, DD, ED and FD, whose length depends on the next byte.
inline int unprefixed_length(std::uint8_t op) { return detail::unprefixed_lengths[op]; }

// The whole length of an instruction that begins with prefix op and then b1: 2, 3 or 4.
inline int prefixed_length(std::uint8_t op, std::uint8_t b1) {
    if (op == 0xED) return (b1 & 0xCF) == 0x43 || (b1 & 0xCF) == 0x4B ? 4 : 2;
    if (op == 0xDD || op == 0xFD) return detail::index_page_lengths[b1];
    return 2;
}

namespace detail {
extern const std::array<TextTemplate, 256> unprefixed_templates;
}  // namespace detail

// The template of an instruction that begins with a prefix: the one its page gives, as
// the page operations below decode_instruction pick it.
inline const TextTemplate& prefixed_template(std::uint8_t op, std::uint8_t b1, std::uint8_t b3) {
    switch (op) {
        case 0xCB: return bit_page_template(b1);
        case 0xED: return extended_page_template(b1);
        case 0xDD: return index_page_template(b1, b3, IndexRegister::ix);
        default: return index_page_template(b1, b3, IndexRegister::iy);
    }
}

// Bytes that the instruction does not have must be passed as 0; they never change the text.
// The unprefixed page is decoded here; a prefix hands over to its page.
inline InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                          std::uint8_t b3) {
    const TextTemplate& form = detail::unprefixed_templates[op];
    if (!form.is_prefix) [[likely]] {
        return fill_template(form, b1, b2, 0);
    }
    switch (op) {
        case 0xCB: return decode_bit_page(b1);
        case 0xED: return decode_extended_page(b1, b2, b3);
        case 0xDD: return decode_index_page(b1, b2, b3, IndexRegister::ix);
        default: return decode_index_page(b1, b2, b3, IndexRegister::iy);
    }
}

// The same text written straight into a caller's buffer: InstructionText::capacity
// characters, of which the returned number are the text. For a caller that builds a whole
// line in place, such as the listing.
inline std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                          std::uint8_t b2, std::uint8_t b3) {
    const TextTemplate& form = detail::unprefixed_templates[op];
    if (!form.is_prefix) [[likely]] {
        return write_template(destination, form, b1, b2, 0);
    }
    return write_template(destination, prefixed_template(op, b1, b3), b1, b2, b3);
}

}  // namespace kiro
