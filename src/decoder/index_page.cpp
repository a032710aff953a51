// SPDX-License-Identifier: MIT
// The DD and FD pages and their DD CB and FD CB forms, in both sets.
#include "page_makers.h"

namespace kiro::detail {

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
