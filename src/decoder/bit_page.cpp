// The CB page: shifts and rotates, BIT, RES and SET on a register or (HL).
#include "hex_text.h"
#include "pages.h"

namespace kiro {

InstructionText decode_bit_page(std::uint8_t b1) {
    const std::uint8_t group = b1 >> 6, y = (b1 >> 3) & 7, r = b1 & 7;
    if (group == 0) {
        if (y == 6) return build_text(unknown_instruction);  // SLL is undocumented
        return build_text(rotation_pieces[y], register_name(r));
    }
    return build_text(bit_operation_pieces[group], bit_digit(y), ",", register_name(r));
}

}  // namespace kiro
