// The DD and FD pages, one set of rules for IX and IY, and their DDCB/FDCB bit forms.
#include "hex_text.h"
#include "pages.h"

namespace kiro {
namespace {

// The pieces of "(IX+d)": the displacement is two digits behind "+", never signed.
struct Indexed {
    std::string_view open, displacement, close;
};
Indexed indexed(IndexRegister index, std::uint8_t displacement) {
    return {index == IndexRegister::ix ? "(IX+" : "(IY+", format_byte_hex(displacement), ")"};
}

template <typename... Pieces>
InstructionText with_indexed(std::string_view leading, const Indexed& operand,
                             const Pieces&... trailing) {
    return build_text(leading, operand.open, operand.displacement, operand.close, trailing...);
}

}  // namespace

InstructionText decode_index_page(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                  IndexRegister index) {
    const std::string_view name = index_register_name(index);
    const Indexed operand = indexed(index, b2);
    const std::string_view high = format_byte_hex(b3), low = format_byte_hex(b2);
    switch (b1) {
        case 0xCB: return decode_index_bit_page(b2, b3, index);
        case 0x21: return build_text(" LD    ", name, ",", high, low);
        case 0x22: return build_text(" LD    (", high, low, "),", name);
        case 0x23: return build_text(" INC   ", name);
        case 0x2A: return build_text(" LD    ", name, ",(", high, low, ")");
        case 0x2B: return build_text(" DEC   ", name);
        case 0x34: return with_indexed(" INC   ", operand);
        case 0x35: return with_indexed(" DEC   ", operand);
        case 0x36: return with_indexed(" LD    ", operand, ",", format_byte_hex(b3));
        case 0x86: case 0x8E: case 0x96: case 0x9E:
        case 0xA6: case 0xAE: case 0xB6: case 0xBE:
            return with_indexed(alu_pieces[(b1 >> 3) & 7], operand);
        case 0xE1: return build_text(" POP   ", name);
        case 0xE3: return build_text(" EX    (SP),", name);
        case 0xE5: return build_text(" PUSH  ", name);
        case 0xE9: return build_text(" JP    (", name, ")");
        case 0xF9: return build_text(" LD    SP,", name);
        default: break;
    }
    const std::uint8_t y = (b1 >> 3) & 7, z = b1 & 7;
    // LD H,(IX+d) and LD (IX+d),L keep H and L: only the memory operand is indexed.
    if ((b1 & 0xC7) == 0x46 && y != 6) return build_text(" LD    ", register_name(y), ",",
                                                         operand.open, operand.displacement,
                                                         operand.close);
    if ((b1 & 0xF8) == 0x70 && z != 6) return with_indexed(" LD    ", operand, ",", register_name(z));
    if ((b1 & 0xCF) == 0x09) return build_text(" ADD   ", name, ",", pair_name((b1 >> 4) & 3, name));
    return build_text(unknown_instruction);
}

InstructionText decode_index_bit_page(std::uint8_t displacement, std::uint8_t operation,
                                      IndexRegister index) {
    const std::uint8_t group = operation >> 6, y = (operation >> 3) & 7;
    const Indexed operand = indexed(index, displacement);
    // Only register field 6 is documented; the others also copy the result to a register.
    if ((operation & 7) != 6) return build_text(unknown_instruction);
    if (group == 0) {
        if (y == 6) return build_text(unknown_instruction);
        return with_indexed(rotation_pieces[y], operand);
    }
    return build_text(bit_operation_pieces[group], bit_digit(y), ",", operand.open,
                      operand.displacement, operand.close);
}

}  // namespace kiro
