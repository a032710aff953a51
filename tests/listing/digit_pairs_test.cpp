// SPDX-License-Identifier: MIT
// The vector conversion of a record's digits against the character-at-a-time one, on text
// made of hex digits of both cases and the characters just beside their ranges.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "listing/digit_pairs.h"

namespace kiro_test {
namespace {

TEST(DigitPairs, VectorsAndCharactersAgreeOnEveryPrefixOfRandomText) {
    // The first 22 characters are the digits of both cases; the choice below relies on that. After
    // them come the neighbours of each range, such as / and : around 0-9, and bytes one bit away
    // from a digit: C1 is A with the top bit set, and 10 turns into 0 when bit 5 is set to fold
    // case.
    const std::string alphabet = "0123456789ABCDEFabcdef/:@G`gFf\x80\xC1\xE6\x10\x19 ";
    std::mt19937 random(3232);  // seeded: the same text every run
    for (int run = 0; run < 20000; ++run) {
        char text[kiro::listing::digit_step];
        // Evenly drawn text would rarely be valid over a long prefix, so every other run takes
        // about 15 of 16 characters from the digits alone.
        const bool mostly_digits = run % 2 == 0;
        for (char& c : text) {
            c = alphabet[random() % (mostly_digits && random() % 16 != 0 ? 22 : alphabet.size())];
        }
        // From 0 to the full step, odd counts included. What lies past needed is random too and
        // must not change the result.
        const std::size_t needed = random() % (kiro::listing::digit_step + 1);
        std::uint8_t values[kiro::listing::digit_step / 2],
            expected_values[kiro::listing::digit_step / 2];
        char capitals[kiro::listing::digit_step], expected_capitals[kiro::listing::digit_step];
        const bool valid = kiro::listing::detail::convert_step(text, needed, values, capitals);
        const bool expected = kiro::listing::detail::convert_step_portable(
            text, needed, expected_values, expected_capitals);
        const std::string shown(text, kiro::listing::digit_step);
        ASSERT_EQ(valid, expected) << shown << " " << needed;
        // The outputs are compared only for valid text.
        if (!valid) continue;
        for (std::size_t k = 0; k < needed / 2; ++k)
            ASSERT_EQ(values[k], expected_values[k]) << shown;
        ASSERT_EQ(std::string(capitals, needed), std::string(expected_capitals, needed)) << shown;
        std::uint8_t header[4], expected_header[4];
        // This takes the first eight characters whatever needed is, so it may refuse text that was
        // valid above.
        ASSERT_EQ(kiro::listing::detail::convert_eight(text, header),
                  kiro::listing::detail::convert_eight_portable(text, expected_header));
    }
}

TEST(DigitPairs, CapitalsAndValuesOfEveryPair) {
    for (int value = 0; value < 256; ++value) {
        const std::string digits(kiro::detail::format_byte_hex(static_cast<std::uint8_t>(value)));
        for (const bool lower : {false, true}) {
            // A full step long, with NULs after the pair. Those are no digits, so the conversion
            // must stop at the count given.
            char text[kiro::listing::digit_step] = {};
            for (int k = 0; k < 2; ++k) {
                text[k] = lower ? static_cast<char>(std::tolower(digits[k])) : digits[k];
            }
            std::uint8_t values[kiro::listing::digit_step / 2];
            char capitals[kiro::listing::digit_step];
            // The count here is in pairs, so 1 covers both characters, while convert_step above
            // counts characters.
            ASSERT_TRUE(kiro::listing::convert_digit_pairs(text, 1, values, capitals));
            EXPECT_EQ(values[0], value);
            EXPECT_EQ(std::string(capitals, 2), digits);
        }
    }
}

}  // namespace
}  // namespace kiro_test
