// SPDX-License-Identifier: MIT
// Hex text conversions, name pickers and the instruction text value.
#include <gtest/gtest.h>

#include <string>

#include "decoder/hex_text.h"
#include "decoder/instruction_text.h"
#include "decoder/lookup.h"
#include "kiro/decoder.h"

namespace kiro {
namespace {

// Checks the small text helpers beneath the decoder: reading hex digits and pairs, writing a byte
// as hex, picking single digits, and building bounded instruction text. The pair reader is lenient
// and takes bad or missing characters as zero, while the digit reader reports them as -1. Both are
// swept against one independent digit lookup defined here, so an error in the library's reader
// cannot hide in the expected values.
TEST(HexPairValue, ReadsTwoDigitsOfEitherCaseAndCountsAnythingElseAsZero) {
    const struct {
        std::string text;
        int value;
    } cases[] = {
        {"00", 0},       {"FF", 255},
        {"ff", 255},     {"fF", 255},
        {"aB", 171},     {"A", 160},
        {"G1", 1},       {"1G", 16},
        {"gg", 0},       {"zz", 0},
        {"9:", 144},     {"", 0},
        {"12345", 0x12}, {std::string("\0F", 2), 15},
        {"\x80\xff", 0}, {"/@", 0},
        {"`g", 0},
    };
    // A missing second digit counts as zero, so "A" gives 16 * 10 + 0 = 160, and characters after
    // the second are ignored, so "12345" gives 0x12.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lookup::hex_pair_value(c.text), c.value);
    }
}

TEST(HexPairValue, NeverReadsPastTheEndOfItsText) {
    const std::string digits = "1234";
    // The 2 still lies in memory just after the one-character view, so an overread would give 0x12
    // instead of 0x10.
    EXPECT_EQ(lookup::hex_pair_value(std::string_view(digits).substr(0, 1)), 0x10);
    EXPECT_EQ(lookup::hex_pair_value(std::string_view(digits).substr(4)), 0);
}

// The digit values written out here: -1 for a character that is no hex digit.
int written_out_digit(int c) {
    // The position in either string is the digit's value, so no arithmetic on character codes is
    // needed.
    const std::string_view digits = "0123456789ABCDEF", lower = "0123456789abcdef";
    if (const auto at = digits.find(static_cast<char>(c)); at != std::string_view::npos) {
        return static_cast<int>(at);
    }
    const auto at = lower.find(static_cast<char>(c));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The one digit reader, which the image's loader and kiro-disasm's addresses use too.
TEST(HexDigit, EveryCharacterIsItsDigitOrNone) {
    for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(detail::hex_digit(static_cast<char>(c)), written_out_digit(c)) << c;
    }
}

// Every pair of characters, against the digit values written out here.
TEST(HexPairValue, EveryPairOfCharactersGivesSixteenTimesTheFirstPlusTheSecond) {
    // The pair reader has no error result, so -1 becomes 0 before the sum.
    const auto digit = [](int c) { return written_out_digit(c) < 0 ? 0 : written_out_digit(c); };
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // The array has no terminator, so the view below gives its length of 2 explicitly.
            const char text[2] = {static_cast<char>(first), static_cast<char>(second)};
            ASSERT_EQ(lookup::hex_pair_value({text, 2}), 16 * digit(first) + digit(second))
                << first << " " << second;
        }
    }
}

TEST(FormatByteHex, GivesTwoCapitalDigitsForEveryByte) {
    EXPECT_EQ(detail::format_byte_hex(0), "00");
    EXPECT_EQ(detail::format_byte_hex(10), "0A");
    EXPECT_EQ(detail::format_byte_hex(171), "AB");
    EXPECT_EQ(detail::format_byte_hex(255), "FF");
    for (int byte = 0; byte < 256; ++byte) {
        // Two digits and the terminator that snprintf writes.
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", byte);
        ASSERT_EQ(detail::format_byte_hex(static_cast<std::uint8_t>(byte)), expected);
    }
}

TEST(DigitPickers, GiveDigitsAndTheNulFallback) {
    EXPECT_EQ(detail::hex_digit_char(9), '9');
    EXPECT_EQ(detail::hex_digit_char(10), 'A');
    EXPECT_EQ(detail::hex_digit_char(15), 'F');
    EXPECT_EQ(detail::hex_digit_char(16), '\0');
    EXPECT_EQ(detail::bit_digit(0), '0');
    EXPECT_EQ(detail::bit_digit(7), '7');
}

TEST(InstructionTextValue, CopiesAndAppendsPiecesAndNeverOverflows) {
    InstructionText text;
    detail::copy_text(text, " LD    BC,");
    detail::append_text(text, "12");
    detail::append_text(text, '3');
    EXPECT_EQ(text, " LD    BC,123");
    // Copying replaces the whole value: nothing of the longer text before may remain behind "
    // RET".
    detail::copy_text(text, " RET");
    EXPECT_EQ(text, " RET");
    // The four characters present plus twenty more exceed the capacity, so the text keeps the
    // first fifteen of them and drops FGHIJ.
    detail::append_text(text, "0123456789ABCDEFGHIJ");
    EXPECT_EQ(text.view().size(), InstructionText::capacity);
    EXPECT_EQ(text, " RET0123456789ABCDE");
}

}  // namespace
}  // namespace kiro
