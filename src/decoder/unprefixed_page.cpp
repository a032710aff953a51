// SPDX-License-Identifier: MIT
// The unprefixed page: every opcode but the four prefixes, by the fields x, y, z, p, q:
// texts and T-states.
#include "hex_text.h"
#include "pages.h"
#include "text_template.h"

namespace kiro {
namespace {

constexpr std::string_view condition_names[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
constexpr std::string_view push_pop_pairs[4] = {"BC", "DE", "HL", "AF"};
constexpr std::string_view accumulator_operations[8] = {" RLCA", " RRCA", " RLA", " RRA",
                                                        " DAA",  " CPL",  " SCF", " CCF"};
constexpr std::string_view restart_addresses[8] = {"00", "08", "10", "18", "20", "28", "30", "38"};

constexpr ByteOperand n{Source::b1};
constexpr AddressOperand nn{Source::b1, Source::b2};  // low byte first in the code
constexpr RelativeOperand e{Source::b1};

constexpr TextTemplate make_prefix_template() {
    TextTemplate form = unknown_template;
    form.is_prefix = true;
    return form;
}
constexpr TextTemplate prefix_template = make_prefix_template();

constexpr TextTemplate quadrant_0(std::uint8_t y, std::uint8_t z) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    switch (z) {
        case 0:
            switch (y) {
                case 0: return build_template(" NOP   ");
                case 1: return build_template(" EX    AF,AF'");
                case 2: return build_template(" DJNZ  ", e);
                case 3: return build_template(" JR    ", e);
                default: return build_template(" JR    ", condition_names[y - 4], ",", e);
            }
        case 1:
            if (q) return build_template(" ADD   HL,", pair_name(p, "HL"));
            return build_template(" LD    ", pair_name(p, "HL"), ",", nn);
        case 2:
            switch (y) {
                case 0: return build_template(" LD    (BC),A");
                case 1: return build_template(" LD    A,(BC)");
                case 2: return build_template(" LD    (DE),A");
                case 3: return build_template(" LD    A,(DE)");
                case 4: return build_template(" LD    (", nn, "),HL");
                case 5: return build_template(" LD    HL,(", nn, ")");
                case 6: return build_template(" LD    (", nn, "),A");
                default: return build_template(" LD    A,(", nn, ")");
            }
        case 3: return build_template(q ? " DEC   " : " INC   ", pair_name(p, "HL"));
        case 4: return build_template(" INC   ", register_name(y));
        case 5: return build_template(" DEC   ", register_name(y));
        case 6: return build_template(" LD    ", register_name(y), ",", n);
        default: return build_template(accumulator_operations[y]);
    }
}

constexpr TextTemplate quadrant_3(std::uint8_t y, std::uint8_t z) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    switch (z) {
        case 0: return build_template(" RET   ", condition_names[y]);
        case 1:
            if (!q) return build_template(" POP   ", push_pop_pairs[p]);
            switch (p) {
                case 0: return build_template(" RET");
                case 1: return build_template(" EXX");
                case 2: return build_template(" JP    (HL)");
                default: return build_template(" LD    SP,HL");
            }
        case 2: return build_template(" JP    ", condition_names[y], ",", nn);
        case 3:
            switch (y) {
                case 0: return build_template(" JP    ", nn);
                case 2: return build_template(" OUT   (", n, "),A");
                case 3: return build_template(" IN    A,(", n, ")");
                case 4: return build_template(" EX    (SP),HL");
                case 5: return build_template(" EX    DE,HL");
                case 6: return build_template(" DI");
                case 7: return build_template(" EI");
                default: return prefix_template;  // CB
            }
        case 4: return build_template(" CALL  ", condition_names[y], ",", nn);
        case 5:
            if (!q) return build_template(" PUSH  ", push_pop_pairs[p]);
            if (p == 0) return build_template(" CALL  ", nn);
            return prefix_template;  // DD, ED, FD
        case 6: return build_template(alu_pieces[y], n);
        default: return build_template(" RST   ", restart_addresses[y]);
    }
}

constexpr TextTemplate unprefixed_template(std::uint8_t op) {
    const std::uint8_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    switch (x) {
        case 0: return quadrant_0(y, z);
        case 1:
            if (op == 0x76) return build_template(" HALT");  // where LD (HL),(HL) would be
            return build_template(" LD    ", register_name(y), ",", register_name(z));
        case 2: return build_template(alu_pieces[y], register_name(z));
        default: return quadrant_3(y, z);
    }
}

// T-states, by the same fields.
constexpr InstructionFacts quadrant_0_facts(std::uint8_t y, std::uint8_t z) {
    const bool q = y & 1;
    switch (z) {
        case 0:
            if (y == 2) return branch_if(Flow::jump, Target::relative, 8, 13);  // DJNZ
            if (y == 3) return branch(Flow::jump, Target::relative, 12);        // JR e
            if (y > 3) return branch_if(Flow::jump, Target::relative, 7, 12);   // JR cc,e
            return takes(4);
        case 1: return takes(q ? 11 : 10);
        case 2: return takes(y < 4 ? 7 : y < 6 ? 16 : 13);  // via (BC)/(DE), (nn) with HL, with A
        case 3: return takes(6);
        case 4:
        case 5: return takes(y == 6 ? 11 : 4);
        case 6: return takes(y == 6 ? 10 : 7);
        default: return takes(4);
    }
}

constexpr InstructionFacts quadrant_3_facts(std::uint8_t y, std::uint8_t z) {
    const std::uint8_t p = y >> 1;
    const bool q = y & 1;
    switch (z) {
        case 0: return branch_if(Flow::ret, Target::none, 5, 11);
        case 1:
            if (!q) return takes(10);                                // POP
            if (p == 0) return branch(Flow::ret, Target::none, 10);  // RET
            if (p == 2) return branch(Flow::jump, Target::none, 4);  // JP (HL)
            return takes(p == 1 ? 4 : 6);
        case 2: return branch_if(Flow::jump, Target::absolute, 10, 10);
        case 3: {
            constexpr int counts[8] = {10, 0, 11, 11, 19, 4, 4, 4};
            if (y == 0) return branch(Flow::jump, Target::absolute, 10);
            return takes(counts[y]);
        }
        case 4: return branch_if(Flow::call, Target::absolute, 10, 17);
        case 5:
            if (!q) return takes(11);  // PUSH
            return branch(Flow::call, Target::absolute, 17);
        case 6: return takes(7);
        default: return branch(Flow::restart, Target::restart, 11);
    }
}

constexpr InstructionFacts unprefixed_facts(std::uint8_t op) {
    const std::uint8_t x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    switch (x) {
        case 0: return quadrant_0_facts(y, z);
        case 1: return takes(op == 0x76 || (y != 6 && z != 6) ? 4 : 7);  // through (HL): 7
        case 2: return takes(z == 6 ? 7 : 4);
        default: return quadrant_3_facts(y, z);
    }
}

}  // namespace

// The same in both sets.
extern constexpr Page detail::unprefixed_page = make_page(
    [](std::uint8_t op, InstructionSet) { return unprefixed_template(op); }, unprefixed_facts, 1);

}  // namespace kiro
