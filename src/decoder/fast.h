// SPDX-License-Identifier: MIT
// The decoder's operations inline, over the page tables: for the program's own hot paths
// (the listing and the code-string walker), which see the library's internals. Every other
// user goes through the declarations in kiro/decoder.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hex_text.h"
#include "page_tables.h"
#include "text_template.h"

namespace kiro::fast {

// A listing reads two digits for every byte of its input: one load from the table of every
// pair of characters serves it about 10% faster than two digit lookups.
inline int hex_pair_value(std::string_view text) {
    if (text.size() >= 2) {
        const auto first = static_cast<unsigned char>(text[0]);
        const auto second = static_cast<unsigned char>(text[1]);
        return detail::pair_values[first << 8 | second];
    }
    return text.empty() ? 0 : 16 * hex_digit_value(text[0]);
}

inline int unprefixed_length(std::uint8_t op) { return detail::unprefixed_page.lengths[op]; }

inline int prefixed_length(std::uint8_t op, std::uint8_t b1) {
    if (op == 0xED) return detail::extended_pages[0].lengths[b1];
    if (op == 0xDD || op == 0xFD) return detail::index_pages[0][0].lengths[b1];
    return 2;
}

// Masks that keep an instruction's bytes, by its length, of the four read in one load (the
// first lowest, as a little-endian host loads them).
inline constexpr std::uint32_t instruction_byte_masks[5] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};

inline InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                          std::uint8_t b3) {
    return fill_template(page_entry(op, b1, b3).form(), b1, b2, b3);
}

inline std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                          std::uint8_t b2, std::uint8_t b3) {
    return write_template(destination, page_entry(op, b1, b3).form(), b1, b2, b3);
}

}  // namespace kiro::fast
