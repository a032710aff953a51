// SPDX-License-Identifier: MIT
// A decoded instruction as assembler source: mnemonic and operands spelled as a syntax says,
// written into the caller's buffer.
#include "kiro/format.h"
#include "label_text.h"
#include "syntax_text.h"

namespace kiro {
namespace {

Label find_label(Labels labels, std::uint16_t address) {
    return labels.lookup == nullptr ? Label{} : labels.lookup(labels.context, address);
}

// The writer's Out at run time: appends to a fixed buffer, a piece at a time; a piece that
// does not fit is dropped and remembered. Spells the numbers from the decoded values.
struct TextOut {
    std::span<char> buffer;
    const Syntax& syntax;
    const Instruction& instruction;
    Labels labels;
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
    void put_cased(std::string_view text, LetterCase letter_case) {
        char* at = room(text.size());
        if (at == nullptr) return;
        for (const char c : text) *at++ = detail::in_case(c, letter_case);
    }
    int result() const { return overflow ? format_buffer_too_small : static_cast<int>(length); }

    void put_label(const Label& label) {
        const std::size_t size = detail::spell_label(label, buffer.subspan(length));
        if (size == 0) overflow = true;
        length += size;
    }
    Label label_of(std::uint16_t address) const {
        return syntax.names_addresses ? find_label(labels, address) : Label{};
    }
    // An address as its label where the lookup has one; sdas marks an immediate one with #.
    void put_address(std::uint16_t address, bool immediate) {
        const Label label = label_of(address);
        if (label.name.empty()) {
            detail::put_number(*this, address, 4, immediate, syntax);
            return;
        }
        if (immediate && syntax.numbers == NumberStyle::hash_0x) put('#');
        put_label(label);
    }
    void put_signed(int value, bool plus) {
        if (value < 0) {
            put('-');
        } else if (plus) {
            put('+');
        }
        detail::put_number(*this, static_cast<std::uint16_t>(value < 0 ? -value : value), 2, false,
                           syntax);
    }
    void put_displacement(std::int8_t displacement, bool plus) {
        if (syntax.signed_displacement) {
            put_signed(displacement, plus);
            return;
        }
        if (plus) put('+');
        detail::put_number(*this, static_cast<std::uint8_t>(displacement), 2, false, syntax);
    }
    void put_relative(std::uint16_t target) {
        const Label label = label_of(target);
        const auto distance = static_cast<std::uint16_t>(target - instruction.address);
        if (!label.name.empty()) {
            put_label(label);
        } else if (syntax.relative_as_distance) {
            detail::put_number(*this, distance, 4, false, syntax);
        } else if (syntax.relative_to_instruction) {
            put('.');
            put_signed(static_cast<std::int16_t>(distance), true);
        } else {
            detail::put_number(*this, target, 4, false, syntax);
        }
    }
    void number(detail::NumberRole role, const Operand& operand) {
        using detail::NumberRole;
        switch (role) {
            case NumberRole::immediate8:
                detail::put_number(*this, operand.value, 2, true, syntax);
                return;
            case NumberRole::port:
                detail::put_number(*this, operand.value, 2, false, syntax);
                return;
            case NumberRole::immediate16: put_address(operand.value, true); return;
            case NumberRole::target:
            case NumberRole::memory: put_address(operand.value, false); return;
            case NumberRole::displacement: put_displacement(operand.displacement, true); return;
            case NumberRole::offset: put_displacement(operand.displacement, false); return;
            case NumberRole::relative: put_relative(operand.value); return;
        }
    }
};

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
        (detail::is_index_half(operands[0].reg) || detail::is_index_half(operands.back().reg))) {
        if (instruction.mnemonic != Mnemonic::ld || operands[0].reg == Register::a) return true;
    }
    for (const Operand& operand : operands) {
        if (operand.kind == OperandKind::immediate8 && instruction.mnemonic == Mnemonic::out &&
            !syntax.has_out_c_zero) {
            return true;
        }
        if (operand.kind != OperandKind::register8) continue;
        if (operand.reg == Register::f && !syntax.has_in_f) return true;
        if (detail::is_index_half(operand.reg) &&
            syntax.index_halves[static_cast<int>(operand.reg) - static_cast<int>(Register::ixh)]
                .empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

int format(const Instruction& instruction, const Syntax& syntax, std::span<char> buffer,
           Labels labels) {
    if (instruction.length == 0) return 0;
    if (instruction.mnemonic == Mnemonic::unknown && syntax.unknown.empty()) {
        return format_not_expressible;
    }
    // Every unprefixed instruction has one encoding and the same spelling everywhere.
    const std::uint8_t op = instruction.bytes[0];
    if ((op == 0xCB || op == 0xED || is_index_prefix(op)) &&
        ((!syntax.spells_other_encodings && has_other_encoding(instruction)) ||
         lacks_spelling(instruction, syntax))) {
        return format_not_expressible;
    }
    TextOut out{buffer, syntax, instruction, labels};
    detail::put_instruction(out, instruction.mnemonic, instruction.operand_list(), syntax);
    return out.result();
}

int format_number(std::uint16_t value, int digits, bool immediate, const Syntax& syntax,
                  std::span<char> buffer) {
    const Instruction none{};
    TextOut out{buffer, syntax, none, {}};
    detail::put_number(out, value, digits, immediate, syntax);
    return out.result();
}

}  // namespace kiro
