// SPDX-License-Identifier: MIT
// The undocumented set of the library: every page swept whole from its case file, the
// prefix that changes nothing, and the program's documented set untouched by it.
#include <gtest/gtest.h>

#include "decoder/page_cases.h"
#include "kiro/decoder.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

constexpr auto undocumented = InstructionSet::undocumented;

// A case with T-states is one of the undocumented set's own forms; every other case is the
// documented instruction, the same in both sets.
TEST(UndocumentedSet, DecodesEveryPageAsItsCaseFileSays) {
    int own_forms = 0;
    for (const PageCase& c : every_page_case("_undocumented")) {
        SCOPED_TRACE(c.line);
        const Instruction instruction = decode(case_buffer(c), 0x8000, undocumented);
        EXPECT_EQ(instruction.length, c.length);
        EXPECT_EQ(instruction.text.view(), c.text);
        const bool own = c.t_states >= 0;
        EXPECT_EQ(instruction.documented, !own && c.text != unknown_instruction);
        if (own) {
            EXPECT_EQ(instruction.t_states, c.t_states);
            ++own_forms;
        } else {
            const Instruction in_documented_set = decode(case_buffer(c), 0x8000);
            EXPECT_EQ(instruction.t_states, in_documented_set.t_states);
            EXPECT_EQ(instruction.flow, in_documented_set.flow);
        }
    }
    // SLL 8; ED 198 (20 named, 178 unknown); DD and FD 216 each (46 named, 170 one byte);
    // DDCB and FDCB 225 each.
    EXPECT_EQ(own_forms, 8 + 198 + 2 * 216 + 2 * 225);
}

TEST(UndocumentedSet, OnlyTheLibraryOptsIn) {
    const std::uint8_t sll[] = {0xCB, 0x30};
    EXPECT_EQ(decode(sll, 0).text.view(), unknown_instruction);
    EXPECT_EQ(decode_instruction(0xCB, 0x30, 0, 0).view(), unknown_instruction);
    EXPECT_EQ(decode(sll, 0, undocumented).text.view(), " SLL   B");
    kiro_instruction out;
    EXPECT_EQ(kiro_decode_in(sll, 2, 0, KIRO_SET_UNDOCUMENTED, &out), 2u);
    EXPECT_STREQ(out.text, " SLL   B");
    EXPECT_EQ(out.documented, 0);
    EXPECT_EQ(out.t_states, 8);
    EXPECT_EQ(kiro_decode_in(sll, 2, 0, KIRO_SET_DOCUMENTED, &out), 2u);
    EXPECT_STREQ(out.text, " ????  ????");
}

TEST(UndocumentedSet, APrefixThatChangesNothingKeepsAListingInStep) {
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
    for (const std::uint8_t b1 : {0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D}) {
        const std::uint8_t code[] = {0xED, b1};
        const Instruction instruction = decode(code, 0, undocumented);
        EXPECT_EQ(instruction.flow, Flow::ret) << int{b1};
        EXPECT_EQ(instruction.t_states, 14);
    }
}

}  // namespace
}  // namespace kiro
