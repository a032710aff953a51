// SPDX-License-Identifier: MIT
// A decoded instruction as assembler source: mnemonic and operands spelled as a syntax says,
// written into the caller's buffer.
#include <algorithm>

#include "kiro/format.h"
#include "label_text.h"
#include "names.h"

namespace kiro {
namespace {

// Appends to a fixed buffer, a piece at a time; a piece that does not fit is dropped and
// remembered.
struct TextOut {
    std::span<char> buffer;
    std::size_t length = 0;
    bool overflow = false;

    char* room(std::size_t count) {
        if (count > buffer.size() - length) {
            overflow = true;
            return nullptr;
        }
        char* at = buffer.data() + length;
        length += count;
        return at;
    }
    void put(char c) {
        if (char* at = room(1)) *at = c;
    }
    void put(std::string_view text) {
        char* at = room(text.size());
        if (at == nullptr) return;
        for (const char c : text) *at++ = c;  // a few characters: no call to memmove
    }
    // Letters in the case given, without a branch per character.
    void put_cased(std::string_view text, LetterCase letter_case) {
        char* at = room(text.size());
        if (at == nullptr) return;
        for (const char c : text) *at++ = detail::in_case(c, letter_case);
    }
    void put_label(const Label& label) {
        const std::size_t size = detail::spell_label(label, buffer.subspan(length));
        if (size == 0) overflow = true;
        length += size;
    }
    void put_decimal(unsigned value) {
        char digits[5];
        std::size_t count = 0;
        do {
            digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        put({digits + sizeof digits - count, count});
    }
    int result() const { return overflow ? format_buffer_too_small : static_cast<int>(length); }
};

void put_number(TextOut& out, std::uint16_t value, int digits, bool immediate,
                const Syntax& syntax) {
    const char* hex =
        syntax.letter_case == LetterCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    int count = value > 0xFFF ? 4 : value > 0xFF ? 3 : value > 0xF ? 2 : 1;
    count = std::max(count, digits);
    char text[8];
    std::size_t length = 0;
    switch (syntax.numbers) {
        case NumberStyle::bare: break;
        case NumberStyle::dollar: text[length++] = '$'; break;
        case NumberStyle::suffix_h:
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
    out.put({text, length});
}

bool is_index_half(Register reg) {
    return reg == Register::ixh || reg == Register::ixl || reg == Register::iyh ||
           reg == Register::iyl;
}

// IXH and IXL in the syntax's spelling; IY's by the same pattern, X turned into Y.
void put_register(TextOut& out, Register reg, const Syntax& syntax) {
    if (!is_index_half(reg)) {
        out.put_cased(detail::register_names[static_cast<int>(reg)], syntax.letter_case);
        return;
    }
    const bool high = reg == Register::ixh || reg == Register::iyh;
    const bool iy = reg == Register::iyh || reg == Register::iyl;
    for (const char c : high ? syntax.index_high : syntax.index_low) {
        const char letter = iy && (c == 'X' || c == 'x') ? char(c + 1) : c;
        out.put_cased({&letter, 1}, syntax.letter_case);
    }
}

Label find_label(Labels labels, std::uint16_t address) {
    return labels.lookup == nullptr ? Label{} : labels.lookup(labels.context, address);
}

// An address as its label where the lookup has one; sdas marks an immediate one with #.
void put_address(TextOut& out, std::uint16_t address, bool immediate, const Syntax& syntax,
                 Labels labels) {
    const Label label = find_label(labels, address);
    if (label.name.empty()) {
        put_number(out, address, 4, immediate, syntax);
        return;
    }
    if (immediate && syntax.numbers == NumberStyle::hash_0x) out.put('#');
    out.put_label(label);
}

void put_signed(TextOut& out, int value, bool plus, const Syntax& syntax) {
    if (value < 0) {
        out.put('-');
    } else if (plus) {
        out.put('+');
    }
    put_number(out, static_cast<std::uint16_t>(value < 0 ? -value : value), 2, false, syntax);
}

void put_relative(TextOut& out, const Instruction& instruction, std::uint16_t target,
                  const Syntax& syntax, Labels labels) {
    const Label label = find_label(labels, target);
    if (!label.name.empty()) {
        out.put_label(label);
        return;
    }
    if (!syntax.relative_to_instruction) {
        put_number(out, target, 4, false, syntax);
        return;
    }
    out.put('.');
    put_signed(out, static_cast<std::int16_t>(target - instruction.address), true, syntax);
}

void put_operand(TextOut& out, const Instruction& instruction, const Operand& operand,
                 const Syntax& syntax, Labels labels) {
    const LetterCase letter_case = syntax.letter_case;
    switch (operand.kind) {
        case OperandKind::none: break;
        case OperandKind::register8:
        case OperandKind::register_pair: put_register(out, operand.reg, syntax); break;
        case OperandKind::immediate8:
            // OUT (C),0 writes a fixed 0, part of the instruction rather than a value.
            if (instruction.mnemonic == Mnemonic::out) {
                out.put('0');
            } else {
                put_number(out, operand.value, 2, true, syntax);
            }
            break;
        case OperandKind::immediate16: {
            const bool target =
                instruction.mnemonic == Mnemonic::jp || instruction.mnemonic == Mnemonic::call;
            put_address(out, operand.value, !target, syntax, labels);
            break;
        }
        case OperandKind::memory:
            out.put('(');
            put_address(out, operand.value, false, syntax, labels);
            out.put(')');
            break;
        case OperandKind::indirect:
            out.put('(');
            put_register(out, operand.reg, syntax);
            out.put(')');
            break;
        case OperandKind::indexed:
            if (syntax.index_after) {
                put_signed(out, operand.displacement, false, syntax);
                out.put('(');
                put_register(out, operand.reg, syntax);
            } else {
                out.put('(');
                put_register(out, operand.reg, syntax);
                put_signed(out, operand.displacement, true, syntax);
            }
            out.put(')');
            break;
        case OperandKind::port:
            out.put('(');
            put_number(out, operand.value, 2, false, syntax);
            out.put(')');
            break;
        case OperandKind::port_c: out.put_cased("(C)", letter_case); break;
        case OperandKind::bit:
        case OperandKind::interrupt_mode: out.put_decimal(operand.value); break;
        case OperandKind::restart: put_number(out, operand.value, 2, false, syntax); break;
        case OperandKind::relative:
            put_relative(out, instruction, operand.value, syntax, labels);
            break;
        case OperandKind::condition:
            out.put_cased(detail::condition_names[static_cast<int>(operand.condition) & 7],
                          letter_case);
            break;
    }
}

bool is_index_prefix(std::uint8_t byte) { return byte == 0xDD || byte == 0xFD; }

// An encoding that the assemblers write otherwise, so that its own bytes have no spelling:
// ED 63 and ED 6B (assembled as 22 and 2A), the ED mirrors of NEG, RETN, RETI and IM, the
// DDCB mirrors of BIT, and an index prefix on an instruction without IX or IY.
bool has_other_encoding(const Instruction& instruction) {
    const std::uint8_t* bytes = instruction.bytes;
    if (bytes[0] == 0xED) {
        switch (instruction.mnemonic) {
            case Mnemonic::ld: return bytes[1] == 0x63 || bytes[1] == 0x6B;
            case Mnemonic::neg: return bytes[1] != 0x44;
            case Mnemonic::retn: return bytes[1] != 0x45;
            case Mnemonic::reti: return bytes[1] != 0x4D;
            case Mnemonic::im: return bytes[1] != 0x46 && bytes[1] != 0x56 && bytes[1] != 0x5E;
            default: return false;
        }
    }
    if (!is_index_prefix(bytes[0])) return false;
    if (bytes[1] == 0xCB) return instruction.mnemonic == Mnemonic::bit && (bytes[3] & 7) != 6;
    if (instruction.jump_register == Register::ix || instruction.jump_register == Register::iy) {
        return false;
    }
    for (const Operand& operand : instruction.operand_list()) {
        switch (operand.reg) {
            case Register::ix:
            case Register::iy:
            case Register::ixh:
            case Register::ixl:
            case Register::iyh:
            case Register::iyl: return false;
            default: break;
        }
    }
    return true;
}

// An undocumented form that the syntax has no spelling for.
bool lacks_spelling(const Instruction& instruction, const Syntax& syntax) {
    if (instruction.mnemonic == Mnemonic::sll && syntax.sll.empty()) return true;
    const std::uint8_t* bytes = instruction.bytes;
    if (is_index_prefix(bytes[0]) && bytes[1] == 0xCB && (bytes[3] & 7) != 6 &&
        !syntax.has_copy_forms) {
        return true;
    }
    const auto operands = instruction.operand_list();
    if (!syntax.has_every_index_half_form && !operands.empty() &&
        (is_index_half(operands[0].reg) || is_index_half(operands.back().reg))) {
        if (instruction.mnemonic != Mnemonic::ld || operands[0].reg == Register::a) return true;
    }
    for (const Operand& operand : operands) {
        if (operand.kind == OperandKind::immediate8 && instruction.mnemonic == Mnemonic::out &&
            !syntax.has_out_c_zero) {
            return true;
        }
        if (operand.kind != OperandKind::register8) continue;
        if (operand.reg == Register::f && !syntax.has_in_f) return true;
        if ((operand.reg == Register::ixh || operand.reg == Register::iyh) &&
            syntax.index_high.empty()) {
            return true;
        }
        if ((operand.reg == Register::ixl || operand.reg == Register::iyl) &&
            syntax.index_low.empty()) {
            return true;
        }
    }
    return false;
}

int format_source(const Instruction& instruction, const Syntax& syntax, TextOut& out,
                  Labels labels) {
    if (instruction.mnemonic == Mnemonic::unknown) return format_not_expressible;
    // Every unprefixed instruction has one encoding and the same spelling everywhere.
    const std::uint8_t op = instruction.bytes[0];
    if ((op == 0xCB || op == 0xED || is_index_prefix(op)) &&
        (has_other_encoding(instruction) || lacks_spelling(instruction, syntax))) {
        return format_not_expressible;
    }
    const std::string_view mnemonic =
        instruction.mnemonic == Mnemonic::sll
            ? syntax.sll
            : detail::mnemonic_names[static_cast<int>(instruction.mnemonic)];
    if (syntax.classic_layout) out.put(' ');
    out.put_cased(mnemonic, syntax.letter_case);
    const auto operands = instruction.operand_list();
    if (operands.empty()) return out.result();
    if (syntax.classic_layout) {
        for (std::size_t k = mnemonic.size(); k < 6; ++k) out.put(' ');
    } else {
        out.put(' ');
    }
    for (std::size_t k = 0; k < operands.size(); ++k) {
        if (k > 0) out.put(',');
        put_operand(out, instruction, operands[k], syntax, labels);
    }
    return out.result();
}

}  // namespace

int format(const Instruction& instruction, const Syntax& syntax, std::span<char> buffer,
           Labels labels) {
    if (instruction.length == 0) return 0;
    TextOut out{buffer};
    if (syntax.name == SyntaxName::classic) {
        out.put(instruction.text.view());
        return out.result();
    }
    return format_source(instruction, syntax, out, labels);
}

int format_number(std::uint16_t value, int digits, bool immediate, const Syntax& syntax,
                  std::span<char> buffer) {
    TextOut out{buffer};
    put_number(out, value, digits, immediate, syntax);
    return out.result();
}

}  // namespace kiro
