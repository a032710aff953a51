// SPDX-License-Identifier: MIT
// The 8080's and the 8085's one page: the Z80's unprefixed instructions that the 8080 has, with
// the counts of the makers' tables, and the 8085's RIM and SIM. A Z80 prefix, JR, DJNZ,
// EX AF,AF' and EXX are no instruction of theirs: one byte, unknown in both sets (the 8080 runs
// some of those bytes as NOP, JMP, RET or CALL, and the 8085 as instructions of its own that
// Intel never documented: no one reading is right for both).
#pragma once

#include <array>
#include <cstdint>

#include "description.h"
#include "unprefixed_rules.h"

namespace kiro::detail {

// A CPU's counts by opcode, where a condition holds or the instruction has one count (0 where
// it runs no instruction of its own), and those of a failed condition.
struct IntelCounts {
    std::array<std::uint8_t, 256> by_opcode;
    std::uint8_t failed_return, failed_jump, failed_call;
};

// Intel's 8080 manual, in states.
inline constexpr IntelCounts i8080_counts{
    {
        4,  10, 7,  5,  5,  5,  7,  4,  0,  10, 7,  5,  5,  5,  7, 4,   // 0x
        0,  10, 7,  5,  5,  5,  7,  4,  0,  10, 7,  5,  5,  5,  7, 4,   // 1x
        0,  10, 16, 5,  5,  5,  7,  4,  0,  10, 16, 5,  5,  5,  7, 4,   // 2x
        0,  10, 13, 5,  10, 10, 10, 4,  0,  10, 13, 5,  5,  5,  7, 4,   // 3x
        5,  5,  5,  5,  5,  5,  7,  5,  5,  5,  5,  5,  5,  5,  7, 5,   // 4x MOV
        5,  5,  5,  5,  5,  5,  7,  5,  5,  5,  5,  5,  5,  5,  7, 5,   // 5x
        5,  5,  5,  5,  5,  5,  7,  5,  5,  5,  5,  5,  5,  5,  7, 5,   // 6x
        7,  7,  7,  7,  7,  7,  7,  7,  5,  5,  5,  5,  5,  5,  7, 5,   // 7x HLT 76
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 8x ADD ADC
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 9x SUB SBB
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // Ax ANA XRA
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // Bx ORA CMP
        11, 10, 10, 10, 17, 11, 7,  11, 11, 10, 10, 0,  17, 17, 7, 11,  // Cx
        11, 10, 10, 10, 17, 11, 7,  11, 11, 0,  10, 10, 17, 0,  7, 11,  // Dx
        11, 10, 10, 18, 17, 11, 7,  11, 11, 5,  10, 4,  17, 0,  7, 11,  // Ex
        11, 10, 10, 4,  17, 11, 7,  11, 11, 5,  10, 4,  17, 0,  7, 11,  // Fx
    },
    5,
    10,
    11,
};

// Intel's 8085 manual, in T-states.
inline constexpr IntelCounts i8085_counts{
    {
        4,  10, 7,  6,  4,  4,  7,  4,  0,  10, 7,  6,  4,  4,  7, 4,   // 0x
        0,  10, 7,  6,  4,  4,  7,  4,  0,  10, 7,  6,  4,  4,  7, 4,   // 1x
        4,  10, 16, 6,  4,  4,  7,  4,  0,  10, 16, 6,  4,  4,  7, 4,   // 2x RIM 20
        4,  10, 13, 6,  10, 10, 10, 4,  0,  10, 13, 6,  4,  4,  7, 4,   // 3x SIM 30
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 4x MOV
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 5x
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 6x
        7,  7,  7,  7,  7,  7,  5,  7,  4,  4,  4,  4,  4,  4,  7, 4,   // 7x HLT 76
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 8x ADD ADC
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 9x SUB SBB
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // Ax ANA XRA
        4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // Bx ORA CMP
        12, 10, 10, 10, 18, 12, 7,  12, 12, 10, 10, 0,  18, 18, 7, 12,  // Cx
        12, 10, 10, 10, 18, 12, 7,  12, 12, 0,  10, 10, 18, 0,  7, 12,  // Dx
        12, 10, 10, 16, 18, 12, 7,  12, 12, 6,  10, 4,  18, 0,  7, 12,  // Ex
        12, 10, 10, 4,  18, 12, 7,  12, 12, 6,  10, 4,  18, 0,  7, 12,  // Fx
    },
    6,
    7,
    9,
};

constexpr Entry intel_own(Mnemonic mnemonic) {
    Entry entry = is_form(instruction(mnemonic, 0), Form::intel_only);
    entry.cpu = Cpu::i8085;
    return entry;
}

constexpr Entry i8080_entry(std::uint8_t op, bool i8085) {
    const std::uint8_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    Entry entry = unprefixed_entry(op, IndexContext::none);
    // EX AF,AF', DJNZ and JR stand at x 0, z 0; EXX at D9.
    const bool z80_only = entry.is_prefix || (x == 0 && z == 0 && y != 0) || op == 0xD9;
    if (z80_only) entry = no_instruction(0);
    if (i8085 && op == 0x20) entry = intel_own(Mnemonic::rim);
    if (i8085 && op == 0x30) entry = intel_own(Mnemonic::sim);
    const IntelCounts& counts = i8085 ? i8085_counts : i8080_counts;
    entry.t_states = entry.t_states_taken = counts.by_opcode[op];
    if (entry.conditional) {
        entry.t_states = entry.flow == Flow::return_ ? counts.failed_return
                         : entry.flow == Flow::call  ? counts.failed_call
                                                     : counts.failed_jump;
    }
    entry.t_states_indexed = 0;
    return entry;
}

}  // namespace kiro::detail
