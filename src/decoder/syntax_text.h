// SPDX-License-Identifier: MIT
// The one writer of instruction text, for every syntax: the mnemonic and the operands as the
// syntax's data spell them. It writes through an Out: at compile time a template whose
// operand digits are holes (classic_text.h), at run time a buffer with the values
// (formatter.cpp). The Out spells the numbers that come from the instruction's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kiro/format.h"
#include "letter_case.h"
#include "mnemonic_table.h"
#include "names.h"

namespace kiro::detail {

// What a number that the instruction's bytes give stands for.
enum class NumberRole : std::uint8_t {
    immediate8,    // n
    immediate16,   // nn as a value
    target,        // nn of JP and CALL
    memory,        // nn of (nn)
    port,          // n of (n)
    displacement,  // d of (IX+d), its sign written
    offset,        // d of d(IX), the syntax's index_after
    relative,      // the target of JR and DJNZ
};

// A known value in the syntax's number style, with at least `digits` hex digits (four at most).
template <typename Out>
constexpr void put_number(Out& out, std::uint16_t value, int digits, bool immediate,
                          const Syntax& syntax) {
    const char* hex =
        syntax.letter_case == LetterCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    int count = value > 0xFFF ? 4 : value > 0xFF ? 3 : value > 0xF ? 2 : 1;
    count = count > digits ? count : digits < 4 ? digits : 4;  // a 16-bit value has four
    char text[8] = {};
    std::size_t length = 0;
    switch (syntax.numbers) {
        case NumberStyle::bare: break;
        case NumberStyle::dollar: text[length++] = '$'; break;
        case NumberStyle::suffix_h:
        case NumberStyle::suffix_capital_h:
            if (((value >> 4 * (count - 1)) & 0xF) > 9) text[length++] = '0';
            break;
        case NumberStyle::prefix_0x:
            text[length++] = '0';
            text[length++] = 'x';
            break;
        case NumberStyle::hash_0x:
            if (immediate) text[length++] = '#';
            text[length++] = '0';
            text[length++] = 'x';
            break;
        case NumberStyle::ampersand: text[length++] = '&'; break;
    }
    for (int k = count - 1; k >= 0; --k) text[length++] = hex[(value >> 4 * k) & 0xF];
    if (syntax.numbers == NumberStyle::suffix_h) text[length++] = 'h';
    if (syntax.numbers == NumberStyle::suffix_capital_h) text[length++] = 'H';
    out.put(std::string_view{text, length});
}

template <typename Out>
constexpr void put_decimal(Out& out, unsigned value) {
    char digits[5] = {};
    std::size_t count = 0;
    do {
        digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.put(std::string_view{digits + sizeof digits - count, count});
}

template <typename Out>
constexpr void put_register(Out& out, Register reg, const Syntax& syntax) {
    const auto value = static_cast<int>(reg);
    if (is_index_half(reg)) {
        out.put_cased(syntax.index_halves[value - static_cast<int>(Register::ixh)],
                      syntax.letter_case);
        return;
    }
    out.put(names_in<register_names>(syntax.letter_case)[value]);
}

template <typename Out>
constexpr void put_operand(Out& out, Form forms, const Operand& operand, const Syntax& syntax) {
    switch (operand.kind) {
        case OperandKind::none: return;
        case OperandKind::register8:
        case OperandKind::register_pair: put_register(out, operand.reg, syntax); return;
        case OperandKind::immediate8:
            // OUT (C),0 writes a fixed 0, part of the instruction rather than a value.
            if (has(forms, Form::out_c_zero)) {
                out.put('0');
            } else {
                out.number(NumberRole::immediate8, operand);
            }
            return;
        case OperandKind::immediate16:
            out.number(operand.role == OperandRole::branch_target ? NumberRole::target
                                                                  : NumberRole::immediate16,
                       operand);
            return;
        case OperandKind::memory:
            out.put('(');
            out.number(NumberRole::memory, operand);
            out.put(')');
            return;
        case OperandKind::indirect:
            out.put('(');
            put_register(out, operand.reg, syntax);
            out.put(')');
            return;
        case OperandKind::indexed:
            if (syntax.index_after) {
                out.number(NumberRole::offset, operand);
                out.put('(');
                put_register(out, operand.reg, syntax);
            } else {
                out.put('(');
                put_register(out, operand.reg, syntax);
                out.number(NumberRole::displacement, operand);
            }
            out.put(')');
            return;
        case OperandKind::port:
            out.put('(');
            out.number(NumberRole::port, operand);
            out.put(')');
            return;
        case OperandKind::port_c:
            out.put(syntax.letter_case == LetterCase::lower ? "(c)" : "(C)");
            return;
        case OperandKind::bit:
        case OperandKind::interrupt_mode: put_decimal(out, operand.value); return;
        case OperandKind::restart: put_number(out, operand.value, 2, false, syntax); return;
        case OperandKind::relative: out.number(NumberRole::relative, operand); return;
        case OperandKind::condition:
            out.put(names_in<condition_names>(
                syntax.letter_case)[static_cast<int>(operand.condition) & 7]);
            return;
    }
}

constexpr bool matches(const OperandPattern& pattern, const Operand& operand) {
    return pattern.kind == operand.kind &&
           (pattern.reg == Register::none || pattern.reg == operand.reg);
}

// The table's spelling of the Zilog form; nullptr where it has none.
constexpr const Respelling* respelling_of(const MnemonicTable& table, Mnemonic mnemonic,
                                          std::span<const Operand> operands) {
    const auto index = static_cast<std::size_t>(mnemonic);
    if (index >= table.first.size() || table.first[index] == no_respelling) return nullptr;
    for (const Respelling& respelling : table.respellings.subspan(table.first[index])) {
        if (respelling.zilog != mnemonic) break;
        bool same = true;
        for (std::size_t k = 0; k < 2; ++k) {
            const Operand none;
            same =
                same && matches(respelling.operands[k], k < operands.size() ? operands[k] : none);
        }
        if (same && operands.size() <= 2) return &respelling;
    }
    return nullptr;
}

// What the table makes of an operand: written in its own way, written as Zilog's, or not
// expressible (a register it has no name for).
enum class TableOperand : std::uint8_t { written, zilog, inexpressible };

template <typename Out>
constexpr TableOperand put_table_operand(Out& out, const Operand& operand, const Syntax& syntax) {
    const MnemonicTable& table = *syntax.mnemonics;
    const auto value = static_cast<std::size_t>(operand.reg);
    const std::string_view* names = nullptr;
    switch (operand.kind) {
        case OperandKind::register8:
        case OperandKind::register_pair: names = table.registers; break;
        case OperandKind::indirect: names = table.through; break;
        case OperandKind::memory:
            if (!table.bare_addresses) break;
            out.number(NumberRole::memory, operand);
            return TableOperand::written;
        case OperandKind::port:
            if (!table.bare_addresses) break;
            out.number(NumberRole::port, operand);
            return TableOperand::written;
        case OperandKind::restart:
            if (!table.restart_numbers) break;
            put_decimal(out, operand.value / 8u);
            return TableOperand::written;
        default: break;
    }
    if (names == nullptr) return TableOperand::zilog;
    if (value >= register_count || names[value].empty()) return TableOperand::inexpressible;
    out.put_cased(names[value], syntax.letter_case);
    return TableOperand::written;
}

// The mnemonic in the table's spelling, its condition after it; gives the operands written
// (bit k: operand k), or 0 where the table has no spelling for the instruction.
template <typename Out>
constexpr unsigned put_table_mnemonic(Out& out, Mnemonic mnemonic,
                                      std::span<const Operand> operands, const Syntax& syntax) {
    const Respelling* respelling = respelling_of(*syntax.mnemonics, mnemonic, operands);
    if (respelling == nullptr) return 0;
    out.put_cased(respelling->name, syntax.letter_case);
    // A condition stands first in Zilog order (JP NZ,nn; RET NZ).
    if (!operands.empty() && operands[0].kind == OperandKind::condition) {
        out.put_cased(condition_names[static_cast<int>(operands[0].condition) & 7],
                      syntax.letter_case);
    }
    return respelling->written | 1u << operands.size();  // a bit past the operands: never 0
}

// The Zilog mnemonic, laid out as the syntax says; gives true where operands follow it.
template <typename Out>
constexpr bool put_zilog_mnemonic(Out& out, Mnemonic mnemonic, std::span<const Operand> operands,
                                  const Syntax& syntax) {
    if (syntax.classic_layout) out.put(' ');
    if (mnemonic == Mnemonic::unknown) {
        out.put(syntax.unknown);
        return false;
    }
    // SLL and MIRROR are the syntax's own spellings; every other name is in the case already.
    const bool own = mnemonic == Mnemonic::sll || mnemonic == Mnemonic::mirror;
    const std::string_view name =
        own ? (mnemonic == Mnemonic::sll ? syntax.sll : syntax.mirror)
            : names_in<mnemonic_names>(syntax.letter_case)[static_cast<int>(mnemonic)];
    if (own) {
        out.put_cased(name, syntax.letter_case);
    } else {
        out.put(name);
    }
    // The classic layout fills out NOP as it does a mnemonic that operands follow.
    const bool filled = syntax.classic_layout && mnemonic == Mnemonic::nop;
    if (operands.empty() && !filled) return false;
    if (syntax.classic_layout) {
        // Padded to six in one piece; a longer name (the Z80N's NEXTREG n,n) gets one blank.
        out.put(std::string_view{"      ", name.size() < 6 ? 6 - name.size() : 1});
    } else {
        out.put(' ');
    }
    return true;
}

// The whole text; false where the syntax's mnemonic table has no spelling for it. The caller
// has made sure that the syntax takes the instruction's forms. One loop writes the operands of
// both kinds of syntax, so that the operand writer has one caller and is inlined.
template <typename Out>
constexpr bool put_instruction(Out& out, Mnemonic mnemonic, Form forms,
                               std::span<const Operand> operands, const Syntax& syntax) {
    const bool table = syntax.mnemonics != nullptr && mnemonic != Mnemonic::unknown;
    unsigned written = 0;   // bit k: operand k is written
    char separator = '\0';  // before the next operand; the Zilog layout has put the first's
    if (table) {
        written = put_table_mnemonic(out, mnemonic, operands, syntax);
        if (written == 0) return false;
        separator = ' ';
    } else if (put_zilog_mnemonic(out, mnemonic, operands, syntax)) {
        written = 0xFF;
    }
    for (std::size_t k = 0; k < operands.size(); ++k) {
        if ((written >> k & 1) == 0) continue;
        if (separator != '\0') out.put(separator);
        separator = ',';
        if (table) {
            const TableOperand result = put_table_operand(out, operands[k], syntax);
            if (result == TableOperand::inexpressible) return false;
            if (result == TableOperand::written) continue;
        }
        put_operand(out, forms, operands[k], syntax);
    }
    return true;
}

}  // namespace kiro::detail
