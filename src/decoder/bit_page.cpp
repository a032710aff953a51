// SPDX-License-Identifier: MIT
// The CB page: shifts and rotates, BIT, RES and SET on a register or (HL).
#include "bit_rules.h"
#include "page.h"

namespace kiro::detail {
namespace {

constexpr Page make_bit_page(InstructionSet set) {
    return make_page([](std::uint8_t op) { return bit_entry(op, IndexContext::none); },
                     {.first_operand_byte = 2, .prefixed = true}, set);
}

}  // namespace

extern constexpr Page bit_pages[2] = {make_bit_page(InstructionSet::documented),
                                      make_bit_page(InstructionSet::undocumented)};

}  // namespace kiro::detail
