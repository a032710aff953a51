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

// The structured result of an entry, made at compile time with everything the entry fixes
// (its fixed operand values included); decoding copies it and fills in the rest. Two cache
// lines an entry, the prototype first. The operand that decoding fills stands at the end of
// the instruction (n, nn, e; the build checks it), so it is the instruction's bytes (op lowest,
// 64 bits wide) shifted right, without a mask; an entry without one names operand 0 with a
// shift of 32, which writes its value back unchanged: no branch decides it. The displacement d
// of (IX+d) is b2 of the prefixed pages, with the same shift of 32 where there is none.
struct alignas(64) EntryImage {
    Instruction prototype;
    std::uint8_t filled_operand = 0;  // the operand whose value the bytes give
    std::uint8_t value_shift = 32;
    bool relative = false;                  // the value is address + 2 + d, not the bytes
    std::uint8_t displacement_operand = 0;  // the (IX+d) operand, or 0 with a shift of 32
    std::uint8_t displacement_shift = 32;
    bool target_is_filled = false;  // the branch target is the filled operand's value
};
static_assert(sizeof(EntryImage) == 128);
static_assert(sizeof(Instruction) == 66);  // the CPU stands in what was padding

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

// Not constexpr: an entry whose filled operand is not its last bytes fails the build.
inline void filled_operand_before_the_end() {}

// Not constexpr: an entry that decoding would fill beyond what its page shape fills (an
// instruction without operand bytes has no digits and no values from its bytes; only the
// prefixed pages index, only the unprefixed page has relative targets and filled branch
// targets) fails the build.
inline void filled_beyond_its_page_shape() {}

// The byte of the instruction where the operand's field begins.
constexpr int field_position(const OperandRule& operand, const FieldPositions& at) {
    switch (operand.field) {
        case Field::n: return at.n;
        case Field::nn: return at.nn;
        case Field::e: return at.e;
        case Field::d: return at.d;
        case Field::none: return 0;
    }
    return 0;
}

constexpr int operand_bytes(Field field) {
    return field == Field::nn ? 2 : field == Field::none ? 0 : 1;
}

// The length a Z80 gives the entry: its own, or the opcode's, the displacement's and the
// operands' bytes.
constexpr int entry_length(const Entry& entry, int first) {
    if (entry.length != 0) return entry.length;
    int length = first;
    for (int k = 0; k < entry.operand_count; ++k) length += operand_bytes(entry.operands[k].field);
    return length;
}

constexpr EntryImage entry_image(const Entry& entry, const TextTemplate& form,
                                 const FieldPositions& at, int first) {
    EntryImage image;
    Instruction& prototype = image.prototype;
    prototype.text = form.text;
    prototype.mnemonic = entry.mnemonic;
    const bool known = entry.mnemonic != Mnemonic::unknown;
    prototype.operand_count = known ? entry.operand_count : 0;
    for (int k = 0; k < entry.operand_count && known; ++k) {
        const OperandRule& rule = entry.operands[k];
        prototype.operands[k] = operand_of(rule, entry);
        const bool filled = rule.field != Field::none && rule.field != Field::d;
        if (filled) {
            if (image.value_shift != 32) two_operands_to_fill();
            image.value_shift = static_cast<std::uint8_t>(8 * field_position(rule, at));
            image.relative = rule.field == Field::e;
            image.filled_operand = static_cast<std::uint8_t>(k);
        }
        if (rule.field == Field::d) {
            image.displacement_operand = static_cast<std::uint8_t>(k);
            image.displacement_shift = static_cast<std::uint8_t>(8 * field_position(rule, at));
        }
        if (prototype.operands[k].role == OperandRole::branch_target) {
            if (rule.kind == OperandKind::indirect) {
                prototype.jump_register = rule.reg;
            } else {
                prototype.target = rule.fixed;
                image.target_is_filled = filled;
            }
        }
    }
    prototype.length = static_cast<std::uint8_t>(entry_length(entry, first));
    const int filled_end =
        image.value_shift / 8 + operand_bytes(entry.operands[image.filled_operand].field);
    if (image.value_shift != 32 && filled_end != prototype.length) filled_operand_before_the_end();
    prototype.flow = entry.flow;
    prototype.conditional = entry.conditional;
    prototype.documented = entry.documented;
    prototype.forms = entry.forms;
    prototype.cpu = entry.mnemonic == Mnemonic::unknown ? Cpu::z80 : entry.cpu;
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
    unknown.forms = entry.forms & Form::lone_prefix;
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
        const EntryImage& image = page.entries[value];
        const bool has_operand_bytes = image.prototype.length > shape.first_operand_byte;
        const bool fills = image.value_shift != 32 || image.displacement_shift != 32 ||
                           page.templates[value].patch_count != 0;
        const bool unprefixed_only = image.relative || image.target_is_filled;
        if ((!has_operand_bytes && fills) || (shape.prefixed && unprefixed_only) ||
            (!shape.prefixed && image.displacement_shift != 32)) {
            filled_beyond_its_page_shape();
        }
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
extern const Page index_pages[2][2];        // by InstructionSet, then DD, FD
extern const Page index_bit_pages[2][2];    // DD CB d op and FD CB d op, by op
extern const Page z180_extended_page;       // Cpu::z180's ED page
extern const Page z80n_extended_pages[2];   // Cpu::z80n's ED pages, by InstructionSet
extern const Page r800_extended_pages[2];   // Cpu::r800's ED pages, by InstructionSet
extern const Page r800_bit_page;            // Cpu::r800's CB page in the undocumented set
extern const Page r800_index_bit_pages[2];  // and its DD CB d op and FD CB d op there
extern const Page intel_pages[2];           // the only pages of Cpu::i8080 and Cpu::i8085

// The length a Z80 gives an instruction by its first two bytes, the same in both sets, for a
// walk that finds where instructions begin without their entries: by op (0 for a prefix),
// and after a prefix by its bits 5 and 4 (CB, DD, ED, FD) and b1.
struct InstructionLengths {
    std::array<std::uint8_t, 256> unprefixed;
    std::array<std::array<std::uint8_t, 256>, 4> prefixed;
};
extern const InstructionLengths instruction_lengths;

constexpr int prefix_row(std::uint8_t op) { return (op >> 4) & 3; }

}  // namespace kiro::detail
