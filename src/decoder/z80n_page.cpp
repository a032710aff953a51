// SPDX-License-Identifier: MIT
// The Z80N's ED pages, by InstructionSet.
#include "z80n_rules.h"

namespace kiro::detail {

extern constexpr Page z80n_extended_pages[2] = {
    make_page(z80n_extended_entry, {.first_operand_byte = 2, .prefixed = true},
              InstructionSet::documented),
    make_page(z80n_extended_entry, {.first_operand_byte = 2, .prefixed = true},
              InstructionSet::undocumented),
};

}  // namespace kiro::detail
