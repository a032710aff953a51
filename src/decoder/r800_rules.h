// SPDX-License-Identifier: MIT
// The R800's pages: the Z80's ED page with the multiplies in places where a Z80 runs no
// instruction and without OUT (C),0, and CB and DD CB d, FD CB d without the undocumented
// forms the R800 lacks (SLL and the copies to a register). No count of the R800's is known:
// its own entries have 0 (decoding gives 0 for the Z80's too).
#pragma once

#include "bit_rules.h"
#include "extended_rules.h"
#include "page.h"

namespace kiro::detail {

// The Z80's undocumented forms that an R800 does not run.
inline constexpr Form r800_lacks = Form::sll | Form::copy | Form::out_c_zero;

// The entry as the R800 runs it: one of the forms it lacks is no instruction, of the length
// a Z80 gives it.
constexpr Entry on_r800(Entry entry) {
    if ((entry.forms & r800_lacks) == Form::none) return entry;
    return in_set(entry, InstructionSet::documented);
}

constexpr Entry r800_own_entry(std::uint8_t b1) {
    const std::uint8_t y = (b1 >> 3) & 7;
    Entry entry = no_instruction(0);
    if ((b1 & 0xE7) == 0xC1) {  // ED C1, C9, D1, D9: B, C, D, E
        entry =
            is_form(instruction(Mnemonic::mulub, 0, reg8(Register::a), r(y, IndexContext::none)),
                    Form::mulub);
    } else if (b1 == 0xC3 || b1 == 0xF3) {
        entry = instruction(Mnemonic::muluw, 0, pair(Register::hl),
                            pair(b1 == 0xC3 ? Register::bc : Register::sp));
    }
    entry.cpu = Cpu::r800;
    return entry;
}

constexpr Entry r800_extended_entry(std::uint8_t b1) {
    const Entry z80 = extended_entry(b1);
    return on_r800(z80.mnemonic == Mnemonic::unknown ? r800_own_entry(b1) : z80);
}

}  // namespace kiro::detail
