// SPDX-License-Identifier: MIT
// The Z80N's ED page: the Z80's ED instructions in either set, and in places where a Z80 runs
// no instruction the Z80N's own: block copies that skip a byte, multiplies, barrel shifts,
// additions of A and nn to a pair, the Next's registers and its screen's addresses, with the
// counts of its table (own_counts.h).
#pragma once

#include "description.h"
#include "extended_rules.h"
#include "own_counts.h"
#include "page.h"

namespace kiro::detail {

// NEXTREG n,n has two immediates: the register, first, stands where a displacement would,
// and decoding moves it to its value (decoder.cpp).
inline constexpr OperandRule next_register{.kind = OperandKind::immediate8, .field = Field::d};

constexpr Entry z80n_own_entry(std::uint8_t b1) {
    const auto de_by_b = [](Mnemonic mnemonic) {
        return instruction(mnemonic, 0, pair(Register::de), reg8(Register::b));
    };
    const auto plain = [](Mnemonic mnemonic) { return instruction(mnemonic, 0); };
    switch (b1) {
        case 0x23: return plain(Mnemonic::swapnib);
        case 0x24: return plain(Mnemonic::mirror);  // of A; binutils has no operand
        case 0x27: return instruction(Mnemonic::test, 0, n);
        case 0x28: return de_by_b(Mnemonic::bsla);
        case 0x29: return de_by_b(Mnemonic::bsra);
        case 0x2A: return de_by_b(Mnemonic::bsrl);
        case 0x2B: return de_by_b(Mnemonic::bsrf);
        case 0x2C: return de_by_b(Mnemonic::brlc);
        case 0x30: return instruction(Mnemonic::mul, 0, reg8(Register::d), reg8(Register::e));
        case 0x31: return instruction(Mnemonic::add, 0, pair(Register::hl), reg8(Register::a));
        case 0x32: return instruction(Mnemonic::add, 0, pair(Register::de), reg8(Register::a));
        case 0x33: return instruction(Mnemonic::add, 0, pair(Register::bc), reg8(Register::a));
        case 0x34: return instruction(Mnemonic::add, 0, pair(Register::hl), nn);
        case 0x35: return instruction(Mnemonic::add, 0, pair(Register::de), nn);
        case 0x36: return instruction(Mnemonic::add, 0, pair(Register::bc), nn);
        case 0x8A: return instruction(Mnemonic::push, 0, nn);  // big-endian (decoder.cpp)
        case 0x90: return plain(Mnemonic::outinb);
        case 0x91: return instruction(Mnemonic::nextreg, 0, next_register, n);
        case 0x92: return instruction(Mnemonic::nextreg, 0, n, reg8(Register::a));
        case 0x93: return plain(Mnemonic::pixeldn);
        case 0x94: return plain(Mnemonic::pixelad);
        case 0x95: return plain(Mnemonic::setae);
        // The port's value chooses the target: one that tracing cannot follow.
        case 0x98: return flows(instruction(Mnemonic::jp, 0, port_c), Flow::jump);
        case 0xA4: return plain(Mnemonic::ldix);
        case 0xA5: return is_form(plain(Mnemonic::ldws), Form::ldws);
        case 0xAC: return plain(Mnemonic::lddx);
        case 0xB4: return plain(Mnemonic::ldirx);
        case 0xB7: return plain(Mnemonic::ldpirx);
        case 0xBC: return plain(Mnemonic::lddrx);
        default: return no_instruction(8);
    }
}

constexpr Entry z80n_extended_entry(std::uint8_t b1) {
    const Entry z80 = extended_entry(b1);
    if (z80.mnemonic != Mnemonic::unknown) return z80;
    Entry own = counted(z80n_own_entry(b1), z80n_counts);
    own.cpu = Cpu::z80n;
    return own;
}

}  // namespace kiro::detail
