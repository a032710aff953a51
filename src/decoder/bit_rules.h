// SPDX-License-Identifier: MIT
// The CB page by the fields x (the group), y and z, with the operand context of DD CB d and
// FD CB d: the operand is (IX+d), and a register code other than 6 names the register that
// the undocumented forms also copy the result to. CB and both index bit pages come from here.
#pragma once

#include "description.h"
#include "unprefixed_rules.h"

namespace kiro::detail {

constexpr Entry bit_entry(std::uint8_t op, IndexContext context) {
    const std::uint8_t group = op >> 6, y = (op >> 3) & 7, z = op & 7;
    constexpr Mnemonic rotations[8] = {Mnemonic::rlc, Mnemonic::rrc, Mnemonic::rl,  Mnemonic::rr,
                                       Mnemonic::sla, Mnemonic::sra, Mnemonic::sll, Mnemonic::srl};
    constexpr Mnemonic bit_operations[4] = {Mnemonic::unknown, Mnemonic::bit, Mnemonic::res,
                                            Mnemonic::set};
    const bool tests = group == 1;
    if (context == IndexContext::none) {
        const int t_states = z != 6 ? 8 : tests ? 12 : 15;
        const OperandRule operand = r(z, context);
        if (group == 0) {
            const Entry entry = instruction(rotations[y], t_states, operand);
            return y == 6 ? is_form(undocumented(entry), Form::sll) : entry;
        }
        return instruction(bit_operations[group], t_states, bit_number(y), operand);
    }
    const int t_states = tests ? 20 : 23;
    const OperandRule memory = indexed(hl_or_index(context));
    // Only register code 6 is documented; BIT only tests, the others also copy the result.
    const bool copies = z != 6 && !tests;
    Entry entry;
    if (group == 0 && copies) {
        entry = instruction(rotations[y], t_states, memory, r_beside_memory(z));
    } else if (group == 0) {
        entry = instruction(rotations[y], t_states, memory);
    } else if (copies) {
        entry =
            instruction(bit_operations[group], t_states, bit_number(y), memory, r_beside_memory(z));
    } else {
        entry = instruction(bit_operations[group], t_states, bit_number(y), memory);
    }
    // In place: the index bit pages are the compiler's largest constant work.
    if (group == 0 && y == 6) entry.forms = Form::sll;
    if (z != 6) entry.forms = entry.forms | (tests ? Form::mirror : Form::copy);
    entry.documented = entry.forms == Form::none;
    return entry;
}

}  // namespace kiro::detail
