// SPDX-License-Identifier: MIT
// The opcode pages as tables that the page rules build at compile time: for every value
// of the byte that chooses an entry, the text template, the instruction's length and its
// facts (flow, branch target, T-states). One dispatch picks the entry for every use.
#pragma once

#include <array>
#include <cstdint>

#include "instruction_text.h"
#include "kiro/decoder.h"
#include "text_template.h"

namespace kiro {

enum class IndexRegister : std::uint8_t { ix, iy };

// Where a branch goes: to the 16-bit operand, to address + 2 + d, or to the RST address.
enum class Target : std::uint8_t { none, absolute, relative, restart };

struct InstructionFacts {
    Flow flow = Flow::none;
    bool conditional = false;
    Target target = Target::none;
    bool documented = false;
    std::uint8_t t_states = 0;
    std::uint8_t t_states_taken = 0;
};

// One count, whichever way the instruction goes.
constexpr InstructionFacts takes(int t_states) {
    return {.t_states = static_cast<std::uint8_t>(t_states),
            .t_states_taken = static_cast<std::uint8_t>(t_states)};
}

// A block instruction: t_states when it ends, repeated when it goes round again.
constexpr InstructionFacts repeats(int t_states, int repeated) {
    return {.t_states = static_cast<std::uint8_t>(t_states),
            .t_states_taken = static_cast<std::uint8_t>(repeated)};
}

constexpr InstructionFacts branch(Flow flow, Target target, int t_states) {
    InstructionFacts facts = takes(t_states);
    facts.flow = flow;
    facts.target = target;
    return facts;
}

// A conditional branch: not_taken when the condition fails, taken when it holds.
constexpr InstructionFacts branch_if(Flow flow, Target target, int not_taken, int taken) {
    InstructionFacts facts = branch(flow, target, not_taken);
    facts.conditional = true;
    facts.t_states_taken = static_cast<std::uint8_t>(taken);
    return facts;
}

struct Page {
    std::array<TextTemplate, 256> templates;
    std::array<InstructionFacts, 256> facts;
    std::array<std::int8_t, 256> lengths;  // -1 for a prefix on the unprefixed page
};

// What a page gives where its rules give no text: the length and the count of a form that
// a Z80 runs as no instruction of its own (a DD that changes nothing is one byte, 4 T-states).
struct UnknownForm {
    int length;
    int t_states = 0;
};

// The length of every entry follows from the bytes its text shows, and at least the
// shortest of its page. An entry is documented when the rules give it a text in the
// documented set.
template <typename TextRule, typename FactsRule>
constexpr Page make_page(TextRule text_rule, FactsRule facts_rule, int shortest,
                         InstructionSet set = InstructionSet::documented,
                         UnknownForm unknown = {0}) {
    if (unknown.length == 0) unknown.length = shortest;
    Page page{};
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const TextTemplate form = text_rule(byte, set);
        page.templates[value] = form;
        const bool known = form.text.view() != unknown_instruction;
        const int least = known ? shortest : unknown.length;
        const int shown = 1 + form.last_byte;
        page.lengths[value] = static_cast<std::int8_t>(form.is_prefix  ? -1
                                                       : shown > least ? shown
                                                                       : least);
        if (known) {
            page.facts[value] = facts_rule(byte);
            page.facts[value].documented =
                text_rule(byte, InstructionSet::documented).text.view() != unknown_instruction;
        } else if (unknown.t_states > 0) {
            page.facts[value] = takes(unknown.t_states);
        }
    }
    return page;
}

// The prefixed pages by InstructionSet; the unprefixed page is the same in both.
namespace detail {
extern const Page unprefixed_page;
extern const Page bit_pages[2];
extern const Page extended_pages[2];
extern const Page index_pages[2][2];      // by InstructionSet, then IndexRegister
extern const Page index_bit_pages[2][2];  // DDCB and FDCB, by the fourth byte
}  // namespace detail

struct PageEntry {
    const Page* page;
    std::uint8_t value;

    const TextTemplate& form() const { return page->templates[value]; }
    const InstructionFacts& facts() const { return page->facts[value]; }
};

// The page of prefix op (CB, DD, ED or FD), by its bits 5 and 4: a load, where a chain
// of tests would be mispredicted on real code.
inline const Page& prefix_page(std::uint8_t op, InstructionSet set = InstructionSet::documented) {
    static constexpr const Page* pages[2][4] = {
        {&detail::bit_pages[0], &detail::index_pages[0][0], &detail::extended_pages[0],
         &detail::index_pages[0][1]},
        {&detail::bit_pages[1], &detail::index_pages[1][0], &detail::extended_pages[1],
         &detail::index_pages[1][1]},
    };
    return *pages[static_cast<int>(set)][(op >> 4) & 3];
}

// The entry of an instruction that begins with prefix op: its page by b1, and the DDCB and
// FDCB forms by b3.
inline PageEntry prefixed_entry(std::uint8_t op, std::uint8_t b1, std::uint8_t b3,
                                InstructionSet set = InstructionSet::documented) {
    if (b1 == 0xCB && (op & 0x10) != 0) [[unlikely]] {  // DD CB or FD CB
        return {&detail::index_bit_pages[static_cast<int>(set)][(op >> 5) & 1], b3};
    }
    return {&prefix_page(op, set), b1};
}

// The entry of the instruction op b1 b2 b3.
inline PageEntry page_entry(std::uint8_t op, std::uint8_t b1, std::uint8_t b3) {
    if (!detail::unprefixed_page.templates[op].is_prefix) [[likely]] {
        return {&detail::unprefixed_page, op};
    }
    return prefixed_entry(op, b1, b3);
}

}  // namespace kiro
