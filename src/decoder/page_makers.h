// SPDX-License-Identifier: MIT
// Every opcode page as its rules make it, at compile time: for the page tables of the
// library and for anything else built from the same entries.
#pragma once

#include "bit_rules.h"
#include "extended_rules.h"
#include "index_rules.h"
#include "page.h"
#include "unprefixed_rules.h"

namespace kiro::detail {

constexpr Page make_unprefixed_page() {
    return make_page([](std::uint8_t op) { return unprefixed_entry(op, IndexContext::none); },
                     {.first_operand_byte = 1, .prefixed = false}, InstructionSet::documented);
}

constexpr Page make_bit_page(InstructionSet set) {
    return make_page([](std::uint8_t op) { return bit_entry(op, IndexContext::none); },
                     {.first_operand_byte = 2, .prefixed = true}, set);
}

constexpr Page make_extended_page(InstructionSet set) {
    return make_page(extended_entry, {.first_operand_byte = 2, .prefixed = true}, set);
}

constexpr Page make_index_page(InstructionSet set, IndexContext context) {
    Page page = make_page([context](std::uint8_t b1) { return index_entry(b1, context); },
                          {.first_operand_byte = 2, .prefixed = true}, set);
    // DD CB d op: the fourth byte chooses the entry, on the index bit page.
    page.entries[index_bit_escape] = EntryImage{};
    page.entries[index_bit_escape].prototype.length = index_bit_length;
    page.listing_lengths[index_bit_escape] = index_bit_length;
    return page;
}

constexpr Page make_index_bit_page(InstructionSet set, IndexContext context) {
    return make_page(
        [context](std::uint8_t op) {
            Entry entry = bit_entry(op, context);
            entry.length = index_bit_length;
            return entry;
        },
        {.first_operand_byte = 2, .prefixed = true}, set);
}

}  // namespace kiro::detail
