// SPDX-License-Identifier: MIT
// The Z180: its own ED instructions and their lengths by hand, no count taken from the Z80,
// its ED page assembled back by binutils and sdas, and every pattern of every page against
// binutils' objdump -m z180, an independent decoder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/cpu_checks.h"
#include "kiro/format.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

constexpr auto z180 = Cpu::z180;

using cpu_checks::gas_text;

TEST(Z180, ItsOwnInstructionsLengthsAndCounts) {
    // The counts of the Z8018x manual; 0 (not known) for the block inputs and for every Z80
    // instruction, which the Z180 runs in counts of its own.
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* text;
        int length;
        int t_states, taken;
        Cpu cpu;
    } cases[] = {
        {{0xED, 0x38, 0x3F}, "in0 a,(0x3f)", 3, 12, 12, z180},
        {{0xED, 0x01, 0x3F}, "out0 (0x3f),b", 3, 13, 13, z180},
        {{0xED, 0x34}, "tst (hl)", 2, 10, 10, z180},
        {{0xED, 0x3C}, "tst a", 2, 7, 7, z180},
        {{0xED, 0x64, 0x80}, "tst 0x80", 3, 9, 9, z180},
        {{0xED, 0x74, 0x80}, "tstio 0x80", 3, 12, 12, z180},
        {{0xED, 0x4C}, "mlt bc", 2, 17, 17, z180},  // NEG's mirror on a Z80
        {{0xED, 0x7C}, "mlt sp", 2, 17, 17, z180},
        {{0xED, 0x76}, "slp", 2, 8, 8, z180},
        {{0xED, 0x83}, "otim", 2, 14, 14, z180},
        {{0xED, 0x8B}, "otdm", 2, 14, 14, z180},
        {{0xED, 0x93}, "otimr", 2, 14, 16, z180},
        {{0xED, 0x9B}, "otdmr", 2, 14, 16, z180},
        {{0xED, 0x8A}, "indm", 2, 0, 0, z180},
        {{0xED, 0x70}, "-", 2, 0, 0, Cpu::z80},  // IN F,(C) on a Z80
        {{0xED, 0x71}, "-", 2, 0, 0, Cpu::z80},
        {{0xED, 0x30, 0x00}, "-", 2, 0, 0, Cpu::z80},
        {{0xED, 0xB0}, "ldir", 2, 0, 0, Cpu::z80},
        {{0xED, 0x43, 0x34, 0x12}, "ld (0x1234),bc", 4, 0, 0, Cpu::z80},
        {{0xCB, 0x37}, "-", 2, 0, 0, Cpu::z80},  // no SLL, in either set
        {{0xDD, 0x7C}, "-", 2, 0, 0, Cpu::z80},
        {{0xDD, 0x7E, 0x05}, "ld a,(ix+0x05)", 3, 0, 0, Cpu::z80},
    };
    for (const auto& c : cases) {
        for (const InstructionSet set :
             {InstructionSet::documented, InstructionSet::undocumented}) {
            const Instruction instruction = decode(c.bytes, 0x100, set, z180);
            EXPECT_EQ(gas_text(instruction), c.text) << instruction.text.view();
            EXPECT_EQ(instruction.length, c.length) << c.text;
            EXPECT_EQ(instruction.t_states, c.t_states) << c.text;
            EXPECT_EQ(instruction.t_states_taken, c.taken) << c.text;
            EXPECT_EQ(instruction.cpu, c.cpu) << c.text;
        }
    }
    const std::uint8_t in0[] = {0xED, 0x38, 0x3F};
    const Instruction read = decode(in0, 0, InstructionSet::documented, z180);
    EXPECT_EQ(read.text.view(), " IN0   A,(3F)");
    EXPECT_EQ(read.operands[1].role, OperandRole::port);
    EXPECT_EQ(decode({in0, 2}, 0, InstructionSet::documented, z180).length, 0);  // cut short
    EXPECT_EQ(decode({in0, 1}, 0, InstructionSet::documented, z180).length, 0);
    const std::uint8_t jump[] = {0xC3, 0x00, 0x80};
    const Instruction z80_jump = decode(jump, 0, InstructionSet::documented, Cpu::z80);
    EXPECT_EQ(z80_jump.t_states, 10);
    EXPECT_EQ(decode(jump, 0, InstructionSet::documented, z180).target, 0x8000);
}

