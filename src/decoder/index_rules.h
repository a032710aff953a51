// SPDX-License-Identifier: MIT
// The DD and FD pages by the unprefixed rules with IX or IY in place of HL; a DD or FD before
// an instruction that names none of them is an instruction of one byte.
#pragma once

#include "description.h"
#include "names.h"
#include "unprefixed_rules.h"

namespace kiro::detail {

// DD CB d op and FD CB d op: the fourth byte chooses the entry, on an index bit page, and
// all four bytes are the instruction.
inline constexpr std::uint8_t index_bit_escape = 0xCB;
inline constexpr std::uint8_t index_bit_length = 4;

constexpr bool names_index(const Entry& entry) {
    for (int k = 0; k < entry.operand_count; ++k) {
        const Register reg = entry.operands[k].reg;
        if (reg == Register::ix || reg == Register::iy || is_index_half(reg)) return true;
    }
    return false;
}

constexpr bool names_half(const Entry& entry) {
    for (int k = 0; k < entry.operand_count; ++k) {
        if (is_index_half(entry.operands[k].reg)) return true;
    }
    return false;
}

constexpr bool has_indexed_operand(const Entry& entry) {
    for (int k = 0; k < entry.operand_count; ++k) {
        if (entry.operands[k].kind == OperandKind::indexed) return true;
    }
    return false;
}

constexpr Entry index_entry(std::uint8_t b1, IndexContext context) {
    Entry entry = unprefixed_entry(b1, context);
    // A DD or FD before an instruction without HL, H or L changes nothing: a Z80 runs it
    // as an instruction of one byte.
    if (entry.is_prefix || !names_index(entry)) {
        Entry alone = no_instruction(4);
        alone.length = 1;
        return is_form(alone, Form::lone_prefix);
    }
    if (names_half(entry)) {
        const bool load = entry.mnemonic == Mnemonic::ld && entry.operands[0].reg != Register::a;
        entry = is_form(undocumented(entry),
                        load ? Form::index_half : Form::index_half | Form::index_half_beyond_load);
    }
    if (has_indexed_operand(entry)) {
        entry.t_states = entry.t_states_taken = entry.t_states_indexed;
    } else {  // the prefix's own fetch
        entry.t_states = static_cast<std::uint8_t>(entry.t_states + 4);
        entry.t_states_taken = static_cast<std::uint8_t>(entry.t_states_taken + 4);
    }
    return entry;
}

}  // namespace kiro::detail
