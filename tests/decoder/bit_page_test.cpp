// SPDX-License-Identifier: MIT
// The CB page, whole.
#include <gtest/gtest.h>

#include "decoder/page_cases.h"

namespace kiro {
namespace {

TEST(BitPage, DecodesEverySecondByteWithItsLength) {
    const auto cases = read_page_cases("bit_page.txt");
    EXPECT_EQ(cases.size(), 256u);
    expect_page_cases(cases);
    EXPECT_EQ(decoded_count(cases), 248);
}

TEST(BitPage, ThirdAndFourthBytesNeverMatter) {
    for (int b1 = 0; b1 < 256; ++b1) {
        const auto byte = static_cast<std::uint8_t>(b1);
        EXPECT_EQ(decode_instruction(0xCB, byte, 0x12, 0x34).view(),
                  decode_instruction(0xCB, byte, 0, 0).view());
    }
}

}  // namespace
}  // namespace kiro
