// SPDX-License-Identifier: MIT
// The CB page: shifts and rotates, BIT, RES and SET on a register or (HL), and their
// T-states.
#include "hex_text.h"
#include "pages.h"
#include "text_template.h"

namespace kiro {
namespace {

constexpr TextTemplate bit_template(std::uint8_t b1, InstructionSet set) {
    const std::uint8_t group = b1 >> 6, y = (b1 >> 3) & 7, r = b1 & 7;
    if (group == 0) {
        if (y == 6 && !is_undocumented(set)) return unknown_template;  // SLL
        return build_template(rotation_pieces[y], register_name(r));
    }
    return build_template(bit_operation_pieces[group], bit_digit(y), ",", register_name(r));
}

// (HL) takes 15, or 12 to test a bit; a register 8.
constexpr InstructionFacts bit_facts(std::uint8_t b1) {
    if ((b1 & 7) != 6) return takes(8);
    return takes(b1 >> 6 == 1 ? 12 : 15);
}

}  // namespace

extern constexpr Page detail::bit_pages[2] = {
    make_page(bit_template, bit_facts, 2, InstructionSet::documented),
    make_page(bit_template, bit_facts, 2, InstructionSet::undocumented),
};

}  // namespace kiro
