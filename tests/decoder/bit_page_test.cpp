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

}  // namespace
}  // namespace kiro
