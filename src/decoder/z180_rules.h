// SPDX-License-Identifier: MIT
// The Z180's ED page: the Z80's documented ED instructions, and in the places of ED 70, ED 71
// and of encodings that a Z80 runs as no instruction the Z180's own: IN0 and OUT0 on a port
// n, TST, MLT, TSTIO, SLP and the block outputs and inputs that step one register. Its own
// have the counts of its table (own_counts.h); no count of the Z80's instructions on it is
// known: those have 0.
#pragma once

#include "description.h"
#include "extended_rules.h"
#include "own_counts.h"
#include "page.h"

namespace kiro::detail {

constexpr Entry block_input(Mnemonic mnemonic) {
    Entry entry = instruction(mnemonic, 0);
    entry.forms = Form::inim;
    return entry;
}

constexpr Entry z180_own_entry(std::uint8_t b1) {
    const std::uint8_t x = b1 >> 6, y = (b1 >> 3) & 7, z = b1 & 7;
    const IndexContext plain = IndexContext::none;
    if (x == 0 && y != 6) {
        if (z == 0) return instruction(Mnemonic::in0, 0, r(y, plain), port_n);
        if (z == 1) return instruction(Mnemonic::out0, 0, port_n, r(y, plain));
    }
    if (x == 0 && z == 4) return instruction(Mnemonic::tst, 0, r(y, plain));  // y 6: (HL)
    if (x == 1 && z == 4 && (y & 1)) {
        return instruction(Mnemonic::mlt, 0, rp(static_cast<std::uint8_t>(y >> 1), plain));
    }
    switch (b1) {
        case 0x64: return instruction(Mnemonic::tst, 0, n);
        case 0x74: return instruction(Mnemonic::tstio, 0, n);
        case 0x76: return instruction(Mnemonic::slp, 0);
        case 0x82: return block_input(Mnemonic::inim);
        case 0x83: return instruction(Mnemonic::otim, 0);
        case 0x8A: return block_input(Mnemonic::indm);
        case 0x8B: return instruction(Mnemonic::otdm, 0);
        case 0x92: return block_input(Mnemonic::inimr);
        case 0x93: return instruction(Mnemonic::otimr, 0);
        case 0x9A: return block_input(Mnemonic::indmr);
        case 0x9B: return instruction(Mnemonic::otdmr, 0);
        default: return no_instruction(0);
    }
}

constexpr Entry z180_extended_entry(std::uint8_t b1) {
    Entry entry = in_set(extended_entry(b1), InstructionSet::documented);
    if (entry.mnemonic != Mnemonic::unknown) {
        entry.t_states = entry.t_states_taken = entry.t_states_indexed = 0;
        return entry;
    }
    entry = counted(z180_own_entry(b1), z180_counts);
    entry.cpu = Cpu::z180;
    return entry;
}

}  // namespace kiro::detail
