// SPDX-License-Identifier: MIT
// The CB page in both sets.
#include "page_makers.h"

namespace kiro::detail {

extern constexpr Page bit_pages[2] = {make_bit_page(InstructionSet::documented),
                                      make_bit_page(InstructionSet::undocumented)};

}  // namespace kiro::detail
