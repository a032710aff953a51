// SPDX-License-Identifier: MIT
// The ED page, whole, and the byte order of its address operands.
#include <gtest/gtest.h>

#include "decoder/page_cases.h"

namespace kiro {
namespace {

TEST(ExtendedPage, DecodesExactlyTheDocumentedSecondBytes) {
    const auto cases = read_page_cases("extended_page.txt");
    EXPECT_EQ(cases.size(), 256u);
    expect_page_cases(cases);
    EXPECT_EQ(decoded_count(cases), 58);
}

TEST(ExtendedPage, ThirdByteIsTheLowByteOfTheAddress) {
    EXPECT_EQ(decode_instruction(0xED, 0x7B, 0x00, 0x80).view(), " LD    SP,(8000)");
    EXPECT_EQ(decode_instruction(0xED, 0x43, 0xFF, 0x00).view(), " LD    (00FF),BC");
    EXPECT_EQ(decode_instruction(0xED, 0x63, 0x34, 0x12).view(), " LD    (1234),HL");
}

}  // namespace
}  // namespace kiro