TEST(Z180, TheCFace) {
    const std::uint8_t mlt[] = {0xED, 0x4C};
    kiro_instruction out;
    kiro_details details;
    EXPECT_EQ(kiro_decode_for(mlt, 2, 0, KIRO_SET_UNDOCUMENTED, KIRO_CPU_Z180, &out, &details), 2u);
    EXPECT_STREQ(out.text, " MLT   BC");
    EXPECT_EQ(out.t_states, 17);
    EXPECT_STREQ(kiro_mnemonic_name(details.mnemonic), "MLT");
    EXPECT_EQ(kiro_decode_for(mlt, 2, 0, KIRO_SET_UNDOCUMENTED, KIRO_CPU_Z80, &out, &details), 2u);
    EXPECT_STREQ(out.text, " NEG");
    EXPECT_EQ(out.t_states, 8);
    EXPECT_EQ(kiro_decode_for(mlt, 2, 0, KIRO_SET_UNDOCUMENTED, 99, &out, nullptr), 2u);  // Z80
    EXPECT_STREQ(out.text, " NEG");
    // Whose own instruction it is.
    EXPECT_EQ(kiro_instruction_cpu(mlt, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180), KIRO_CPU_Z180);
    EXPECT_EQ(kiro_instruction_cpu(mlt, 2, 0, KIRO_SET_UNDOCUMENTED, KIRO_CPU_Z80), KIRO_CPU_Z80);
    const std::uint8_t load[] = {0x78};
    EXPECT_EQ(kiro_instruction_cpu(load, 1, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180), KIRO_CPU_Z80);
    EXPECT_EQ(kiro_instruction_cpu(mlt, 1, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180), -1);
    EXPECT_EQ(kiro_instruction_cpu(nullptr, 0, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180), -1);
    const std::uint8_t out0[] = {0xED, 0x39, 0xFE};
    char text[32];
    EXPECT_EQ(kiro_format_for(out0, 3, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180, KIRO_SYNTAX_GAS, text,
                              sizeof text),
              13);
    EXPECT_STREQ(text, "out0 (0xfe),a");
    EXPECT_EQ(kiro_format_for(out0, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180, KIRO_SYNTAX_GAS, text,
                              sizeof text),
              0);
    EXPECT_EQ(kiro_format_for(out0, 3, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z80, KIRO_SYNTAX_GAS, text,
                              sizeof text),
              -1);
    // pasmo takes no Z180 instruction, but the Z80's on the Z180.
    EXPECT_EQ(kiro_format_for(mlt, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180, KIRO_SYNTAX_PASMO,
                              text, sizeof text),
              -1);
    const std::uint8_t ldir[] = {0xED, 0xB0};
    EXPECT_EQ(kiro_format_for(ldir, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z180, KIRO_SYNTAX_PASMO,
                              text, sizeof text),
              4);
}

#if defined(KIRO_Z80_AS) && defined(KIRO_SDASZ80)
// Every ED encoding that the Z180 runs, in each assembler's spelling, assembled back: binutils'
// as -march=z180 and sdasz80 with .hd64. Both lack the four block inputs and write ED 63 and
// ED 6B as 22 and 2A: those are data, with the instruction beside them.
TEST(Z180, EveryExtendedInstructionAssemblesBackToItsBytes) {
    cpu_checks::extended_page_through_gas_and_sdas(z180, "z180", ".hd64");
}
#endif

#ifdef KIRO_Z80_OBJDUMP
// objdump -m z180 over every pattern: the same length and flow everywhere, and on the ED
// page, where the Z180 has its own, the same text.
TEST(Z180, EveryPatternAsObjdumpReadsIt) {
    if (std::string(KIRO_Z80_OBJDUMP).empty()) GTEST_SKIP() << "no z80-unknown-coff-objdump";
    cpu_checks::against_objdump(
        z180, "z180",
        [](const auto& pattern, const Instruction& instruction, const std::string& text) {
            if (pattern[0] != 0xED) return;
            if (instruction.mnemonic == Mnemonic::unknown) {
                EXPECT_EQ(text.rfind("defb", 0), 0u);
            } else {
                EXPECT_EQ(gas_text(instruction), text);
            }
        });
}
#endif

}  // namespace
}  // namespace kiro
