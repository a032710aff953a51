// SPDX-License-Identifier: MIT
// The DD and FD pages, made from the unprefixed rules with IX or IY in place of HL, and
// their DD CB d op and FD CB d op forms, made from the CB rules the same way.
#include "bit_rules.h"
#include "page.h"
#include "unprefixed_rules.h"

namespace kiro::detail {
namespace {

constexpr bool is_index_half(Register reg) {
    return reg == Register::ixh || reg == Register::ixl || reg == Register::iyh ||
           reg == Register::iyl;
}

constexpr bool names_index(const Entry& entry) {
    for (int k = 0; k < entry.operand_count; ++k) {
        const Register reg = entry.operands[k].reg;
        if (reg == Register::ix || reg == Register::iy || is_index_half(reg)) return true;
    }
    return false;
}

constexpr bool names_half(const Entry& entry) {
    for (int k = 0; k < entry.operand_count; ++k) {
        if (is_index_half(entry.operands[k].reg)) return true;
    }
    return false;
}

constexpr bool has_indexed_operand(const Entry& entry) {
    for (int k = 0; k < entry.operand_count; ++k) {
        if (entry.operands[k].kind == OperandKind::indexed) return true;
    }
    return false;
}

constexpr Entry index_entry(std::uint8_t b1, IndexContext context) {
    Entry entry = unprefixed_entry(b1, context);
    // A DD or FD before an instruction without HL, H or L changes nothing: a Z80 runs it
    // as an instruction of one byte.
    if (entry.is_prefix || !names_index(entry)) {
        Entry alone = no_instruction(4);
        alone.length = 1;
        return alone;
    }
    if (names_half(entry)) entry.documented = false;
    if (has_indexed_operand(entry)) {
        entry.t_states = entry.t_states_taken = entry.t_states_indexed;
    } else {  // the prefix's own fetch
        entry.t_states = static_cast<std::uint8_t>(entry.t_states + 4);
        entry.t_states_taken = static_cast<std::uint8_t>(entry.t_states_taken + 4);
    }
    return entry;
}

constexpr Page make_index_page(InstructionSet set, IndexContext context) {
    Page page = make_page([context](std::uint8_t b1) { return index_entry(b1, context); },
                          {.first_operand_byte = 2, .prefixed = true}, set);
    // DD CB d op: the fourth byte chooses the entry, on the index bit page.
    page.entries[0xCB] = EntryImage{};
    page.entries[0xCB].prototype.length = 4;
    page.listing_lengths[0xCB] = 4;
    return page;
}

constexpr Page make_index_bit_page(InstructionSet set, IndexContext context) {
    return make_page(
        [context](std::uint8_t op) {
            Entry entry = bit_entry(op, context);
            entry.length = 4;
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
