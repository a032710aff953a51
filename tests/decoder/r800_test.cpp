// SPDX-License-Identifier: MIT
// The R800: its multiplies and the undocumented forms it lacks by hand, no count taken from
// the Z80, every page in both sets assembled back by binutils' as -march=r800, and every
// pattern of every page against objdump -m r800, an independent decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/cpu_checks.h"
#include "kiro/format.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

using cpu_checks::gas_text;
constexpr auto r800 = Cpu::r800;

TEST(R800, ItsOwnInstructionsAndTheFormsItLacks) {
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* gas;  // in the undocumented set
        const char* classic;
        Cpu cpu;
    } cases[] = {
        {{0xED, 0xC1}, "mulub a,b", " MULUB A,B", r800},
        {{0xED, 0xC9}, "mulub a,c", " MULUB A,C", r800},
        {{0xED, 0xD1}, "mulub a,d", " MULUB A,D", r800},
        {{0xED, 0xD9}, "mulub a,e", " MULUB A,E", r800},
        {{0xED, 0xC3}, "muluw hl,bc", " MULUW HL,BC", r800},
        {{0xED, 0xF3}, "muluw hl,sp", " MULUW HL,SP", r800},
        {{0xED, 0xE1}, "-", " ????  ????", Cpu::z80},  // no MULUB A,H, A,L, A,A
        {{0xED, 0xF9}, "-", " ????  ????", Cpu::z80},
        {{0xED, 0xD3}, "-", " ????  ????", Cpu::z80},              // nor MULUW HL,DE
        {{0xED, 0xC5}, "-", " ????  ????", Cpu::z80},              // binutils' MULUB A,B
        {{0xED, 0x71}, "-", " ????  ????", Cpu::z80},              // OUT (C),0 on a Z80
        {{0xCB, 0x37}, "-", " ????  ????", Cpu::z80},              // SLL A
        {{0xDD, 0xCB, 0x05, 0x36}, "-", " ????  ????", Cpu::z80},  // SLL (IX+5)
        {{0xDD, 0xCB, 0x05, 0x00}, "-", " ????  ????", Cpu::z80},  // RLC (IX+5),B
        {{0xDD, 0xCB, 0x05, 0x06}, "rlc (ix+0x05)", " RLC   (IX+05)", Cpu::z80},
        {{0xDD, 0xCB, 0x05, 0x46}, "bit 0,(ix+0x05)", " BIT   0,(IX+05)", Cpu::z80},
        {{0xDD, 0x7C}, "ld a,ixh", " ????  ????", Cpu::z80},  // the halves stay
        {{0xED, 0x70}, "in f,(c)", " ????  ????", Cpu::z80},
        {{0xED, 0x4C}, "neg", " ????  ????", Cpu::z80},
        {{0xCB, 0x27}, "sla a", " SLA   A", Cpu::z80},
        {{0xC3, 0x00, 0x80}, "jp 0x8000", " JP    8000", Cpu::z80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classic);
        const Instruction instruction = decode(c.bytes, 0x100, InstructionSet::undocumented, r800);
        EXPECT_EQ(gas_text(instruction), c.gas);
        EXPECT_EQ(instruction.length, c.bytes.size());
        EXPECT_EQ(instruction.cpu, c.cpu);
        // Nothing of the R800's timing is known, the Z80's instructions' included.
        EXPECT_EQ(instruction.t_states, 0);
        EXPECT_EQ(instruction.t_states_taken, 0);
        const Instruction documented = decode(c.bytes, 0x100, InstructionSet::documented, r800);
        EXPECT_EQ(documented.text.view(), c.classic);
        EXPECT_EQ(documented.length, c.bytes.size());
        EXPECT_EQ(
            decode({c.bytes.data(), c.bytes.size() - 1}, 0, InstructionSet::undocumented, r800)
                .length,
            0);
    }
    const std::uint8_t mulub[] = {0xED, 0xC9};
    const Instruction c_by_a = decode(mulub, 0, InstructionSet::documented, r800);
    EXPECT_EQ(c_by_a.operands[1].reg, Register::c);
    EXPECT_TRUE(has(c_by_a.forms, Form::mulub));
    EXPECT_EQ(format(c_by_a, syntax_profile(SyntaxName::gas), std::span<char>{}),
              format_not_expressible);
    // On a Z80 it is no instruction.
    EXPECT_EQ(decode(mulub, 0, InstructionSet::undocumented, Cpu::z80).mnemonic, Mnemonic::unknown);
    kiro_instruction out;
    kiro_details details;
    EXPECT_EQ(kiro_decode_for(mulub, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_R800, &out, &details), 2u);
    EXPECT_STREQ(out.text, " MULUB A,C");
    EXPECT_STREQ(kiro_mnemonic_name(details.mnemonic), "MULUB");
    EXPECT_EQ(kiro_instruction_cpu(mulub, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_R800), KIRO_CPU_R800);
    char text[32];
    EXPECT_EQ(kiro_format_for(mulub, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_R800, KIRO_SYNTAX_GAS,
                              text, sizeof text),
              -1);
    const std::uint8_t muluw[] = {0xED, 0xC3};
    EXPECT_EQ(kiro_format_for(muluw, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_R800, KIRO_SYNTAX_GAS,
                              text, sizeof text),
              11);
    EXPECT_STREQ(text, "muluw hl,bc");
    EXPECT_EQ(kiro_format_for(muluw, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_R800, KIRO_SYNTAX_SDAS,
                              text, sizeof text),
              -1);  // sdas cannot spell the R800
}

