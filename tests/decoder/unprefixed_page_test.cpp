// SPDX-License-Identifier: MIT
// The unprefixed page: all 252 opcodes from the case file, and the cases that catch
// byte-order and relative-target mistakes.
#include <gtest/gtest.h>

#include "decoder/page_cases.h"

namespace kiro {
namespace {

// Checks the decoder's text for instructions at address 0, first from a case file, then from a
// table of edge cases, then by a sweep over opcode pairs. The later tests also enter the prefixed
// pages through the same call.
TEST(UnprefixedPage, DecodesEveryOpcodeWithItsLength) {
    const auto cases = read_page_cases("unprefixed_page.txt");
    // 256 first bytes less the four prefixes CB, DD, ED and FD.
    EXPECT_EQ(cases.size(), 252u);
    expect_page_cases(cases);
}

struct Case {
    // Bytes that a case leaves out are zero.
    std::array<std::uint8_t, 4> bytes;
    std::string_view text;
};

TEST(UnprefixedPage, OperandEdgeCases) {
    // A relative target is 2 plus the signed displacement, modulo 65536: 0E gives 2+14 = 0010, FD
    // gives 2-3 = FFFF, and 80 gives 2-128 = FF82.
    const Case cases[] = {
        {{0x00, 0xFF, 0xFF, 0xFF}, " NOP   "},
        {{0x10, 0x0E}, " DJNZ  0010"},
        {{0x18, 0xFE}, " JR    0000"},  // a jump to itself
        {{0x18, 0xFF}, " JR    0001"},
        {{0x18, 0xFD}, " JR    FFFF"},
        {{0x20, 0x80}, " JR    NZ,FF82"},  // displacement is signed
        {{0x38, 0x7F}, " JR    C,0081"},
        {{0x3A, 0x00, 0x80}, " LD    A,(8000)"},  // high byte first in the text
        {{0xC3, 0x00, 0x00}, " JP    0000"},
        {{0x01, 0xFF, 0x00}, " LD    BC,00FF"},
        {{0xD3, 0xFE}, " OUT   (FE),A"},
        {{0xDB, 0x10}, " IN    A,(10)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_instruction(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]).view(),
                  c.text);
    }
}

TEST(DecoderEntry, HandsPrefixedInstructionsToTheirPages) {
    EXPECT_EQ(decode_instruction(0xCB, 0x00, 0, 0).view(), " RLC   B");
    EXPECT_EQ(decode_instruction(0xED, 0x44, 0, 0).view(), " NEG");
    EXPECT_EQ(decode_instruction(0xDD, 0x21, 0x05, 0x99).view(), " LD    IX,9905");
    EXPECT_EQ(decode_instruction(0xFD, 0xE9, 0, 0).view(), " JP    (IY)");
}

TEST(DecoderEntry, NoTextExceedsSeventeenCharacters) {
    std::size_t longest = 0;
    for (int op = 0; op < 256; ++op) {
        for (int b1 = 0; b1 < 256; ++b1) {
            for (const int tail : {0x00, 0x80, 0xFF}) {
                const auto text = decode_instruction(
                    static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(b1),
                    static_cast<std::uint8_t>(tail), static_cast<std::uint8_t>(tail));
                // The length includes the leading space. The final check is an equality, so a
                // shorter maximum fails too.
                longest = std::max(longest, text.view().size());
            }
        }
    }
    EXPECT_EQ(longest, 17u);
}

}  // namespace
}  // namespace kiro
