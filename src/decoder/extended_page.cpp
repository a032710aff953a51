// SPDX-License-Identifier: MIT
// The ED page, from its rules (extended_rules.h).
#include "extended_rules.h"
#include "page.h"

namespace kiro::detail {
namespace {

constexpr Page make_extended_page(InstructionSet set) {
    return make_page(extended_entry, {.first_operand_byte = 2, .prefixed = true}, set);
}

}  // namespace

extern constexpr Page extended_pages[2] = {make_extended_page(InstructionSet::documented),
                                           make_extended_page(InstructionSet::undocumented)};

}  // namespace kiro::detail
