// SPDX-License-Identifier: MIT
// The Z80N: its own ED instructions by hand (two immediates, a big-endian nn, a jump through
// a port), its ED page assembled back by binutils' as -march=z80n and by sdasz80, and every
// pattern of every page against objdump -m z80n, an independent decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/cpu_checks.h"
#include "kiro/format.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

using cpu_checks::gas_text;
constexpr auto z80n = Cpu::z80n;

TEST(Z80N, ItsOwnInstructionsLengthsAndCounts) {
    // The counts of the Next's makers: t_states when a block copy ends, taken while it repeats.
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* gas;
        const char* classic;
        int t_states, taken;
    } cases[] = {
        {{0xED, 0x91, 0x07, 0x03}, "nextreg 0x07,0x03", " NEXTREG 07,03", 20, 20},
        {{0xED, 0x92, 0x07}, "nextreg 0x07,a", " NEXTREG 07,A", 17, 17},
        {{0xED, 0x8A, 0x12, 0x34}, "push 0x1234", " PUSH  1234", 23, 23},  // big-endian
        {{0xED, 0x34, 0x34, 0x12}, "add hl,0x1234", " ADD   HL,1234", 16, 16},
        {{0xED, 0x36, 0x34, 0x12}, "add bc,0x1234", " ADD   BC,1234", 16, 16},
        {{0xED, 0x33}, "add bc,a", " ADD   BC,A", 8, 8},
        {{0xED, 0x27, 0x80}, "test 0x80", " TEST  80", 11, 11},
        {{0xED, 0x30}, "mul d,e", " MUL   D,E", 8, 8},
        {{0xED, 0x23}, "swapnib", " SWAPNIB", 8, 8},
        {{0xED, 0x24}, "mirror", " MIRROR", 8, 8},
        {{0xED, 0x28}, "bsla de,b", " BSLA  DE,B", 8, 8},
        {{0xED, 0x2C}, "brlc de,b", " BRLC  DE,B", 8, 8},
        {{0xED, 0x90}, "outinb", " OUTINB", 16, 16},
        {{0xED, 0x93}, "pixeldn", " PIXELDN", 8, 8},
        {{0xED, 0x94}, "pixelad", " PIXELAD", 8, 8},
        {{0xED, 0x95}, "setae", " SETAE", 8, 8},
        {{0xED, 0xA4}, "ldix", " LDIX", 16, 16},
        {{0xED, 0xA5}, "ldws", " LDWS", 14, 14},
        {{0xED, 0xAC}, "lddx", " LDDX", 16, 16},
        {{0xED, 0xB4}, "ldirx", " LDIRX", 16, 21},
        {{0xED, 0xB7}, "ldpirx", " LDPIRX", 16, 21},
        {{0xED, 0xBC}, "lddrx", " LDDRX", 16, 21},
        {{0xED, 0x98}, "jp (c)", " JP    (C)", 13, 13},
        {{0xED, 0x4C}, "neg", " NEG", 8, 8},  // the Z80's own mirror, in the undocumented set
    };
    for (const auto& c : cases) {
        const Instruction instruction = decode(c.bytes, 0x100, InstructionSet::undocumented, z80n);
        EXPECT_EQ(gas_text(instruction), c.gas);
        EXPECT_EQ(instruction.text.view(), c.classic);
        EXPECT_EQ(instruction.length, c.bytes.size()) << c.gas;
        EXPECT_EQ(instruction.t_states, c.t_states) << c.gas;
        EXPECT_EQ(instruction.t_states_taken, c.taken) << c.gas;
        EXPECT_EQ(instruction.cpu, c.bytes[1] == 0x4C ? Cpu::z80 : z80n) << c.gas;
        // A cut-short instruction is none.
        EXPECT_EQ(
            decode({c.bytes.data(), c.bytes.size() - 1}, 0, InstructionSet::undocumented, z80n)
                .length,
            0)
            << c.gas;
    }
    const std::uint8_t nextreg[] = {0xED, 0x91, 0x07, 0x03};
    const Instruction both = decode(nextreg, 0, InstructionSet::documented, z80n);
    EXPECT_EQ(both.operands[0].value, 7);
    EXPECT_EQ(both.operands[1].value, 3);
    const std::uint8_t jump[] = {0xED, 0x98};
    const Instruction port_jump = decode(jump, 0, InstructionSet::documented, z80n);
    EXPECT_EQ(port_jump.flow, Flow::jump);
    EXPECT_FALSE(port_jump.target.has_value());  // the tracer cannot follow it
    EXPECT_EQ(port_jump.jump_register, Register::none);
    // The Z80's instructions keep their counts and the undocumented set its forms.
    const std::uint8_t sll[] = {0xCB, 0x37};
    EXPECT_EQ(decode(sll, 0, InstructionSet::undocumented, z80n).mnemonic, Mnemonic::sll);
    const std::uint8_t ldir[] = {0xED, 0xB0};
    EXPECT_EQ(decode(ldir, 0, InstructionSet::documented, z80n).t_states_taken, 21);
    // On a Z80 they are none, two bytes long.
    EXPECT_EQ(decode(nextreg, 0, InstructionSet::undocumented, Cpu::z80).length, 2);
    kiro_instruction out;
    EXPECT_EQ(kiro_decode_for(nextreg, 4, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z80N, &out, nullptr),
              4u);
    EXPECT_STREQ(out.text, " NEXTREG 07,03");
}

#if defined(KIRO_Z80_AS) && defined(KIRO_SDASZ80)
// Every ED encoding that the Z80N runs, in each assembler's spelling, assembled back:
// binutils' as -march=z80n, and sdasz80 with .zxn, which lacks LDWS (data there, with the
// instruction beside it) and takes MIRROR with its A.
TEST(Z80N, EveryExtendedInstructionAssemblesBackToItsBytes) {
    cpu_checks::extended_page_through_gas_and_sdas(z80n, "z80n", ".zxn");
}
#endif

#ifdef KIRO_Z80_OBJDUMP
// objdump -m z80n over every pattern: the same length and flow everywhere, and for the Z80N's own
// the same text, but for ED 2C, which objdump spells bslc and its assembler brlc. (objdump leaves
// the Z80's ED mirrors to -m z80n's undocumented set, as data.)
TEST(Z80N, EveryPatternAsObjdumpReadsIt) {
    if (std::string(KIRO_Z80_OBJDUMP).empty()) GTEST_SKIP() << "no z80-unknown-coff-objdump";
    cpu_checks::against_objdump(
        z80n, "z80n",
        [](const auto& pattern, const Instruction& instruction, const std::string& text) {
            const bool own = decode(pattern, 0, InstructionSet::undocumented, Cpu::z80).mnemonic ==
                             Mnemonic::unknown;
            if (!own) return;
            if (instruction.mnemonic == Mnemonic::unknown) {
                EXPECT_EQ(text.rfind("defb", 0), 0u);
            } else if (pattern[1] != 0x2C) {
                EXPECT_EQ(gas_text(instruction), text);
            }
        });
}
#endif

}  // namespace
}  // namespace kiro
