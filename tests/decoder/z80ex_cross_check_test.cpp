// T-states and lengths of every documented instruction against an independent decoder, the
// disassembler of libz80ex.
#include <gtest/gtest.h>
#include <z80ex/z80ex_dasm.h>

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

TEST(Z80exCrossCheck, EveryDocumentedInstructionHasTheSameCounts) {
    int compared = 0;
    for (const PageCase& c : every_page_case()) {
        if (c.text == unknown_instruction) continue;
        SCOPED_TRACE(c.line);
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.begin() + c.length);
        const Instruction ours = decode(bytes, 0);
        const Z80exResult theirs = z80ex_decode(c.bytes);
        SCOPED_TRACE(theirs.text);
        EXPECT_EQ(ours.t_states, theirs.t_states);
        EXPECT_EQ(ours.t_states_taken, theirs.t_states_taken);
        // libz80ex counts a fifth byte in every DDCB and FDCB form; they have four.
        const bool index_bit_form =
            c.bytes[1] == 0xCB && (c.bytes[0] == 0xDD || c.bytes[0] == 0xFD);
        EXPECT_EQ(ours.length, index_bit_form ? theirs.length - 1 : theirs.length);
        ++compared;
    }
    EXPECT_EQ(compared, 252 + 248 + 58 + 2 * (39 + 31));  // every documented form
}

}  // namespace
}  // namespace kiro
