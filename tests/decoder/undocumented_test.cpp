// SPDX-License-Identifier: MIT
// The undocumented set of the library: the prefix that changes nothing, the returns, and the
// program's documented set untouched by it (every page is swept in decode_test.cpp).
#include <gtest/gtest.h>

#include "decoder/page_cases.h"
#include "kiro/decoder.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

// Decodes short byte strings with the undocumented set passed explicitly, through the C++ and the
// C entry points, and compares text, length, flow and T-states.
constexpr auto undocumented = InstructionSet::undocumented;

TEST(UndocumentedSet, OnlyTheLibraryOptsIn) {
    const std::uint8_t sll[] = {0xCB, 0x30};
    // With no set argument the documented one applies, so the same two bytes that are SLL B below
    // give the unknown text here.
    EXPECT_EQ(decode(sll, 0).text.view(), detail::unknown_instruction);
    EXPECT_EQ(decode_instruction(0xCB, 0x30, 0, 0).view(), detail::unknown_instruction);
    EXPECT_EQ(decode(sll, 0, undocumented).text.view(), " SLL   B");
    kiro_instruction out;
    EXPECT_EQ(kiro_decode_in(sll, 2, 0, KIRO_SET_UNDOCUMENTED, &out), 2u);
    EXPECT_STREQ(out.text, " SLL   B");
    EXPECT_EQ(out.documented, 0);
    EXPECT_EQ(out.t_states, 8);
    // Reuses the filled struct: the text must be overwritten, while the length stays 2 for an
    // unknown instruction.
    EXPECT_EQ(kiro_decode_in(sll, 2, 0, KIRO_SET_DOCUMENTED, &out), 2u);
    EXPECT_STREQ(out.text, " ????  ????");
}

TEST(UndocumentedSet, APrefixThatChangesNothingKeepsAListingInStep) {
    // The five expected lengths, 1+1+1+4+2, cover nine of the ten bytes; the final DD has nothing
    // after it and yields no line.
    const std::uint8_t code[] = {0xDD, 0x00, 0xFD, 0xDD, 0x21, 0x34, 0x12, 0xED, 0x70, 0xDD};
    std::vector<std::string> lines;
    for (const Instruction& instruction : decode_all(code, 0x0100, undocumented)) {
        lines.push_back(std::to_string(instruction.length) + std::string(instruction.text.view()) +
                        " " + std::to_string(instruction.t_states));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1 ????  ???? 4", "1 NOP    4", "1 ????  ???? 4",
                                               "4 LD    IX,1234 14", "2 IN    F,(C) 12"}));
}

TEST(UndocumentedSet, ReturnsAndTheirFlow) {
    // ED 45 and ED 4D, the documented RETN and RETI, are left out of this row.
    for (const std::uint8_t b1 : {0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D}) {
        const std::uint8_t code[] = {0xED, b1};
        const Instruction instruction = decode(code, 0, undocumented);
        EXPECT_EQ(instruction.flow, Flow::return_) << int{b1};
        EXPECT_EQ(instruction.t_states, 14);
    }
}

}  // namespace
}  // namespace kiro
