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

// How decoding fills in an operand's value from the instruction's bytes (op lowest in a
// 32-bit word): its fixed value or (word >> shift) & mask, as a relative target address +
// 2 + d where `relative` is set. No entry has more than one such operand, besides the
// displacement of (IX+d), which is b2.
struct OperandSource {
    std::uint8_t shift = 0;
    bool relative = false;
    std::uint16_t mask = 0;
};

// The structured result of an entry, made at compile time with everything the entry fixes
// (its fixed operand values included); decoding copies it and fills in the rest. An entry
// without an operand to fill names operand 0 with an empty mask, which writes its value
// back unchanged: no branch decides it.
struct EntryImage {
    Instruction prototype;
    OperandSource source;
    std::uint8_t filled_operand = 0;        // the operand whose value `source` reads
    std::uint8_t displacement_operand = 0;  // the (IX+d) operand, or 0 with an empty mask
    std::uint8_t displacement_mask = 0;
    bool target_is_filled = false;  // the branch target is the filled operand's value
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

// Not constexpr: an entry whose image reaches it fails the build.
inline void two_operands_to_fill() {}

constexpr OperandSource operand_source(const OperandRule& operand, const FieldPositions& at) {
    const auto shift_of = [](std::uint8_t position) {
        return static_cast<std::uint8_t>(8 * position);
    };
    switch (operand.field) {
        case Field::n: return {.shift = shift_of(at.n), .mask = 0xFF};
        case Field::nn: return {.shift = shift_of(at.nn), .mask = 0xFFFF};
        case Field::e: return {.shift = shift_of(at.e), .relative = true, .mask = 0xFF};
        case Field::d:
        case Field::none: return {};
    }
    return {};
}

constexpr int operand_bytes(Field field) {
    return field == Field::nn ? 2 : field == Field::none ? 0 : 1;
}

constexpr bool is_branch_target(OperandKind kind) {
    return kind == OperandKind::immediate16 || kind == OperandKind::relative ||
           kind == OperandKind::restart;
}

constexpr EntryImage entry_image(const Entry& entry, const TextTemplate& form,
                                 const FieldPositions& at, int first) {
    EntryImage image;
    Instruction& prototype = image.prototype;
    prototype.text = form.text;
    prototype.mnemonic = entry.mnemonic;
    const bool known = entry.mnemonic != Mnemonic::unknown;
    prototype.operand_count = known ? entry.operand_count : 0;
    int length = first;
    for (int k = 0; k < entry.operand_count; ++k) {
        const OperandRule& rule = entry.operands[k];
        length += operand_bytes(rule.field);
        if (!known) continue;  // only the length
        prototype.operands[k] = {
            .kind = rule.kind, .reg = rule.reg, .condition = rule.condition, .value = rule.fixed};
        const bool filled = rule.field != Field::none && rule.field != Field::d;
        if (filled) {
            if (image.source.mask != 0) two_operands_to_fill();
            image.source = operand_source(rule, at);
            image.filled_operand = static_cast<std::uint8_t>(k);
        }
        if (rule.field == Field::d) {
            image.displacement_operand = static_cast<std::uint8_t>(k);
            image.displacement_mask = 0xFF;
        }
        if (entry.flow != Flow::none && entry.flow != Flow::ret && is_branch_target(rule.kind)) {
            prototype.target = rule.fixed;
            image.target_is_filled = filled;
        }
        if (entry.flow == Flow::jump && rule.kind == OperandKind::indirect) {
            prototype.jump_register = rule.reg;
        }
    }
    prototype.length = static_cast<std::uint8_t>(entry.length != 0 ? entry.length : length);
    prototype.flow = entry.flow;
    prototype.conditional = entry.conditional;
    prototype.documented = entry.documented;
    prototype.t_states = entry.t_states;
    prototype.t_states_taken = entry.t_states_taken;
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
        unknown.operands[unknown.operand_count++].field = entry.operands[k].field;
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
        page.entries[value] =
            entry_image(entry, page.templates[value], at, shape.first_operand_byte);
        const Entry listed = in_set(described, InstructionSet::documented);
        page.listing_lengths[value] =
            static_cast<std::int8_t>(described.is_prefix ? -1
                                     : shape.prefixed && listed.mnemonic == Mnemonic::unknown
                                         ? 2
                                         : page.entries[value].prototype.length);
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
