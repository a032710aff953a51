// SPDX-License-Identifier: MIT
// The 8080's and the 8085's pages.
#include "i8080_rules.h"
#include "page.h"

namespace kiro::detail {

extern constexpr Page intel_pages[2] = {
    make_page([](std::uint8_t op) { return i8080_entry(op, false); },
              {.first_operand_byte = 1, .prefixed = false}, InstructionSet::documented),
    make_page([](std::uint8_t op) { return i8080_entry(op, true); },
              {.first_operand_byte = 1, .prefixed = false}, InstructionSet::documented),
};

}  // namespace kiro::detail
