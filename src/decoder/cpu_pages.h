// SPDX-License-Identifier: MIT
// The pages each CPU decodes on, and what it runs as the Z80 does: data, so that one decode
// serves every CPU. The unprefixed page and the DD and FD pages are the Z80's on each.
#pragma once

#include "page.h"

namespace kiro::detail {

struct CpuPages {
    const Page* extended[2];      // ED, by InstructionSet
    const Page* bit[2];           // CB
    const Page* index_bit[2][2];  // DD CB d op and FD CB d op, by InstructionSet, then DD, FD
    bool undocumented;            // whether it runs the Z80's undocumented set at all
    bool z80_counts;              // whether it runs the Z80's instructions in the Z80's counts
};

inline const CpuPages& cpu_pages(Cpu cpu) {
    static constexpr CpuPages z80{
        {&extended_pages[0], &extended_pages[1]},
        {&bit_pages[0], &bit_pages[1]},
        {{&index_bit_pages[0][0], &index_bit_pages[0][1]},
         {&index_bit_pages[1][0], &index_bit_pages[1][1]}},
        true,
        true,
    };
    // No undocumented set, and no count of a Z80 instruction known for it.
    static constexpr CpuPages z180{
        {&z180_extended_page, &z180_extended_page},
        {&bit_pages[0], &bit_pages[0]},
        {{&index_bit_pages[0][0], &index_bit_pages[0][1]},
         {&index_bit_pages[0][0], &index_bit_pages[0][1]}},
        false,
        false,
    };
    static constexpr CpuPages z80n{
        {&z80n_extended_pages[0], &z80n_extended_pages[1]},
        {&bit_pages[0], &bit_pages[1]},
        {{&index_bit_pages[0][0], &index_bit_pages[0][1]},
         {&index_bit_pages[1][0], &index_bit_pages[1][1]}},
        true,
        true,
    };
    // Its counts are in cycles of its own, none of them known here.
    static constexpr CpuPages r800{
        {&r800_extended_pages[0], &r800_extended_pages[1]},
        {&bit_pages[0], &r800_bit_page},
        {{&index_bit_pages[0][0], &index_bit_pages[0][1]},
         {&r800_index_bit_pages[0], &r800_index_bit_pages[1]}},
        true,
        false,
    };
    switch (cpu) {
        case Cpu::z180: return z180;
        case Cpu::z80n: return z80n;
        case Cpu::r800: return r800;
        default: return z80;
    }
}

}  // namespace kiro::detail
