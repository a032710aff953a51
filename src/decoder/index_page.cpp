// SPDX-License-Identifier: MIT
// The DD and FD pages, made from the unprefixed rules with IX or IY in place of HL, and
// their DD CB d op and FD CB d op forms, made from the CB rules the same way.
#include "bit_rules.h"
#include "index_rules.h"
#include "page.h"

namespace kiro::detail {
namespace {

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

}  // namespace

extern constexpr Page index_pages[2][2] = {
    {make_index_page(InstructionSet::documented, IndexContext::ix),
     make_index_page(InstructionSet::documented, IndexContext::iy)},
    {make_index_page(InstructionSet::undocumented, IndexContext::ix),
     make_index_page(InstructionSet::undocumented, IndexContext::iy)},
};

extern constexpr Page index_bit_pages[2][2] = {
    {make_index_bit_page(InstructionSet::documented, IndexContext::ix),
     make_index_bit_page(InstructionSet::documented, IndexContext::iy)},
    {make_index_bit_page(InstructionSet::undocumented, IndexContext::ix),
     make_index_bit_page(InstructionSet::undocumented, IndexContext::iy)},
};

}  // namespace kiro::detail
