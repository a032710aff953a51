// SPDX-License-Identifier: MIT
// The ED page: exactly the documented ED instructions, with their T-states; the rest are
// unknown.
#include "hex_text.h"
#include "pages.h"
#include "text_template.h"

namespace kiro {
namespace {

constexpr std::string_view fixed_text(std::uint8_t b1) {
    switch (b1) {
        case 0x44: return " NEG";
        case 0x45: return " RETN";
        case 0x46: return " IM    0";
        case 0x47: return " LD    I,A";
        case 0x4D: return " RETI";
        case 0x4F: return " LD    R,A";
        case 0x56: return " IM    1";
        case 0x57: return " LD    A,I";
        case 0x5E: return " IM    2";
        case 0x5F: return " LD    A,R";
        case 0x67: return " RRD";
        case 0x6F: return " RLD";
        case 0xA0: return " LDI";
        case 0xA1: return " CPI";
        case 0xA2: return " INI";
        case 0xA3: return " OUTI";
        case 0xA8: return " LDD";
        case 0xA9: return " CPD";
        case 0xAA: return " IND";
        case 0xAB: return " OUTD";
        case 0xB0: return " LDIR";
        case 0xB1: return " CPIR";
        case 0xB2: return " INIR";
        case 0xB3: return " OTIR";
        case 0xB8: return " LDDR";
        case 0xB9: return " CPDR";
        case 0xBA: return " INDR";
        case 0xBB: return " OTDR";
        default: return {};
    }
}

// The undocumented mirrors of NEG, RETN, RETI and IM (RETI where bit 3 is set, as other
// decoders name them), and the forms with register code 6.
constexpr std::string_view undocumented_text(std::uint8_t b1) {
    constexpr std::string_view interrupt_modes[8] = {" IM    0", " IM    0", " IM    1",
                                                     " IM    2", " IM    0", " IM    0",
                                                     " IM    1", " IM    2"};
    if (b1 < 0x40 || b1 > 0x7F) return {};
    switch (b1 & 7) {
        case 4: return " NEG";
        case 5: return b1 & 8 ? " RETI" : " RETN";
        case 6: return interrupt_modes[(b1 >> 3) & 7];
        default: break;
    }
    if (b1 == 0x70) return " IN    F,(C)";
    if (b1 == 0x71) return " OUT   (C),0";
    return {};
}

constexpr TextTemplate extended_template(std::uint8_t b1, InstructionSet set) {
    if (const std::string_view text = fixed_text(b1); !text.empty()) return build_template(text);
    if (is_undocumented(set)) {
        if (const std::string_view text = undocumented_text(b1); !text.empty()) {
            return build_template(text);
        }
    }

    const std::string_view pair = pair_name((b1 >> 4) & 3, "HL");
    const std::uint8_t r = (b1 >> 3) & 7;
    constexpr AddressOperand nn{Source::b2, Source::b3};  // third byte low, fourth high
    switch (b1 & 0xCF) {
        case 0x4B: return build_template(" LD    ", pair, ",(", nn, ")");
        case 0x43: return build_template(" LD    (", nn, "),", pair);
        case 0x4A: return build_template(" ADC   HL,", pair);
        case 0x42: return build_template(" SBC   HL,", pair);
        default: break;
    }
    // Register code 6 (ED 70, ED 71) is undocumented.
    if ((b1 & 0xC7) == 0x40 && r != 6) return build_template(" IN    ", register_name(r), ",(C)");
    if ((b1 & 0xC7) == 0x41 && r != 6) return build_template(" OUT   (C),", register_name(r));
    return unknown_template;
}

constexpr InstructionFacts extended_facts(std::uint8_t b1) {
    if ((b1 & 0xC7) == 0x45) return branch(Flow::ret, Target::none, 14);  // RETN, RETI
    if (b1 >= 0xA0) return b1 & 0x10 ? repeats(16, 21) : takes(16);       // block instructions
    switch (b1 & 0xC7) {
        case 0x40:
        case 0x41: return takes(12);                   // IN r,(C), OUT (C),r
        case 0x42: return takes(15);                   // SBC HL,rp and ADC HL,rp
        case 0x43: return takes(20);                   // LD (nn),rp and LD rp,(nn)
        case 0x47: return takes(b1 >= 0x60 ? 18 : 9);  // RRD, RLD; LD I,A and the like
        default: return takes(8);                      // NEG, IM
    }
}

}  // namespace

// A second byte that no Z80 runs as an instruction still takes 8 T-states.
extern constexpr Page detail::extended_pages[2] = {
    make_page(extended_template, extended_facts, 2, InstructionSet::documented),
    make_page(extended_template, extended_facts, 2, InstructionSet::undocumented, {2, 8}),
};

}  // namespace kiro
