// SPDX-License-Identifier: MIT
// Instruction lengths against the opcode lists, for every first and second byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decoder/lookup.h"
#include "decoder/page.h"
#include "kiro/decoder.h"

namespace kiro {
namespace {

// Compares three sources of instruction length: the lookup functions, the table in
// detail::instruction_lengths, and decode itself. The opcode lists written out in the tests are
// the reference for the lookup functions, and decode is the reference for the table. The loops run
// over whole byte ranges, so an opcode missing from a list is still checked, against the default
// length.
bool listed(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(UnprefixedLength, MatchesTheOpcodeListsForAll256Opcodes) {
    const std::vector<int> two = {0x06, 0x0E, 0x16, 0x1E, 0x26, 0x2E, 0x36, 0x3E,
                                  0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0xC6, 0xCE,
                                  0xD6, 0xDE, 0xE6, 0xEE, 0xF6, 0xFE, 0xD3, 0xDB};
    const std::vector<int> three = {0x01, 0x11, 0x21, 0x31, 0x22, 0x2A, 0x32, 0x3A, 0xC2,
                                    0xCA, 0xD2, 0xDA, 0xE2, 0xEA, 0xF2, 0xFA, 0xC3, 0xC4,
                                    0xCC, 0xD4, 0xDC, 0xE4, 0xEC, 0xF4, 0xFC, 0xCD};
    const std::vector<int> prefixes = {0xCB, 0xDD, 0xED, 0xFD};
    for (int op = 0; op < 256; ++op) {
        // The lists hold 24, 26 and 4 opcodes, so the other 202 must come out as 1. For a prefix
        // the answer is -1, not a length: it tells the caller to ask prefixed_length with the
        // second byte, as walked_length does.
        const int expected = listed(two, op)        ? 2
                             : listed(three, op)    ? 3
                             : listed(prefixes, op) ? -1
                                                    : 1;
        EXPECT_EQ(lookup::unprefixed_length(static_cast<std::uint8_t>(op)), expected)
            << std::hex << op;
    }
}

TEST(PrefixedLength, ExtendedPageHasFourBytesOnlyForSixteenBitLoadsThroughMemory) {
    // Each of these is followed by a 16-bit address, low byte first: ED 43 FF 00 is LD (00FF),BC.
    // The rest of the page is two bytes long, second bytes that decode to nothing included.
    const std::vector<int> four = {0x43, 0x53, 0x63, 0x73, 0x4B, 0x5B, 0x6B, 0x7B};
    for (int b1 = 0; b1 < 256; ++b1) {
        EXPECT_EQ(lookup::prefixed_length(0xED, static_cast<std::uint8_t>(b1)),
                  listed(four, b1) ? 4 : 2)
            << std::hex << b1;
    }
}

TEST(PrefixedLength, IndexPagesFollowTheDisplacementAndOperandLists) {
    // Two bytes follow each of these: a 16-bit operand behind 21, 22 and 2A, displacement and
    // value behind 36, displacement and operation byte behind CB.
    const std::vector<int> four = {0x21, 0x22, 0x2A, 0x36, 0xCB};
    // One displacement byte follows each of these. 76 is absent from the run 70 to 77, as it is
    // HALT and has no memory operand.
    const std::vector<int> three = {0x34, 0x35, 0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE,
                                    0xB6, 0xBE, 0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E,
                                    0x7E, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77};
    for (const int prefix : {0xDD, 0xFD}) {
        for (int b1 = 0; b1 < 256; ++b1) {
            const int expected = listed(four, b1) ? 4 : listed(three, b1) ? 3 : 2;
            EXPECT_EQ(lookup::prefixed_length(static_cast<std::uint8_t>(prefix),
                                              static_cast<std::uint8_t>(b1)),
                      expected)
                << std::hex << prefix << " " << b1;
        }
    }
}

// The walk that finds where instructions begin has its own table of lengths by the first two
// bytes; every entry is the length decode gives, in both sets.
TEST(InstructionLengths, AreTheLengthsOfDecodeForEveryFirstAndSecondByte) {
    for (int op = 0; op < 256; ++op) {
        for (int b1 = 0; b1 < 256; ++b1) {
            // Four bytes are the longest form, so no instruction is cut short here. With DD CB in
            // front, 05 46 reads as BIT 0,(IX+05).
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(op),
                                           static_cast<std::uint8_t>(b1), 0x05, 0x46};
            const int length = decode(bytes, 0).length;
            ASSERT_EQ(decode(bytes, 0, InstructionSet::undocumented).length, length);
            const auto& lengths = detail::instruction_lengths;
            // Zero in the unprefixed table marks a prefix, whose length is then found by the
            // prefix's row and the second byte. For 3E the first table answers 2 at once; for DD
            // 36 the row of DD answers 4.
            const int listed = lengths.unprefixed[op] != 0
                                   ? lengths.unprefixed[op]
                                   : lengths.prefixed[detail::prefix_row(bytes[0])][b1];
            ASSERT_EQ(listed, length) << std::hex << op << " " << b1;
        }
    }
}

}  // namespace
}  // namespace kiro
