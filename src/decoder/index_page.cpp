// The DD and FD pages, one set of rules for IX and IY, and their DDCB/FDCB bit forms:
// texts and T-states.
#include "hex_text.h"
#include "pages.h"
#include "text_template.h"

namespace kiro {
namespace {

constexpr ByteOperand displacement{Source::b2};  // two digits behind "+", never signed
constexpr ByteOperand value{Source::b3};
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

constexpr TextTemplate index_template(IndexRegister index, std::uint8_t b1) {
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
    return unknown_template;
}

constexpr TextTemplate index_bit_template(IndexRegister index, std::uint8_t operation) {
    const std::uint8_t group = operation >> 6, y = (operation >> 3) & 7;
    const std::string_view open = indexed_open(index);
    // Only register field 6 is documented; the others also copy the result to a register.
    if ((operation & 7) != 6) return unknown_template;
    if (group == 0) {
        if (y == 6) return unknown_template;
        return build_template(rotation_pieces[y], open, displacement, ")");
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
        case 0xE9: return branch(Flow::jump, Target::none, 8);  // JP (IX)
        default: break;
    }
    if ((b1 & 0xCF) == 0x09) return takes(15);  // ADD IX,rp
    return takes(19);                           // every form with (IX+d)
}

// BIT b,(IX+d) takes 20; the others write the byte back, 23.
constexpr InstructionFacts index_bit_facts(std::uint8_t operation) {
    return takes(operation >> 6 == 1 ? 20 : 23);
}

constexpr Page make_index_page(IndexRegister index) {
    return make_page([index](std::uint8_t b1) { return index_template(index, b1); }, index_facts,
                     2);
}

constexpr Page make_index_bit_page(IndexRegister index) {
    return make_page(
        [index](std::uint8_t operation) { return index_bit_template(index, operation); },
        index_bit_facts, 4);
}

}  // namespace

extern constexpr Page detail::index_pages[2] = {make_index_page(IndexRegister::ix),
                                                make_index_page(IndexRegister::iy)};

extern constexpr Page detail::index_bit_pages[2] = {make_index_bit_page(IndexRegister::ix),
                                                    make_index_bit_page(IndexRegister::iy)};

}  // namespace kiro
