// SPDX-License-Identifier: MIT
// T-states and lengths of every documented instruction against an independent decoder, the
// disassembler of libz80ex.
#include <gtest/gtest.h>
#include <z80ex/z80ex_dasm.h>

#include <cctype>

#include "decoder/page_cases.h"
#include "kiro/decoder.h"

namespace kiro {
namespace {

struct Z80exResult {
    int length;
    int t_states;
    int t_states_taken;
    std::string text;
};

Z80exResult z80ex_decode(const std::array<std::uint8_t, 4>& bytes) {
    struct Memory {
        std::uint8_t bytes[8];
    } memory = {{bytes[0], bytes[1], bytes[2], bytes[3]}};
    const auto read = [](Z80EX_WORD address, void* memory) -> Z80EX_BYTE {
        return static_cast<Memory*>(memory)->bytes[address & 7];
    };
    char text[64];
    int t_states = 0, t_states_when_branching = 0;
    const int length =
        z80ex_dasm(text, sizeof text, 0, &t_states, &t_states_when_branching, read, 0, &memory);
    // The second count is 0 where there is only one.
    return {length, t_states, t_states_when_branching != 0 ? t_states_when_branching : t_states,
            text};
}

bool is_index_prefix(std::uint8_t op) { return op == 0xDD || op == 0xFD; }

TEST(Z80exCrossCheck, EveryDocumentedInstructionHasTheSameCounts) {
    int compared = 0;
    for (const PageCase& c : every_page_case()) {
        if (c.text == detail::unknown_instruction) continue;
        SCOPED_TRACE(c.line);
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.begin() + c.length);
        const Instruction ours = decode(bytes, 0);
        const Z80exResult theirs = z80ex_decode(c.bytes);
        SCOPED_TRACE(theirs.text);
        EXPECT_EQ(ours.t_states, theirs.t_states);
        EXPECT_EQ(ours.t_states_taken, theirs.t_states_taken);
        // libz80ex counts a fifth byte in every DDCB and FDCB form; they have four.
        const bool index_bit_form = is_index_prefix(c.bytes[0]) && c.bytes[1] == 0xCB;
        EXPECT_EQ(ours.length, index_bit_form ? theirs.length - 1 : theirs.length);
        ++compared;
    }
    EXPECT_EQ(compared, 252 + 248 + 58 + 2 * (39 + 31));  // every documented form
}

// Both texts in one notation: capitals, single spaces, no "#" before hex, and libz80ex's
// "LD B,RLC (IX+05)" for the forms that copy to a register written as "RLC (IX+05),B".
std::string normalised(std::string text) {
    std::string out;
    for (const char c : text) {
        if (c == '#') continue;
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out == "IN_F (C)") return "IN F,(C)";
    // "LD B,RES 0,(IX+05)": a register, then an operation on (IX+d).
    const bool copy_form = out.size() > 5 && out.starts_with("LD ") && out[4] == ',' &&
                           out[5] != '(' && out.find("(I", 5) != std::string::npos;
    return copy_form ? out.substr(5) + "," + out[3] : out;
}

// Where libz80ex decodes otherwise, and ours stand: a DD or FD that changes nothing is an
// instruction of one byte (4 T-states) that a listing shows on its own, where libz80ex joins
// it to the next instruction (DD 00 as a NOP of two bytes and 8 T-states).
bool known_disagreement(const PageCase& c) {
    return is_index_prefix(c.bytes[0]) && c.text == detail::unknown_instruction;
}

TEST(Z80exCrossCheck, EveryUndocumentedFormHasTheSameTextAndCounts) {
    int compared = 0, explained = 0;
    for (const PageCase& c : every_page_case("_undocumented")) {
        SCOPED_TRACE(c.line);
        const Instruction ours = decode(case_buffer(c), 0, InstructionSet::undocumented);
        if (ours.documented) continue;  // checked above
        const Z80exResult theirs = z80ex_decode(c.bytes);
        SCOPED_TRACE(theirs.text);
        if (known_disagreement(c)) {
            ++explained;
            continue;
        }
        if (c.text != detail::unknown_instruction) {
            EXPECT_EQ(normalised(std::string(ours.text.view())), normalised(theirs.text));
        }
        EXPECT_EQ(ours.t_states, theirs.t_states);
        EXPECT_EQ(ours.t_states_taken, theirs.t_states_taken);
        const bool index_bit_form = is_index_prefix(c.bytes[0]) && c.bytes[1] == 0xCB;
        EXPECT_EQ(ours.length, index_bit_form ? theirs.length - 1 : theirs.length);
        ++compared;
    }
    EXPECT_EQ(compared + explained, 8 + 198 + 2 * 216 + 2 * 225);
    EXPECT_EQ(explained, 2 * 170);
}

}  // namespace
}  // namespace kiro
