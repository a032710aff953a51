// SPDX-License-Identifier: MIT
// Every page whole from its case file, in the walker's calling order; FD equal to DD with IY
// for IX; and the operand texts that catch byte-order, sign and relative-target mistakes.
#include <gtest/gtest.h>

#include <algorithm>

#include "decoder/page_cases.h"
#include "kiro/decoder.h"

namespace kiro {
namespace {

// Runs the decoder over all five case files, then over inputs chosen by hand or by loop. The table
// of pages gives for each file how many cases it must hold and how many of them must decode, so a
// truncated file or a lost instruction fails even if the remaining lines agree. The later tests
// need no files: they pin single operand texts, compare the FD prefix with DD, and bound the
// length of the text.
TEST(Pages, EveryPageDecodesAsItsCaseFileSays) {
    // The counts follow from the opcode map. The unprefixed page has 256 less the four prefixes,
    // 252, and all of them decode; the CB page loses the eight SLL forms, 30 to 37, which leaves
    // 248.
    const struct {
        const char* file;
        std::size_t entries;
        int decoded;
        bool also_fd;
    } pages[] = {
        {"unprefixed_page.txt", 252, 252, false},
        {"bit_page.txt", 256, 248, false},
        {"extended_page.txt", 256, 58, false},
        {"index_page.txt", 255, 39, true},  // all but CB, the bit forms
        {"index_bit_page.txt", 256, 31, true},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        const std::vector<PageCase> cases = read_page_cases(page.file);
        EXPECT_EQ(cases.size(), page.entries);
        EXPECT_EQ(decoded_count(cases), page.decoded);
        expect_page_cases(cases);
        if (page.also_fd) expect_page_cases(as_fd(cases));
    }
}

TEST(Pages, OperandTextEdgeCases) {
    // decode_instruction takes no address, so relative targets count from 0: the distance is added
    // to the instruction's length of 2 and wraps at 16 bits. 10 0E gives 2 + 14 = 0010, 18 FD
    // gives 2 - 3 = FFFF, and 20 80 gives 2 - 128 = FF82. Index displacements are printed as the
    // raw byte instead, so 80 stays 80.
    const struct {
        std::array<std::uint8_t, 4> bytes;
        std::string_view text;
    } cases[] = {
        {{0x00, 0xFF, 0xFF, 0xFF}, " NOP   "},
        {{0x10, 0x0E}, " DJNZ  0010"},
        {{0x18, 0xFE}, " JR    0000"},  // a jump to itself
        {{0x18, 0xFF}, " JR    0001"},
        {{0x18, 0xFD}, " JR    FFFF"},
        {{0x20, 0x80}, " JR    NZ,FF82"},  // the displacement is signed
        {{0x38, 0x7F}, " JR    C,0081"},
        {{0x3A, 0x00, 0x80}, " LD    A,(8000)"},  // high byte first in the text
        {{0xC3, 0x00, 0x00}, " JP    0000"},
        {{0x01, 0xFF, 0x00}, " LD    BC,00FF"},
        {{0xD3, 0xFE}, " OUT   (FE),A"},
        {{0xDB, 0x10}, " IN    A,(10)"},
        {{0xCB, 0x00}, " RLC   B"},
        {{0xED, 0x44}, " NEG"},
        {{0xED, 0x7B, 0x00, 0x80}, " LD    SP,(8000)"},  // the third byte is the low one
        {{0xED, 0x43, 0xFF, 0x00}, " LD    (00FF),BC"},
        {{0xED, 0x63, 0x34, 0x12}, " LD    (1234),HL"},
        {{0xDD, 0x21, 0x05, 0x99}, " LD    IX,9905"},
        {{0xFD, 0xE9}, " JP    (IY)"},
        {{0xDD, 0x34, 0x00}, " INC   (IX+00)"},
        {{0xDD, 0x34, 0x7F}, " INC   (IX+7F)"},
        {{0xFD, 0x46, 0x80}, " LD    B,(IY+80)"},  // minus 128, never signed
        {{0xDD, 0x34, 0xFF}, " INC   (IX+FF)"},
        {{0xDD, 0x36, 0xFF, 0x80}, " LD    (IX+FF),80"},  // the displacement before the value
        {{0xFD, 0x21, 0x00, 0xFF}, " LD    IY,FF00"},
        {{0xDD, 0x2A, 0xCD, 0xAB}, " LD    IX,(ABCD)"},
        {{0xFD, 0x22, 0xCD, 0xAB}, " LD    (ABCD),IY"},
        {{0xDD, 0x66, 0x05}, " LD    H,(IX+05)"},  // H itself, not IXH
        {{0xDD, 0x75, 0x05}, " LD    (IX+05),L"},
        {{0xFD, 0x29}, " ADD   IY,IY"},
        {{0xDD, 0xCB, 0xFF, 0x06}, " RLC   (IX+FF)"},
        {{0xFD, 0xCB, 0x80, 0x46}, " BIT   0,(IY+80)"},
        {{0xDD, 0xCB, 0x00, 0xFE}, " SET   7,(IX+00)"},
    };
    // Rows with fewer than four bytes are filled up with zeros, which must not show in the text.
    for (const auto& c : cases) {
        EXPECT_EQ(decode_instruction(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]).view(),
                  c.text);
    }
}

TEST(Pages, FdEqualsDdWithIyForEveryByteAndDisplacement) {
    for (int b1 = 0; b1 < 256; ++b1) {
        for (const int b2 : {0x00, 0x7F, 0x80, 0xFF}) {
            for (const int b3 : {0x00, 0x46, 0xFE}) {
                // The array is there so that one structured binding can name all three converted
                // bytes; the two calls then differ in the prefix alone.
                const auto [second, third, fourth] =
                    std::array{static_cast<std::uint8_t>(b1), static_cast<std::uint8_t>(b2),
                               static_cast<std::uint8_t>(b3)};
                const auto ix = decode_instruction(0xDD, second, third, fourth);
                const auto iy = decode_instruction(0xFD, second, third, fourth);
                ASSERT_EQ(iy.view(), with_iy(std::string(ix.view())))
                    << b1 << " " << b2 << " " << b3;
            }
        }
    }
}

TEST(Pages, NoTextExceedsSeventeenCharacters) {
    std::size_t longest = 0;
    for (int op = 0; op < 256; ++op) {
        for (int b1 = 0; b1 < 256; ++b1) {
            // The same value serves as third and fourth byte. A number takes the same width
            // whatever its value, so a few values are enough to meet the longest text.
            for (const int tail : {0x00, 0x80, 0xFF}) {
                const auto text = decode_instruction(
                    static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(b1),
                    static_cast<std::uint8_t>(tail), static_cast<std::uint8_t>(tail));
                longest = std::max(longest, text.view().size());
            }
        }
    }
    // The maximum must be met exactly, so a shorter longest text fails as well. It is reached by "
    // LD    (IX+FF),80": seven characters up to the operands, seven for (IX+FF) and three for the
    // comma and value.
    EXPECT_EQ(longest, 17u);
}

}  // namespace
}  // namespace kiro
