// SPDX-License-Identifier: MIT
// The ED page in both sets.
#include "page_makers.h"

namespace kiro::detail {

extern constexpr Page extended_pages[2] = {make_extended_page(InstructionSet::documented),
                                           make_extended_page(InstructionSet::undocumented)};

}  // namespace kiro::detail
