// SPDX-License-Identifier: MIT
// An opcode page as the tables that its rules build at compile time: for every value of
// the byte that chooses an entry, the classic text's template, the structured result's
// prefilled image, and the length the program's listing gives it.
#pragma once

#include <array>
#include <cstdint>

#include "classic_text.h"
#include "description.h"
#include "kiro/decoder.h"
#include "text_template.h"

namespace kiro::detail {

// Where a decoded operand's value comes from: 0 for the fixed value of the image, else the
// byte (1 to 3) in the low bits, with a flag for a word (that byte low, the next high) or
// for a relative target (address + 2 + d).
enum ValueSource : std::uint8_t { fixed_value = 0, word_value = 4, relative_value = 8 };

// Everything of the structured result that the entry fixes; decoding copies it and fills
// in the operand values.
struct EntryImage {
    Mnemonic mnemonic = Mnemonic::unknown;
    std::uint8_t operand_count = 0;
    std::uint8_t length = 0;  // as a Z80 runs it
    Flow flow = Flow::none;
    bool conditional = false;
    bool documented = false;
    std::uint8_t t_states = 0;
    std::uint8_t t_states_taken = 0;
    Register jump_register = Register::none;
    std::int8_t target_operand = -1;  // the operand whose value is the branch target
    std::uint8_t sources[3] = {};
    Operand operands[3];
};

struct Page {
    std::array<TextTemplate, 256> templates;
    std::array<EntryImage, 256> entries;
    std::array<std::int8_t, 256> listing_lengths;  // -1 for a prefix on the unprefixed page
};

// The shape of a page: where an entry's operand bytes begin, and whether it is one of the
// prefixed pages, on which the listing gives every entry it does not decode two bytes.
struct PageShape {
    int first_operand_byte;
    bool prefixed;
};

constexpr std::uint8_t value_source(const OperandRule& operand, const FieldPositions& at) {
    switch (operand.field) {
        case Field::n: return at.n;
        case Field::d: return fixed_value;  // the displacement, which decoding reads apart
        case Field::nn: return static_cast<std::uint8_t>(at.nn | word_value);
        case Field::e: return static_cast<std::uint8_t>(at.e | relative_value);
        case Field::none: return fixed_value;
    }
    return fixed_value;
}

constexpr int operand_bytes(Field field) {
    return field == Field::nn ? 2 : field == Field::none ? 0 : 1;
}

constexpr bool is_branch_target(OperandKind kind) {
    return kind == OperandKind::immediate16 || kind == OperandKind::relative ||
           kind == OperandKind::restart;
}

constexpr EntryImage entry_image(const Entry& entry, const FieldPositions& at, int first) {
    EntryImage image;
    image.mnemonic = entry.mnemonic;
    image.operand_count = entry.operand_count;
    int length = first;
    for (int k = 0; k < entry.operand_count; ++k) {
        const OperandRule& rule = entry.operands[k];
        length += operand_bytes(rule.field);
        image.operands[k] = {
            .kind = rule.kind, .reg = rule.reg, .condition = rule.condition, .value = rule.fixed};
        image.sources[k] = value_source(rule, at);
        if (entry.flow != Flow::none && entry.flow != Flow::ret && is_branch_target(rule.kind)) {
            image.target_operand = static_cast<std::int8_t>(k);
        }
        if (entry.flow == Flow::jump && rule.kind == OperandKind::indirect) {
            image.jump_register = rule.reg;
        }
    }
    image.length = static_cast<std::uint8_t>(entry.length != 0 ? entry.length : length);
    image.flow = entry.flow;
    image.conditional = entry.conditional;
    image.documented = entry.documented;
    image.t_states = entry.t_states;
    image.t_states_taken = entry.t_states_taken;
    return image;
}

// In the documented set an undocumented entry is no instruction: no name and no operands,
// but the length and the count that a Z80 gives it.
constexpr Entry in_set(Entry entry, InstructionSet set) {
    if (entry.documented || set == InstructionSet::undocumented || entry.is_prefix) return entry;
    Entry unknown = no_instruction(entry.t_states);
    unknown.t_states_taken = entry.t_states_taken;
    unknown.length = entry.length;
    // The operand bytes still belong to it.
    for (int k = 0; k < entry.operand_count && unknown.length == 0; ++k) {
        unknown.operands[unknown.operand_count++] = {.field = entry.operands[k].field};
    }
    return unknown;
}

template <typename Rule>
constexpr Page make_page(Rule rule, PageShape shape, InstructionSet set) {
    Page page{};
    for (int value = 0; value < 256; ++value) {
        const Entry described = rule(static_cast<std::uint8_t>(value));
        const Entry entry = in_set(described, set);
        const FieldPositions at = field_positions(entry, shape.first_operand_byte);
        page.templates[value] = classic_template(entry, at);
        page.templates[value].is_prefix = entry.is_prefix;
        page.entries[value] = entry_image(entry, at, shape.first_operand_byte);
        if (entry.mnemonic == Mnemonic::unknown) {  // only the length and the count stay
            EntryImage image;
            image.length = page.entries[value].length;
            image.t_states = page.entries[value].t_states;
            image.t_states_taken = page.entries[value].t_states_taken;
            page.entries[value] = image;
        }
        const Entry listed = in_set(described, InstructionSet::documented);
        page.listing_lengths[value] = static_cast<std::int8_t>(
            described.is_prefix                                      ? -1
            : shape.prefixed && listed.mnemonic == Mnemonic::unknown ? 2
                                                                     : page.entries[value].length);
    }
    return page;
}

// The prefixed pages by InstructionSet; the unprefixed page is the same in both.
extern const Page unprefixed_page;
extern const Page bit_pages[2];
extern const Page extended_pages[2];
extern const Page index_pages[2][2];      // by InstructionSet, then DD, FD
extern const Page index_bit_pages[2][2];  // DD CB d op and FD CB d op, by op

}  // namespace kiro::detail
