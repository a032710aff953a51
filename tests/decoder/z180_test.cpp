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

#include "kiro/format.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

constexpr auto z180 = Cpu::z180;

// binutils' spelling, ED 63 and ED 6B as the CPU reads them.
std::string gas_text(const Instruction& instruction) {
    Syntax gas = syntax_profile(SyntaxName::gas);
    gas.forms = Form::every;
    char text[32];
    const int length = format(instruction, gas, text);
    return length < 0 ? "-" : std::string(text, static_cast<std::size_t>(length));
}

TEST(Z180, ItsOwnInstructionsAndLengths) {
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* text;
        int length;
    } cases[] = {
        {{0xED, 0x38, 0x3F}, "in0 a,(0x3f)", 3},
        {{0xED, 0x01, 0x3F}, "out0 (0x3f),b", 3},
        {{0xED, 0x34}, "tst (hl)", 2},
        {{0xED, 0x3C}, "tst a", 2},
        {{0xED, 0x64, 0x80}, "tst 0x80", 3},
        {{0xED, 0x74, 0x80}, "tstio 0x80", 3},
        {{0xED, 0x4C}, "mlt bc", 2},  // NEG's mirror on a Z80
        {{0xED, 0x7C}, "mlt sp", 2},
        {{0xED, 0x76}, "slp", 2},
        {{0xED, 0x93}, "otimr", 2},
        {{0xED, 0x8A}, "indm", 2},
        {{0xED, 0x70}, "-", 2},  // IN F,(C) on a Z80
        {{0xED, 0x71}, "-", 2},
        {{0xED, 0x30, 0x00}, "-", 2},
        {{0xED, 0xB0}, "ldir", 2},
        {{0xED, 0x43, 0x34, 0x12}, "ld (0x1234),bc", 4},
        {{0xCB, 0x37}, "-", 2},  // no SLL, in either set
        {{0xDD, 0x7C}, "-", 2},
        {{0xDD, 0x7E, 0x05}, "ld a,(ix+0x05)", 3},
    };
    for (const auto& c : cases) {
        for (const InstructionSet set :
             {InstructionSet::documented, InstructionSet::undocumented}) {
            const Instruction instruction = decode(c.bytes, 0x100, set, z180);
            EXPECT_EQ(gas_text(instruction), c.text) << instruction.text.view();
            EXPECT_EQ(instruction.length, c.length) << c.text;
            EXPECT_EQ(instruction.t_states, 0) << c.text;
            EXPECT_EQ(instruction.t_states_taken, 0) << c.text;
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
    EXPECT_EQ(out.t_states, 0);
    EXPECT_STREQ(kiro_mnemonic_name(details.mnemonic), "MLT");
    EXPECT_EQ(kiro_decode_for(mlt, 2, 0, KIRO_SET_UNDOCUMENTED, KIRO_CPU_Z80, &out, &details), 2u);
    EXPECT_STREQ(out.text, " NEG");
    EXPECT_EQ(out.t_states, 8);
    EXPECT_EQ(kiro_decode_for(mlt, 2, 0, KIRO_SET_UNDOCUMENTED, 99, &out, nullptr), 2u);  // Z80
    EXPECT_STREQ(out.text, " NEG");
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
}

#if defined(KIRO_Z80_AS) && defined(KIRO_SDASZ80)
// Every ED encoding that the Z180 runs, in each assembler's spelling, assembled back: binutils'
// as -march=z180 and sdasz80 with .hd64. Both lack the four block inputs and write ED 63 and
// ED 6B as 22 and 2A: those are data, with the instruction beside them.
TEST(Z180, EveryExtendedInstructionAssemblesBackToItsBytes) {
    const std::string base = ::testing::TempDir() + "z180_round_trip";
    const std::string as = KIRO_Z80_AS, objcopy = KIRO_Z80_OBJCOPY, sdas = KIRO_SDASZ80,
                      sdld = KIRO_SDLDZ80, makebin = KIRO_MAKEBIN;
    const struct {
        SyntaxName syntax;
        const char* head;
        bool found;
        std::string command;
    } assemblers[] = {
        {SyntaxName::gas, "", !as.empty() && !objcopy.empty(),
         as + " -march=z180 -o " + base + ".o " + base + ".s && " + objcopy + " -O binary " + base +
             ".o " + base + ".bin"},
        {SyntaxName::sdas, "\t.hd64\n\t.area CODE (ABS)\n\t.org 0\n",
         !sdas.empty() && !sdld.empty() && !makebin.empty(),
         sdas + " -o " + base + ".rel " + base + ".s && " + sdld + " -i " + base + ".ihx " + base +
             ".rel && " + makebin + " " + base + ".ihx " + base + ".bin"},
    };
    for (const auto& assembler : assemblers) {
        const Syntax& syntax = syntax_profile(assembler.syntax);
        SCOPED_TRACE(static_cast<int>(assembler.syntax));
        if (!assembler.found) continue;
        std::string expected;
        {
            std::ofstream source(base + ".s");
            source << assembler.head;
            for (int b1 = 0; b1 < 256; ++b1) {
                const std::uint8_t bytes[] = {0xED, static_cast<std::uint8_t>(b1), 0x12, 0x34};
                const Instruction instruction = decode(bytes, 0, InstructionSet::documented, z180);
                if (instruction.mnemonic == Mnemonic::unknown) continue;
                char text[32];
                const int length = format(instruction, syntax, text);
                if (length < 0) {
                    source << "\t" << syntax.byte_directive;
                    for (int k = 0; k < instruction.length; ++k)
                        source << (k == 0 ? " " : ",") << int{bytes[k]};
                    source << " ; " << gas_text(instruction) << "\n";
                } else {
                    source << "\t" << std::string_view(text, static_cast<std::size_t>(length))
                           << "\n";
                }
                expected.append(reinterpret_cast<const char*>(bytes), instruction.length);
            }
        }
        ASSERT_EQ(std::system((assembler.command + " > /dev/null").c_str()), 0);
        std::ifstream file(base + ".bin", std::ios::binary);
        const std::string assembled{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
        // makebin fills out an image past the code.
        ASSERT_GE(assembled.size(), expected.size());
        EXPECT_TRUE(assembled.compare(0, expected.size(), expected) == 0);
    }
}
#endif

#ifdef KIRO_Z80_OBJDUMP
// The patterns of every page: each opcode, each second byte after a prefix, each fourth
// byte of DD CB d and FD CB d, with 05 and 00 behind; one per eight bytes, zeros between.
std::vector<std::array<std::uint8_t, 4>> every_pattern() {
    std::vector<std::array<std::uint8_t, 4>> patterns;
    for (int first = 0; first < 256; ++first) {
        const auto op = static_cast<std::uint8_t>(first);
        const bool prefix = op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD;
        for (int second = 0; second < (prefix ? 256 : 1); ++second) {
            const auto b1 = static_cast<std::uint8_t>(second);
            if ((op == 0xDD || op == 0xFD) && b1 == 0xCB) {
                for (int b3 = 0; b3 < 256; ++b3)
                    patterns.push_back({op, b1, 0x05, static_cast<std::uint8_t>(b3)});
            } else {
                patterns.push_back({op, b1, 0x05, 0x00});
            }
        }
    }
    return patterns;
}

// objdump -m z180 over every pattern: the same length everywhere, and on the ED page, where
// the Z180 has its own, the same text.
TEST(Z180, EveryPatternAsObjdumpReadsIt) {
    if (std::string(KIRO_Z80_OBJDUMP).empty()) GTEST_SKIP() << "no z80-unknown-coff-objdump";
    const std::string path = ::testing::TempDir() + "z180_patterns.bin";
    const auto patterns = every_pattern();
    {
        std::ofstream file(path, std::ios::binary);
        for (const auto& pattern : patterns) {
            file.write(reinterpret_cast<const char*>(pattern.data()), 4);
            file.write("\0\0\0\0", 4);
        }
    }
    const std::string command =
        std::string(KIRO_Z80_OBJDUMP) + " -D -b binary -m z180 " + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::size_t, std::pair<int, std::string>> objdump;  // by address: length, text
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        unsigned address = 0;
        char bytes[64] = {}, text[128] = {};
        if (std::sscanf(line, " %x:\t%63[0-9a-f ]\t%127[^\n]", &address, bytes, text) != 3)
            continue;
        std::istringstream pairs(bytes);
        int count = 0;
        for (std::string pair; pairs >> pair;) ++count;
        objdump[address] = {count, text};
    }
    ASSERT_EQ(pclose(pipe), 0);
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const auto& pattern = patterns[k];
        const Instruction instruction =
            decode(pattern, static_cast<std::uint16_t>(8 * k), InstructionSet::undocumented, z180);
        const auto& [length, text] = objdump[8 * k];
        SCOPED_TRACE(text + " at " + std::to_string(8 * k));
        EXPECT_EQ(instruction.length, length);
        if (pattern[0] != 0xED) continue;
        if (instruction.mnemonic == Mnemonic::unknown) {
            EXPECT_EQ(text.rfind("defb", 0), 0u);
        } else {
            EXPECT_EQ(gas_text(instruction), text);
        }
    }
}
#endif

}  // namespace
}  // namespace kiro
