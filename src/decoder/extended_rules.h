// SPDX-License-Identifier: MIT
// The ED page by the fields x, y, z, p, q: the 16-bit arithmetic and loads through (nn),
// the port instructions on (C), the interrupt and refresh registers, the block
// instructions, and the undocumented mirrors; every other second byte is no instruction.
#pragma once

#include "description.h"
#include "unprefixed_rules.h"

namespace kiro::detail {

constexpr Entry extended_quadrant_1(std::uint8_t y, std::uint8_t z) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    const IndexContext plain = IndexContext::none;
    switch (z) {
        case 0:  // register code 6 only sets the flags
            if (y == 6)
                return is_form(
                    undocumented(instruction(Mnemonic::in, 12, reg8(Register::f), port_c)),
                    Form::in_f);
            return instruction(Mnemonic::in, 12, r(y, plain), port_c);
        case 1:
            if (y == 6) {
                return is_form(undocumented(instruction(Mnemonic::out, 12, port_c, zero)),
                               Form::out_c_zero);
            }
            return instruction(Mnemonic::out, 12, port_c, r(y, plain));
        case 2:
            return instruction(q ? Mnemonic::adc : Mnemonic::sbc, 15, pair(Register::hl),
                               rp(p, plain));
        case 3: {  // HL has the shorter encodings 22 and 2A
            const Entry entry = q ? instruction(Mnemonic::ld, 20, rp(p, plain), memory_nn)
                                  : instruction(Mnemonic::ld, 20, memory_nn, rp(p, plain));
            return p == 2 ? is_form(entry, Form::alias) : entry;
        }
        case 4: {
            const Entry neg = instruction(Mnemonic::neg, 8);
            return y == 0 ? neg : is_form(undocumented(neg), Form::mirror);
        }
        case 5: {  // the mirrors where bit 3 is set are taken for RETI, as other decoders do
            const Entry entry =
                flows(instruction(q ? Mnemonic::reti : Mnemonic::retn, 14), Flow::return_);
            return y < 2 ? entry : is_form(undocumented(entry), Form::mirror);
        }
        case 6: {
            constexpr std::uint8_t modes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
            const Entry entry = instruction(Mnemonic::im, 8, interrupt_mode(modes[y]));
            return y == 0 || y == 2 || y == 3 ? entry : is_form(undocumented(entry), Form::mirror);
        }
        default:
            switch (y) {
                case 0: return instruction(Mnemonic::ld, 9, reg8(Register::i), reg8(Register::a));
                case 1: return instruction(Mnemonic::ld, 9, reg8(Register::r), reg8(Register::a));
                case 2: return instruction(Mnemonic::ld, 9, reg8(Register::a), reg8(Register::i));
                case 3: return instruction(Mnemonic::ld, 9, reg8(Register::a), reg8(Register::r));
                case 4: return instruction(Mnemonic::rrd, 18);
                case 5: return instruction(Mnemonic::rld, 18);
                default: return no_instruction(8);
            }
    }
}

// LDI, CPI, INI, OUTI and their decrementing and repeating forms, by y (4 to 7) and z.
constexpr Entry block_instruction(std::uint8_t y, std::uint8_t z) {
    constexpr Mnemonic mnemonics[4][4] = {
        {Mnemonic::ldi, Mnemonic::cpi, Mnemonic::ini, Mnemonic::outi},
        {Mnemonic::ldd, Mnemonic::cpd, Mnemonic::ind, Mnemonic::outd},
        {Mnemonic::ldir, Mnemonic::cpir, Mnemonic::inir, Mnemonic::otir},
        {Mnemonic::lddr, Mnemonic::cpdr, Mnemonic::indr, Mnemonic::otdr},
    };
    const Entry entry = instruction(mnemonics[y - 4][z], 16);
    return y >= 6 ? taken_takes(entry, 21) : entry;  // 21 while it repeats
}

constexpr Entry extended_entry(std::uint8_t b1) {
    const std::uint8_t x = b1 >> 6, y = (b1 >> 3) & 7, z = b1 & 7;
    if (x == 1) return extended_quadrant_1(y, z);
    if (x == 2 && z <= 3 && y >= 4) return block_instruction(y, z);
    return no_instruction(8);
}

}  // namespace kiro::detail
