// SPDX-License-Identifier: MIT
// The unprefixed page: every opcode but the four prefixes, the same in both sets.
#include "page.h"
#include "unprefixed_rules.h"

namespace kiro::detail {

extern constexpr Page unprefixed_page =
    make_page([](std::uint8_t op) { return unprefixed_entry(op, IndexContext::none); },
              {.first_operand_byte = 1, .prefixed = false}, InstructionSet::documented);

}  // namespace kiro::detail
