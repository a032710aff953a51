// SPDX-License-Identifier: MIT
// A decoded instruction as assembler source: mnemonic and operands spelled as a syntax says,
// written into the caller's buffer.
#include <cstring>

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
    // A name or number of up to eight characters in one store or two overlapping moves of a
    // fixed size, not a loop per character (nor a call to memmove); each byte is the text's.
    void put(std::string_view text) {
        const std::size_t size = text.size();
        char* at = room(size);
        if (at == nullptr) return;
        const char* from = text.data();
        if (size >= 4 && size <= 8) {
            std::memcpy(at, from, 4);
            std::memcpy(at + size - 4, from + size - 4, 4);
        } else if (size >= 2 && size < 4) {
            std::memcpy(at, from, 2);
            std::memcpy(at + size - 2, from + size - 2, 2);
        } else if (size == 1) {  // a register: A, B, ...
            *at = *from;
        } else {
            for (std::size_t k = 0; k < size; ++k) at[k] = from[k];
        }
    }
    void put_cased(std::string_view text, LetterCase letter_case) {
        if (letter_case == LetterCase::upper) {  // folding to capitals changes nothing
            put(text);
            return;
        }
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

}  // namespace

[[gnu::flatten]] int format(const Instruction& instruction, const Syntax& syntax,
                            std::span<char> buffer, Labels labels) {
    if (instruction.length == 0) return 0;
    if (instruction.mnemonic == Mnemonic::unknown && syntax.unknown.empty()) {
        return format_not_expressible;
    }
    if ((instruction.forms & ~syntax.forms) != Form::none) return format_not_expressible;
    // Another CPU's own instruction, which this assembler does not take. The Z80's are every
    // profile's to spell where its forms and mnemonics allow (Intel's has the 8080's of them).
    if (instruction.cpu != Cpu::z80 && !spells(syntax, instruction.cpu)) {
        return format_not_expressible;
    }
    TextOut out{buffer, syntax, instruction, labels};
    if (!detail::put_instruction(out, instruction.mnemonic, instruction.forms,
                                 instruction.operand_list(), syntax)) {
        return format_not_expressible;
    }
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
