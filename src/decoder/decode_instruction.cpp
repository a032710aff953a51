// The decoder entry: the first byte chooses the page.
#include "decoder.h"
#include "pages.h"

namespace kiro {

InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                   std::uint8_t b3) {
    switch (op) {
        case 0xCB: return decode_bit_page(b1);
        case 0xED: return decode_extended_page(b1, b2, b3);
        case 0xDD: return decode_index_page(b1, b2, b3, IndexRegister::ix);
        case 0xFD: return decode_index_page(b1, b2, b3, IndexRegister::iy);
        default: return decode_unprefixed_page(op, b1, b2);
    }
}

}  // namespace kiro
