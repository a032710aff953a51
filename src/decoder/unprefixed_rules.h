// SPDX-License-Identifier: MIT
// The unprefixed page by the fields x, y, z, p, q, with the operand context of a DD or FD
// prefix: HL becomes IX or IY, (HL) becomes (IX+d), H and L become the undocumented halves.
// The unprefixed page and both index pages are made from these rules.
#pragma once

#include "description.h"

namespace kiro::detail {

// Register code k as the opcode fields give it: 6 is (HL), or (IX+d) on an index page.
constexpr OperandRule r(std::uint8_t code, IndexContext context) {
    // Slot 6 only holds the place of the memory operand: code 6 returns before the table is read.
    constexpr Register plain[8] = {Register::b, Register::c, Register::d,    Register::e,
                                   Register::h, Register::l, Register::none, Register::a};
    const bool ix = context == IndexContext::ix;
    if (code == 6) {
        return context == IndexContext::none ? indirect(Register::hl)
                                             : indexed(hl_or_index(context));
    }
    // Codes 4 and 5 are H and L. Under a prefix they name the halves of the index register, so
    // they have to be caught before the table, which knows only the plain ones.
    if (context != IndexContext::none && code == 4) return reg8(ix ? Register::ixh : Register::iyh);
    if (context != IndexContext::none && code == 5) return reg8(ix ? Register::ixl : Register::iyl);
    return reg8(plain[code & 7]);
}

// LD H,(IX+d) and LD (IX+d),L keep H and L: only the memory operand is indexed.
constexpr OperandRule r_beside_memory(std::uint8_t code) { return r(code, IndexContext::none); }

// The pair for the two-bit field p. Only code 2 depends on the context: opcode 21 has p 2 and
// loads HL, or IX after DD, while BC, DE and SP stay as they are under any prefix.
constexpr OperandRule rp(std::uint8_t code, IndexContext context) {
    constexpr Register pairs[4] = {Register::bc, Register::de, Register::hl, Register::sp};
    return pair(code == 2 ? hl_or_index(context) : pairs[code & 3]);
}

// PUSH and POP: AF in place of SP.
constexpr OperandRule rp2(std::uint8_t code, IndexContext context) {
    // Only code 3 differs from rp, so PUSH HL still turns into PUSH IX through it. Opcode F5 has y
    // 6, hence p 3 and q 0: PUSH AF.
    return code == 3 ? pair(Register::af) : rp(code, context);
}

// ADD A, ADC A, SUB, SBC A, AND, XOR, OR, CP by field y: the first three name A.
constexpr Entry alu(std::uint8_t y, int t_states, OperandRule operand) {
    // Indexed by y, so the order is that of the opcodes and must stay.
    constexpr Mnemonic mnemonics[8] = {Mnemonic::add,  Mnemonic::adc,  Mnemonic::sub, Mnemonic::sbc,
                                       Mnemonic::and_, Mnemonic::xor_, Mnemonic::or_, Mnemonic::cp};
    // SUB, y 2, sits between two that name A but is written with one operand: D6 gives SUB n, DE
    // with y 3 gives SBC A,n.
    if (y == 0 || y == 1 || y == 3) {
        return instruction(mnemonics[y], t_states, reg8(Register::a), operand);
    }
    return instruction(mnemonics[y], t_states, operand);
}

// Opcodes 00 to 3F. Field z picks the family; within it either y picks the instruction, or its
// upper two bits p pick a pair and its low bit q one of two operations.
constexpr Entry unprefixed_quadrant_0(std::uint8_t y, std::uint8_t z, IndexContext context) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    const Register hl = hl_or_index(context);
    switch (z) {
        case 0:
            switch (y) {
                case 0: return instruction(Mnemonic::nop, 4);
                case 1:
                    return instruction(Mnemonic::ex, 4, pair(Register::af),
                                       pair(Register::af_shadow));
                case 2:
                    // 8 T-states when B reaches zero and the loop ends, 13 when the jump is taken.
                    return if_condition(
                        flows(instruction(Mnemonic::djnz, 8, relative_e), Flow::jump), 13);
                case 3: return flows(instruction(Mnemonic::jr, 12, relative_e), Flow::jump);
                default:
                    // y is 4 to 7 here and only the first four conditions exist for JR, hence y -
                    // 4: opcode 38 has y 7 and gives condition 3, C.
                    return if_condition(
                        flows(instruction(Mnemonic::jr, 7, condition(y - 4), relative_e),
                              Flow::jump),
                        12);
            }
        case 1:
            // Both operands follow the context, so 29 after DD is ADD IX,IX and never mixes IX
            // with HL.
            if (q) return instruction(Mnemonic::add, 11, pair(hl), rp(p, context));
            return instruction(Mnemonic::ld, 10, rp(p, context), nn);
        case 2:
            switch (y) {
                case 0:
                    return instruction(Mnemonic::ld, 7, indirect(Register::bc), reg8(Register::a));
                case 1:
                    return instruction(Mnemonic::ld, 7, reg8(Register::a), indirect(Register::bc));
                case 2:
                    return instruction(Mnemonic::ld, 7, indirect(Register::de), reg8(Register::a));
                case 3:
                    return instruction(Mnemonic::ld, 7, reg8(Register::a), indirect(Register::de));
                // From here the pair is the one the context gives; the memory operand is a plain
                // address and takes no displacement.
                case 4: return instruction(Mnemonic::ld, 16, memory_nn, pair(hl));
                case 5: return instruction(Mnemonic::ld, 16, pair(hl), memory_nn);
                case 6: return instruction(Mnemonic::ld, 13, memory_nn, reg8(Register::a));
                default: return instruction(Mnemonic::ld, 13, reg8(Register::a), memory_nn);
            }
        case 3: return instruction(q ? Mnemonic::dec : Mnemonic::inc, 6, rp(p, context));
        case 4:
        case 5: {
            const Mnemonic mnemonic = z == 4 ? Mnemonic::inc : Mnemonic::dec;
            // The base count is 11 for (HL) and 4 for a register; 23 is the count with (IX+d), an
            // operand that only y 6 yields.
            return indexed_takes(instruction(mnemonic, y == 6 ? 11 : 4, r(y, context)), 23);
        }
        case 6:
            // The operand of y 6 comes first and the immediate second, so on an index page the
            // displacement precedes n in the code.
            return indexed_takes(instruction(Mnemonic::ld, y == 6 ? 10 : 7, r(y, context), n), 19);
        default: {
            constexpr Mnemonic mnemonics[8] = {Mnemonic::rlca, Mnemonic::rrca, Mnemonic::rla,
                                               Mnemonic::rra,  Mnemonic::daa,  Mnemonic::cpl,
                                               Mnemonic::scf,  Mnemonic::ccf};
            return instruction(mnemonics[y], 4);
        }
    }
}

