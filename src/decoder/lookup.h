// SPDX-License-Identifier: MIT
// The one lookup over the page tables: which entry the bytes of an instruction choose, the
// lengths of the listing's rules, and the classic text. Inline, for the library's own
// functions and the program's (the code-string walker, and the listing's exact path; the
// listing's own line fragments come from the same pages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hex_text.h"
#include "page.h"
#include "text_template.h"

namespace kiro::lookup {

// A listing reads two digits for every byte of its input: one load from the table of every
// pair of characters.
inline int hex_pair_value(std::string_view text) {
    if (text.size() >= 2) {
        const auto first = static_cast<unsigned char>(text[0]);
        const auto second = static_cast<unsigned char>(text[1]);
        return detail::pair_values[second << 8 | first];
    }
    return text.empty() ? 0 : 16 * detail::hex_digit_value(text[0]);
}

inline int unprefixed_length(std::uint8_t op) {
    return detail::unprefixed_page.listing_lengths[op];
}

inline int prefixed_length(std::uint8_t op, std::uint8_t b1) {
    if (op == 0xED) return detail::extended_pages[0].listing_lengths[b1];
    if (op == 0xDD || op == 0xFD) return detail::index_pages[0][0].listing_lengths[b1];
    return 2;
}

// Masks that keep an instruction's bytes, by its length, of the four read in one load (the
// first lowest, as a little-endian host loads them).
inline constexpr std::uint32_t instruction_byte_masks[5] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};

struct PageEntry {
    const detail::Page* page;
    std::uint8_t value;

    const detail::TextTemplate& form() const { return page->templates[value]; }
    const detail::EntryImage& image() const { return page->entries[value]; }
};

// Any set value but the two named is the documented set.
constexpr int set_index(InstructionSet set) { return set == InstructionSet::undocumented ? 1 : 0; }

// The page of prefix op (CB, DD, ED or FD), by its bits 5 and 4.
inline const detail::Page& prefix_page(std::uint8_t op, InstructionSet set) {
    static constexpr const detail::Page* pages[2][4] = {
        {&detail::bit_pages[0], &detail::index_pages[0][0], &detail::extended_pages[0],
         &detail::index_pages[0][1]},
        {&detail::bit_pages[1], &detail::index_pages[1][0], &detail::extended_pages[1],
         &detail::index_pages[1][1]},
    };
    return *pages[set_index(set)][detail::prefix_row(op)];
}

// The entry of an instruction that begins with prefix op: its page by b1, and the DD CB
// and FD CB forms by b3.
inline PageEntry prefixed_entry(std::uint8_t op, std::uint8_t b1, std::uint8_t b3,
                                InstructionSet set) {
    if (b1 == 0xCB && (op & 0x10) != 0) [[unlikely]] {  // DD CB or FD CB
        return {&detail::index_bit_pages[set_index(set)][(op >> 5) & 1], b3};
    }
    return {&prefix_page(op, set), b1};
}

// The entry of the instruction op b1 b2 b3 in the documented set.
inline PageEntry page_entry(std::uint8_t op, std::uint8_t b1, std::uint8_t b3) {
    if (!detail::unprefixed_page.templates[op].is_prefix) [[likely]] {
        return {&detail::unprefixed_page, op};
    }
    return prefixed_entry(op, b1, b3, InstructionSet::documented);
}

inline InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                          std::uint8_t b3) {
    return detail::fill_template(page_entry(op, b1, b3).form(), b1, b2, b3);
}

inline std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                          std::uint8_t b2, std::uint8_t b3) {
    return detail::write_template(destination, page_entry(op, b1, b3).form(), b1, b2, b3);
}

}  // namespace kiro::lookup
