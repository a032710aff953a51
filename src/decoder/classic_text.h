// SPDX-License-Identifier: MIT
// The classic text of an entry, as a template that the one writer of instruction text
// (syntax_text.h) builds at compile time from the classic profile: " LD    (IX+05),80".
#pragma once

#include "classic_profile.h"
#include "description.h"
#include "syntax_text.h"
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

// Not constexpr: a template in a syntax whose numbers the digit tables do not spell (bare
// capitals, the displacement unsigned, a branch as its distance) fails the build.
inline void syntax_without_templates() {}

// The writer's Out at compile time: the text into a template, and the numbers that the bytes
// give as the digit pairs that decoding fills in.
struct TemplateOut {
    TextTemplate& form;
    FieldPositions at;

    constexpr void put(char c) { add_piece(form, c); }
    constexpr void put(std::string_view text) { add_piece(form, text); }
    constexpr void put_cased(std::string_view text, LetterCase letter_case) {
        for (const char c : text) add_piece(form, in_case(c, letter_case));
    }
    constexpr void number(NumberRole role, const Operand&) {
        const AddressOperand address{source_at(at.nn),
                                     source_at(static_cast<std::uint8_t>(at.nn + 1))};
        switch (role) {
            case NumberRole::immediate8:
            case NumberRole::port: add_piece(form, ByteOperand{source_at(at.n)}); return;
            case NumberRole::immediate16:
            case NumberRole::target:
            case NumberRole::memory: add_piece(form, address); return;
            case NumberRole::displacement: add_piece(form, '+'); [[fallthrough]];
            case NumberRole::offset: add_piece(form, ByteOperand{source_at(at.d)}); return;
            case NumberRole::relative: add_piece(form, RelativeOperand{source_at(at.e)}); return;
        }
    }
};

constexpr TextTemplate classic_template(const Entry& entry, const FieldPositions& at) {
    const Syntax& syntax = classic_profile;
    if (syntax.numbers != NumberStyle::bare || syntax.letter_case != LetterCase::upper ||
        syntax.signed_displacement || !syntax.relative_as_distance) {
        syntax_without_templates();
    }
    TextTemplate form;
    Operand operands[3];
    for (int k = 0; k < entry.operand_count; ++k)
        operands[k] = operand_of(entry.operands[k], entry);
    TemplateOut out{form, at};
    put_instruction(out, entry.mnemonic, entry.forms, {operands, entry.operand_count}, syntax);
    finish_template(form);
    return form;
}

}  // namespace kiro::detail
