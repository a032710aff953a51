// SPDX-License-Identifier: MIT
// The classic text of an entry, as a template built at compile time: " LD    (IX+05),80",
// the mnemonic filled out to six characters where operands follow, hex digits without a
// radix, index displacements unsigned, a relative target as the displacement plus 2.
#pragma once

#include "description.h"
#include "hex_text.h"
#include "names.h"
#include "text_template.h"

namespace kiro::detail {

// The byte of the instruction (1 to 3) that holds each field on the entry's page.
struct FieldPositions {
    std::uint8_t d = 0, n = 0, nn = 0, e = 0;
};

// first: the byte behind the opcode (and prefix); n stands behind a displacement.
constexpr FieldPositions field_positions(const Entry& entry, int first) {
    bool has_displacement = false;
    for (int k = 0; k < entry.operand_count; ++k) {
        has_displacement = has_displacement || entry.operands[k].field == Field::d;
    }
    const auto at = static_cast<std::uint8_t>(first);
    return {.d = at, .n = static_cast<std::uint8_t>(at + has_displacement), .nn = at, .e = at};
}

constexpr Source source_at(std::uint8_t position) {
    return static_cast<Source>(8 * (position - 1));
}

constexpr void add_classic_operand(TextTemplate& form, const OperandRule& operand,
                                   const FieldPositions& at) {
    const std::string_view name = register_names[static_cast<int>(operand.reg)];
    const AddressOperand address{source_at(at.nn), source_at(static_cast<std::uint8_t>(at.nn + 1))};
    switch (operand.kind) {
        case OperandKind::register8:
        case OperandKind::register_pair: add_piece(form, name); return;
        case OperandKind::immediate8:
            if (operand.field == Field::none) {
                add_piece(form, bit_digit(operand.fixed));  // OUT (C),0
            } else {
                add_piece(form, ByteOperand{source_at(at.n)});
            }
            return;
        case OperandKind::immediate16: add_piece(form, address); return;
        case OperandKind::memory:
            add_piece(form, '(');
            add_piece(form, address);
            add_piece(form, ')');
            return;
        case OperandKind::indirect:
            add_piece(form, '(');
            add_piece(form, name);
            add_piece(form, ')');
            return;
        case OperandKind::indexed:
            add_piece(form, '(');
            add_piece(form, name);
            add_piece(form, '+');
            add_piece(form, ByteOperand{source_at(at.d)});
            add_piece(form, ')');
            return;
        case OperandKind::port:
            add_piece(form, '(');
            add_piece(form, ByteOperand{source_at(at.n)});
            add_piece(form, ')');
            return;
        case OperandKind::port_c: add_piece(form, "(C)"); return;
        case OperandKind::bit:
        case OperandKind::interrupt_mode: add_piece(form, bit_digit(operand.fixed)); return;
        case OperandKind::restart: add_piece(form, format_byte_hex(operand.fixed)); return;
        case OperandKind::relative: add_piece(form, RelativeOperand{source_at(at.e)}); return;
        case OperandKind::condition:
            add_piece(form, condition_names[static_cast<int>(operand.condition)]);
            return;
        case OperandKind::none: return;
    }
}

constexpr TextTemplate classic_template(const Entry& entry, const FieldPositions& at) {
    if (entry.mnemonic == Mnemonic::unknown) return unknown_template;
    TextTemplate form;
    copy_text(form.text, " ");
    append_text(form.text, mnemonic_names[static_cast<int>(entry.mnemonic)]);
    // NOP keeps the filling of a mnemonic that operands follow.
    if (entry.operand_count > 0 || entry.mnemonic == Mnemonic::nop) {
        while (form.text.length < 7) append_text(form.text, ' ');
    }
    for (int k = 0; k < entry.operand_count; ++k) {
        if (k > 0) add_piece(form, ',');
        add_classic_operand(form, entry.operands[k], at);
    }
    finish_template(form);
    return form;
}

}  // namespace kiro::detail
