// The decoder entry's hand-over: the prefix chooses the page.
#include "decoder.h"
#include "pages.h"

namespace kiro {

InstructionText detail::decode_prefixed(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                        std::uint8_t b3) {
    switch (op) {
        case 0xCB: return decode_bit_page(b1);
        case 0xED: return decode_extended_page(b1, b2, b3);
        case 0xDD: return decode_index_page(b1, b2, b3, IndexRegister::ix);
        default: return decode_index_page(b1, b2, b3, IndexRegister::iy);
    }
}

}  // namespace kiro
