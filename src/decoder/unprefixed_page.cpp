// The unprefixed page: every opcode but the four prefixes, by the fields x, y, z, p, q.
#include "hex_text.h"
#include "pages.h"

namespace kiro {
namespace {

constexpr std::string_view condition_names[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
constexpr std::string_view push_pop_pairs[4] = {"BC", "DE", "HL", "AF"};
constexpr std::string_view accumulator_operations[8] = {
    " RLCA", " RRCA", " RLA", " RRA", " DAA", " CPL", " SCF", " CCF"};
constexpr std::string_view restart_addresses[8] = {"00", "08", "10", "18", "20", "28", "30", "38"};

std::string_view relative(const std::array<char, 4>& digits) { return {digits.data(), 4}; }

// The low byte comes first in the code, the high byte first in the text.
struct Address {
    std::string_view high, low;
};
Address address(std::uint8_t low, std::uint8_t high) {
    return {format_byte_hex(high), format_byte_hex(low)};
}

InstructionText decode_quadrant_0(std::uint8_t y, std::uint8_t z, std::uint8_t b1,
                                  std::uint8_t b2) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    const Address nn = address(b1, b2);
    switch (z) {
        case 0:
            switch (y) {
                case 0: return build_text(" NOP   ");
                case 1: return build_text(" EX    AF,AF'");
                case 2: return build_text(" DJNZ  ", relative(format_relative(b1)));
                case 3: return build_text(" JR    ", relative(format_relative(b1)));
                default:
                    return build_text(" JR    ", condition_names[y - 4], ",",
                                      relative(format_relative(b1)));
            }
        case 1:
            if (q) return build_text(" ADD   HL,", pair_name(p, "HL"));
            return build_text(" LD    ", pair_name(p, "HL"), ",", nn.high, nn.low);
        case 2:
            switch (y) {
                case 0: return build_text(" LD    (BC),A");
                case 1: return build_text(" LD    A,(BC)");
                case 2: return build_text(" LD    (DE),A");
                case 3: return build_text(" LD    A,(DE)");
                case 4: return build_text(" LD    (", nn.high, nn.low, "),HL");
                case 5: return build_text(" LD    HL,(", nn.high, nn.low, ")");
                case 6: return build_text(" LD    (", nn.high, nn.low, "),A");
                default: return build_text(" LD    A,(", nn.high, nn.low, ")");
            }
        case 3: return build_text(q ? " DEC   " : " INC   ", pair_name(p, "HL"));
        case 4: return build_text(" INC   ", register_name(y));
        case 5: return build_text(" DEC   ", register_name(y));
        case 6: return build_text(" LD    ", register_name(y), ",", format_byte_hex(b1));
        default: return build_text(accumulator_operations[y]);
    }
}

InstructionText decode_quadrant_3(std::uint8_t y, std::uint8_t z, std::uint8_t b1,
                                  std::uint8_t b2) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    const Address nn = address(b1, b2);
    switch (z) {
        case 0: return build_text(" RET   ", condition_names[y]);
        case 1:
            if (!q) return build_text(" POP   ", push_pop_pairs[p]);
            switch (p) {
                case 0: return build_text(" RET");
                case 1: return build_text(" EXX");
                case 2: return build_text(" JP    (HL)");
                default: return build_text(" LD    SP,HL");
            }
        case 2: return build_text(" JP    ", condition_names[y], ",", nn.high, nn.low);
        case 3:
            switch (y) {
                case 0: return build_text(" JP    ", nn.high, nn.low);
                case 2: return build_text(" OUT   (", format_byte_hex(b1), "),A");
                case 3: return build_text(" IN    A,(", format_byte_hex(b1), ")");
                case 4: return build_text(" EX    (SP),HL");
                case 5: return build_text(" EX    DE,HL");
                case 6: return build_text(" DI");
                case 7: return build_text(" EI");
                default: return build_text(unknown_instruction);  // CB: a prefix
            }
        case 4: return build_text(" CALL  ", condition_names[y], ",", nn.high, nn.low);
        case 5:
            if (!q) return build_text(" PUSH  ", push_pop_pairs[p]);
            if (p == 0) return build_text(" CALL  ", nn.high, nn.low);
            return build_text(unknown_instruction);  // DD, ED, FD: prefixes
        case 6: return build_text(alu_pieces[y], format_byte_hex(b1));
        default: return build_text(" RST   ", restart_addresses[y]);
    }
}

}  // namespace

InstructionText decode_unprefixed_page(std::uint8_t op, std::uint8_t b1, std::uint8_t b2) {
    const std::uint8_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    switch (x) {
        case 0: return decode_quadrant_0(y, z, b1, b2);
        case 1:
            if (op == 0x76) return build_text(" HALT");  // where LD (HL),(HL) would be
            return build_text(" LD    ", register_name(y), ",", register_name(z));
        case 2: return build_text(alu_pieces[y], register_name(z));
        default: return decode_quadrant_3(y, z, b1, b2);
    }
}

}  // namespace kiro