#ifdef KIRO_Z80_AS
// Every page in both sets in binutils' spelling, assembled back by as -march=r800: MULUB
// (which it assembles elsewhere), ED 63 and ED 6B and the mirrors are data.
TEST(R800, EveryPageAssemblesBackToItsBytes) {
    const std::string as = KIRO_Z80_AS, objcopy = KIRO_Z80_OBJCOPY;
    if (as.empty() || objcopy.empty()) GTEST_SKIP() << "no z80-unknown-coff-as";
    const auto patterns = cpu_checks::every_pattern();
    for (const InstructionSet set : {InstructionSet::documented, InstructionSet::undocumented}) {
        SCOPED_TRACE(static_cast<int>(set));
        const std::string base = ::testing::TempDir() + "r800_round_trip";
        const std::string expected = cpu_checks::write_patterns(
            base + ".s", "", r800, set, syntax_profile(SyntaxName::gas), patterns);
        const std::string command = as + " -march=r800 -o " + base + ".o " + base + ".s && " +
                                    objcopy + " -O binary " + base + ".o " + base +
                                    ".bin > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(cpu_checks::assembled(base) == expected);
    }
}
#endif

#ifdef KIRO_Z80_OBJDUMP
// objdump -m r800 over every pattern: the same length and flow everywhere, and on the ED page
// the same text, but that objdump reads MULUB A,r at ED C5 + 8r, as binutils assembles it,
// where the R800 runs it at ED C1 + 8r. (objdump takes SLL and the copies for the R800 too,
// and leaves the ED mirrors, as it does for the Z80, to data.)
TEST(R800, EveryPatternAsObjdumpReadsIt) {
    if (std::string(KIRO_Z80_OBJDUMP).empty()) GTEST_SKIP() << "no z80-unknown-coff-objdump";
    cpu_checks::against_objdump(
        r800, "r800",
        [](const auto& pattern, const Instruction& instruction, const std::string& text) {
            if (pattern[0] != 0xED) return;
            const bool data = text.rfind("defb", 0) == 0;
            const bool mulub_by_binutils = (pattern[1] & 0xE7) == 0xC5;
            if (instruction.mnemonic == Mnemonic::mulub || mulub_by_binutils) {
                EXPECT_EQ(data, instruction.mnemonic == Mnemonic::mulub);
            } else if (instruction.mnemonic == Mnemonic::unknown ||
                       has(instruction.forms, Form::mirror)) {
                EXPECT_TRUE(data);
            } else {
                EXPECT_EQ(gas_text(instruction), text);
            }
        });
}
#endif

}  // namespace
}  // namespace kiro
