// SPDX-License-Identifier: MIT
// The R800's ED pages by InstructionSet, and its CB, DD CB and FD CB pages in the
// undocumented set (in the documented set they are the Z80's).
#include "index_rules.h"
#include "r800_rules.h"

namespace kiro::detail {

extern constexpr Page r800_extended_pages[2] = {
    make_page(r800_extended_entry, {.first_operand_byte = 2, .prefixed = true},
              InstructionSet::documented),
    make_page(r800_extended_entry, {.first_operand_byte = 2, .prefixed = true},
              InstructionSet::undocumented),
};

extern constexpr Page r800_bit_page =
    make_page([](std::uint8_t op) { return on_r800(bit_entry(op, IndexContext::none)); },
              {.first_operand_byte = 2, .prefixed = true}, InstructionSet::undocumented);

constexpr Page make_r800_index_bit_page(IndexContext context) {
    return make_page(
        [context](std::uint8_t op) {
            Entry entry = on_r800(bit_entry(op, context));
            entry.length = index_bit_length;
            return entry;
        },
        {.first_operand_byte = 2, .prefixed = true}, InstructionSet::undocumented);
}

extern constexpr Page r800_index_bit_pages[2] = {make_r800_index_bit_page(IndexContext::ix),
                                                 make_r800_index_bit_page(IndexContext::iy)};

}  // namespace kiro::detail
