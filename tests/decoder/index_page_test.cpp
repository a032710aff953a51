// SPDX-License-Identifier: MIT
// The DD and FD pages and their bit forms, whole; FD must equal DD with IY for IX.
#include <gtest/gtest.h>

#include "decoder/page_cases.h"

namespace kiro {
namespace {

// Holds the two index-register pages to their case files, which list only the DD forms: as_fd
// turns each case into its FD twin, and both go through the same checks. A sweep then compares the
// two prefixes directly, without case files, and a table of hand-picked bytes pins the exact
// operand text.
TEST(IndexPage, DecodesExactlyTheDocumentedSecondBytes) {
    const auto cases = read_page_cases("index_page.txt");
    EXPECT_EQ(cases.size(), 255u);  // all but CB, the bit form
    expect_page_cases(cases);
    expect_page_cases(as_fd(cases));
    EXPECT_EQ(decoded_count(cases), 39);
}

TEST(IndexBitPage, DecodesExactlyTheDocumentedOperationBytes) {
    const auto cases = read_page_cases("index_bit_page.txt");
    EXPECT_EQ(cases.size(), 256u);
    expect_page_cases(cases);
    expect_page_cases(as_fd(cases));
    // Of the 256 operation bytes, 32 have 6 in their low three bits, the plain (IX+d) operand. All
    // of them but 36, the SLL form, decode, which leaves 31.
    EXPECT_EQ(decoded_count(cases), 31);
}

TEST(IndexPage, FdEqualsDdWithIyForEveryByteAndDisplacement) {
    for (int b1 = 0; b1 < 256; ++b1) {
        // The displacements lie at both ends and on both sides of the sign change, 7F and 80. The
        // last byte counts where b1 is CB, as 46 then selects BIT 0 and FE SET 7, and where b1
        // takes two operand bytes.
        for (const int b2 : {0x00, 0x7F, 0x80, 0xFF}) {
            for (const int b3 : {0x00, 0x46, 0xFE}) {
                const auto ix = decode_instruction(0xDD, static_cast<std::uint8_t>(b1),
                                                   static_cast<std::uint8_t>(b2),
                                                   static_cast<std::uint8_t>(b3));
                const auto iy = decode_instruction(0xFD, static_cast<std::uint8_t>(b1),
                                                   static_cast<std::uint8_t>(b2),
                                                   static_cast<std::uint8_t>(b3));
                ASSERT_EQ(iy.view(), with_iy(std::string(ix.view())))
                    << b1 << " " << b2 << " " << b3;
            }
        }
    }
}

TEST(IndexPage, DisplacementsAreTwoDigitsBehindAPlusAndOperandsKeepTheirOrder) {
    // Bytes left out of a row are zero, so four can be passed for every row: FD 29 is decoded as
    // FD 29 00 00.
    const struct {
        std::array<std::uint8_t, 4> bytes;
        std::string_view text;
    } cases[] = {
        {{0xDD, 0x34, 0x00}, " INC   (IX+00)"},
        {{0xDD, 0x34, 0x7F}, " INC   (IX+7F)"},
        {{0xFD, 0x46, 0x80}, " LD    B,(IY+80)"},  // minus 128, never signed
        {{0xDD, 0x34, 0xFF}, " INC   (IX+FF)"},
        {{0xDD, 0x36, 0xFF, 0x80}, " LD    (IX+FF),80"},  // displacement before value
        {{0xFD, 0x21, 0x00, 0xFF}, " LD    IY,FF00"},
        {{0xDD, 0x21, 0xFF, 0x00}, " LD    IX,00FF"},
        {{0xDD, 0x2A, 0xCD, 0xAB}, " LD    IX,(ABCD)"},
        {{0xFD, 0x22, 0xCD, 0xAB}, " LD    (ABCD),IY"},
        {{0xDD, 0x66, 0x05}, " LD    H,(IX+05)"},  // H itself, not IXH
        {{0xDD, 0x75, 0x05}, " LD    (IX+05),L"},
        {{0xFD, 0x29}, " ADD   IY,IY"},
        {{0xDD, 0xCB, 0xFF, 0x06}, " RLC   (IX+FF)"},
        {{0xFD, 0xCB, 0x80, 0x46}, " BIT   0,(IY+80)"},
        {{0xDD, 0xCB, 0x00, 0xFE}, " SET   7,(IX+00)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_instruction(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]).view(),
                  c.text);
    }
}

}  // namespace
}  // namespace kiro
