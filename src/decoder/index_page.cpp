// SPDX-License-Identifier: MIT
// The DD and FD pages, one set of rules for IX and IY, and their DDCB/FDCB bit forms:
// texts and T-states.
#include "hex_text.h"
#include "pages.h"
#include "text_template.h"

namespace kiro {
namespace {

constexpr ByteOperand displacement{Source::b2};  // two digits behind "+", never signed
constexpr ByteOperand value{Source::b3};
constexpr ByteOperand immediate{Source::b2};  // LD IXH,n: no displacement before it
constexpr AddressOperand nn{Source::b2, Source::b3};

constexpr std::string_view indexed_open(IndexRegister index) {
    return index == IndexRegister::ix ? "(IX+" : "(IY+";
}

// DD CB d op: the text is chosen by op, the fourth byte, on the bit forms' page.
constexpr TextTemplate make_bit_forms_entry() {
    TextTemplate form = unknown_template;
    form.last_byte = 3;
    return form;
}

// H and L as the index register's halves IXH and IXL (IYH, IYL); every other register as
// itself.
constexpr std::string_view half_or_register(std::uint8_t code, IndexRegister index) {
    const bool ix = index == IndexRegister::ix;
    if (code == 4) return ix ? "IXH" : "IYH";
    if (code == 5) return ix ? "IXL" : "IYL";
    return register_name(code);
}

// The undocumented forms on H and L (not through (HL)), which work on the halves instead.
constexpr TextTemplate index_half_template(IndexRegister index, std::uint8_t b1) {
    const std::uint8_t y = (b1 >> 3) & 7, z = b1 & 7;
    const std::string_view target = half_or_register(y, index);
    const bool on_half = y == 4 || y == 5;
    if (b1 < 0x40 && on_half) {
        if (z == 4) return build_template(" INC   ", target);
        if (z == 5) return build_template(" DEC   ", target);
        if (z == 6) return build_template(" LD    ", target, ",", immediate);
    }
    const bool from_half = z == 4 || z == 5;
    if (b1 >= 0x40 && b1 < 0x80 && y != 6 && z != 6 && (on_half || from_half)) {
        return build_template(" LD    ", target, ",", half_or_register(z, index));
    }
    if (b1 >= 0x80 && b1 < 0xC0 && from_half) {
        return build_template(alu_pieces[y], half_or_register(z, index));
    }
    return unknown_template;
}

constexpr TextTemplate index_template(IndexRegister index, std::uint8_t b1, InstructionSet set) {
    const std::string_view name = index_register_name(index), open = indexed_open(index);
    switch (b1) {
        case 0xCB: return make_bit_forms_entry();
        case 0x21: return build_template(" LD    ", name, ",", nn);
        case 0x22: return build_template(" LD    (", nn, "),", name);
        case 0x23: return build_template(" INC   ", name);
        case 0x2A: return build_template(" LD    ", name, ",(", nn, ")");
        case 0x2B: return build_template(" DEC   ", name);
        case 0x34: return build_template(" INC   ", open, displacement, ")");
        case 0x35: return build_template(" DEC   ", open, displacement, ")");
        case 0x36: return build_template(" LD    ", open, displacement, "),", value);
        case 0xE1: return build_template(" POP   ", name);
        case 0xE3: return build_template(" EX    (SP),", name);
        case 0xE5: return build_template(" PUSH  ", name);
        case 0xE9: return build_template(" JP    (", name, ")");
        case 0xF9: return build_template(" LD    SP,", name);
        default: break;
    }
    const std::uint8_t y = (b1 >> 3) & 7, z = b1 & 7;
    // LD H,(IX+d) and LD (IX+d),L keep H and L: only the memory operand is indexed.
    if ((b1 & 0xC7) == 0x46 && y != 6) {
        return build_template(" LD    ", register_name(y), ",", open, displacement, ")");
    }
    if ((b1 & 0xF8) == 0x70 && z != 6) {
        return build_template(" LD    ", open, displacement, "),", register_name(z));
    }
    if ((b1 & 0xC7) == 0x86) return build_template(alu_pieces[y], open, displacement, ")");
    if ((b1 & 0xCF) == 0x09) {
        return build_template(" ADD   ", name, ",", pair_name((b1 >> 4) & 3, name));
    }
    return is_undocumented(set) ? index_half_template(index, b1) : unknown_template;
}

constexpr TextTemplate index_bit_template(IndexRegister index, std::uint8_t operation,
                                          InstructionSet set) {
    const std::uint8_t group = operation >> 6, y = (operation >> 3) & 7, z = operation & 7;
    const std::string_view open = indexed_open(index);
    // Only register field 6 is documented; the others also copy the result to register z,
    // except BIT, which only tests.
    const bool copies = z != 6 && group != 1;
    if (!is_undocumented(set) && (z != 6 || (group == 0 && y == 6))) return unknown_template;
    if (group == 0) {
        if (copies) {
            return build_template(rotation_pieces[y], open, displacement, "),", register_name(z));
        }
        return build_template(rotation_pieces[y], open, displacement, ")");
    }
    if (copies) {
        return build_template(bit_operation_pieces[group], bit_digit(y), ",", open, displacement,
                              "),", register_name(z));
    }
    return build_template(bit_operation_pieces[group], bit_digit(y), ",", open, displacement, ")");
}

constexpr InstructionFacts index_facts(std::uint8_t b1) {
    switch (b1) {
        case 0x21: return takes(14);
        case 0x22:
        case 0x2A: return takes(20);
        case 0x23:
        case 0x2B:
        case 0xF9: return takes(10);
        case 0x34:
        case 0x35:
        case 0xE3: return takes(23);
        case 0xE1: return takes(14);
        case 0xE5: return takes(15);
        case 0x36: return takes(19);
        case 0xE9: return branch(Flow::jump, Target::none, 8);  // JP (IX)
        default: break;
    }
    if ((b1 & 0xCF) == 0x09) return takes(15);  // ADD IX,rp
    const std::uint8_t y = (b1 >> 3) & 7, z = b1 & 7;
    if (b1 < 0x40) return takes(z == 6 ? 11 : 8);           // LD IXH,n; INC and DEC IXH
    if (z == 6 || (b1 < 0x80 && y == 6)) return takes(19);  // every form with (IX+d)
    return takes(8);  // the halves: LD r,IXH and the like, ADD A,IXH and the like
}

// BIT b,(IX+d) takes 20; the others write the byte back, 23.
constexpr InstructionFacts index_bit_facts(std::uint8_t operation) {
    return takes(operation >> 6 == 1 ? 20 : 23);
}

// In the undocumented set, a DD or FD that changes nothing is an instruction of one byte.
constexpr Page make_index_page(InstructionSet set, IndexRegister index) {
    const UnknownForm unknown = is_undocumented(set) ? UnknownForm{1, 4} : UnknownForm{2};
    return make_page(
        [index](std::uint8_t b1, InstructionSet in) { return index_template(index, b1, in); },
        index_facts, 2, set, unknown);
}

constexpr Page make_index_bit_page(InstructionSet set, IndexRegister index) {
    return make_page(
        [index](std::uint8_t operation, InstructionSet in) {
            return index_bit_template(index, operation, in);
        },
        index_bit_facts, 4, set);
}

}  // namespace

extern constexpr Page detail::index_pages[2][2] = {
    {make_index_page(InstructionSet::documented, IndexRegister::ix),
     make_index_page(InstructionSet::documented, IndexRegister::iy)},
    {make_index_page(InstructionSet::undocumented, IndexRegister::ix),
     make_index_page(InstructionSet::undocumented, IndexRegister::iy)},
};

extern constexpr Page detail::index_bit_pages[2][2] = {
    {make_index_bit_page(InstructionSet::documented, IndexRegister::ix),
     make_index_bit_page(InstructionSet::documented, IndexRegister::iy)},
    {make_index_bit_page(InstructionSet::undocumented, IndexRegister::ix),
     make_index_bit_page(InstructionSet::undocumented, IndexRegister::iy)},
};

}  // namespace kiro
