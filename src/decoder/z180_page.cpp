// SPDX-License-Identifier: MIT
// The Z180's ED page.
#include "z180_rules.h"

namespace kiro::detail {

extern constexpr Page z180_extended_page = make_page(
    z180_extended_entry, {.first_operand_byte = 2, .prefixed = true}, InstructionSet::documented);

}  // namespace kiro::detail