// Opcodes C0 to FF, by z as in quadrant 0. The four prefix bytes lie here too and yield the prefix
// entry instead of an instruction.
constexpr Entry unprefixed_quadrant_3(std::uint8_t y, std::uint8_t z, IndexContext context) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    const Register hl = hl_or_index(context);
    switch (z) {
        case 0:
            // 5 T-states when the condition fails, 11 when the return is taken.
            return if_condition(flows(instruction(Mnemonic::ret, 5, condition(y)), Flow::return_),
                                11);
        case 1:
            if (!q) return instruction(Mnemonic::pop, 10, rp2(p, context));
            switch (p) {
                case 0: return flows(instruction(Mnemonic::ret, 10), Flow::return_);
                case 1: return instruction(Mnemonic::exx, 4);
                // The parentheses are only notation: the jump goes to the address in the register
                // itself. That is why this is indirect and not indexed, and a prefix gives JP (IX)
                // without a displacement byte.
                case 2: return flows(instruction(Mnemonic::jp, 4, indirect(hl)), Flow::jump);
                default: return instruction(Mnemonic::ld, 6, pair(Register::sp), pair(hl));
            }
        case 2:
            // Both counts are 10, because the address is read whether or not the jump is taken.
            return if_condition(flows(instruction(Mnemonic::jp, 10, condition(y), nn), Flow::jump),
                                10);
        case 3:
            switch (y) {
                case 0: return flows(instruction(Mnemonic::jp, 10, nn), Flow::jump);
                case 1: return prefix;  // CB
                case 2: return instruction(Mnemonic::out, 11, port_n, reg8(Register::a));
                case 3: return instruction(Mnemonic::in, 11, reg8(Register::a), port_n);
                // Only the register operand follows the prefix: E3 after DD is EX (SP),IX.
                case 4: return instruction(Mnemonic::ex, 19, indirect(Register::sp), pair(hl));
                // A prefix leaves EX DE,HL as it is.
                case 5: return instruction(Mnemonic::ex, 4, pair(Register::de), pair(Register::hl));
                case 6: return instruction(Mnemonic::di, 4);
                default: return instruction(Mnemonic::ei, 4);
            }
        case 4:
            // 10 T-states when the condition fails, 17 when the call is made and the return
            // address pushed.
            return if_condition(
                flows(instruction(Mnemonic::call, 10, condition(y), nn), Flow::call), 17);
        case 5:
            if (!q) return instruction(Mnemonic::push, 11, rp2(p, context));
            if (p == 0) return flows(instruction(Mnemonic::call, 17, nn), Flow::call);
            // With q 1, p 0 was CALL nn, so p 1, 2 and 3 remain: the bytes DD, ED and FD.
            return prefix;  // DD, ED, FD
        case 6: return alu(y, 7, n);
        default:
            // The target is y times 8: FF has y 7 and restarts at 56, which is 38 in hexadecimal.
            return flows(instruction(Mnemonic::rst, 11, restart_address(y * 8)), Flow::restart);
    }
}

// Splits the opcode into its fields and hands it to the rules of its quadrant: 7E has x 1, y 7, z
// 6 and is LD A,(HL).
constexpr Entry unprefixed_entry(std::uint8_t op, IndexContext context) {
    const std::uint8_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    switch (x) {
        case 0: return unprefixed_quadrant_0(y, z, context);
        case 1:
            // Has to come before the test of y: 76 has both y and z equal to 6 and would be taken
            // as a load.
            if (op == 0x76) return instruction(Mnemonic::halt, 4);  // where LD (HL),(HL) would be
            if (y == 6) {
                return indexed_takes(
                    instruction(Mnemonic::ld, 7, r(6, context), r_beside_memory(z)), 19);
            }
            if (z == 6) {
                return indexed_takes(
                    instruction(Mnemonic::ld, 7, r_beside_memory(y), r(6, context)), 19);
            }
            // Neither operand is memory here, so both follow the context: 65 after DD has y 4 and
            // z 5 and is LD IXH,IXL.
            return instruction(Mnemonic::ld, 4, r(y, context), r(z, context));
        // 7 T-states with (HL), 4 with a register, 19 with (IX+d).
        case 2: return indexed_takes(alu(y, z == 6 ? 7 : 4, r(z, context)), 19);
        default: return unprefixed_quadrant_3(y, z, context);
    }
}

}  // namespace kiro::detail
