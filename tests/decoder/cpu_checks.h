// SPDX-License-Identifier: MIT
// Checks that every CPU's tests make: binutils' spelling, every pattern of every page through
// objdump -m, and an ED page in one syntax through its assembler.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kiro/format.h"

namespace kiro::cpu_checks {

// binutils' spelling, ED 63 and ED 6B as the CPU reads them.
inline std::string gas_text(const Instruction& instruction) {
    Syntax gas = syntax_profile(SyntaxName::gas);
    gas.forms = Form::every;
    char text[32];
    const int length = format(instruction, gas, text);
    return length < 0 ? "-" : std::string(text, static_cast<std::size_t>(length));
}

// The patterns of every page: each opcode, each second byte after a prefix, each fourth
// byte of DD CB d and FD CB d, with 05 and 00 behind; one per eight bytes, zeros between.
inline std::vector<std::array<std::uint8_t, 4>> every_pattern() {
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

// What objdump -m machine reads at each pattern's address: its length and text. Empty where
// objdump fails.
inline std::map<std::size_t, std::pair<int, std::string>> objdump_patterns(
    const std::string& objdump, const std::string& machine,
    const std::vector<std::array<std::uint8_t, 4>>& patterns) {
    const std::string path = ::testing::TempDir() + machine + "_patterns.bin";
    {
        std::ofstream file(path, std::ios::binary);
        for (const auto& pattern : patterns) {
            file.write(reinterpret_cast<const char*>(pattern.data()), 4);
            file.write("\0\0\0\0", 4);
        }
    }
    const std::string command =
        objdump + " -D -b binary -m " + machine + " " + path + " 2>/dev/null";
    std::map<std::size_t, std::pair<int, std::string>> read;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return read;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        unsigned address = 0;
        char bytes[64] = {}, text[128] = {};
        if (std::sscanf(line, " %x:\t%63[0-9a-f ]\t%127[^\n]", &address, bytes, text) != 3)
            continue;
        std::istringstream pairs(bytes);
        int count = 0;
        for (std::string pair; pairs >> pair;) ++count;
        read[address] = {count, text};
    }
    if (pclose(pipe) != 0) read.clear();
    return read;
}

// The patterns' instructions that the CPU runs in set, in the syntax after head, into path:
// one the syntax cannot spell is data with the instruction beside it. Gives the bytes the
// assembler must make of it.
inline std::string write_patterns(const std::string& path, const char* head, Cpu cpu,
                                  InstructionSet set, const Syntax& syntax,
                                  const std::vector<std::array<std::uint8_t, 4>>& patterns) {
    std::string expected;
    std::ofstream source(path);
    source << head;
    for (const auto& bytes : patterns) {
        const Instruction instruction = decode(bytes, 0, set, cpu);
        if (instruction.mnemonic == Mnemonic::unknown) continue;
        char text[32];
        const int length = format(instruction, syntax, text);
        if (length < 0) {
            source << "\t" << syntax.byte_directive;
            for (int k = 0; k < instruction.length; ++k)
                source << (k == 0 ? " " : ",") << int{bytes[k]};
            source << " ; " << gas_text(instruction) << "\n";
        } else {
            source << "\t" << std::string_view(text, static_cast<std::size_t>(length)) << "\n";
        }
        expected.append(reinterpret_cast<const char*>(bytes.data()), instruction.length);
    }
    return expected;
}

// Every ED encoding that the CPU runs in the documented set, as write_patterns writes them,
// into base.s.
inline std::string write_extended_page(const std::string& base, const char* head, Cpu cpu,
                                       const Syntax& syntax) {
    std::vector<std::array<std::uint8_t, 4>> patterns;
    for (int b1 = 0; b1 < 256; ++b1)
        patterns.push_back({0xED, static_cast<std::uint8_t>(b1), 0x12, 0x34});
    return write_patterns(base + ".s", head, cpu, InstructionSet::documented, syntax, patterns);
}

// Every unprefixed encoding that the CPU runs, as write_patterns writes them, into path.
inline std::string write_unprefixed_page(const std::string& path, const char* head, Cpu cpu,
                                         const Syntax& syntax) {
    std::vector<std::array<std::uint8_t, 4>> patterns;
    for (int op = 0; op < 256; ++op)
        patterns.push_back({static_cast<std::uint8_t>(op), 0x12, 0x34, 0x56});
    return write_patterns(path, head, cpu, InstructionSet::documented, syntax, patterns);
}

// The flow that objdump's text of an instruction says.
inline Flow flow_of_text(const std::string& text) {
    const std::string word = text.substr(0, text.find(' '));
    if (word == "jp" || word == "jr" || word == "djnz") return Flow::jump;
    if (word == "call") return Flow::call;
    if (word == "ret" || word == "reti" || word == "retn") return Flow::return_;
    if (word == "rst") return Flow::restart;
    return Flow::none;
}

// The binary that command made as base.bin.
inline std::string assembled(const std::string& base) {
    std::ifstream file(base + ".bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

#if defined(KIRO_Z80_AS) && defined(KIRO_SDASZ80)
// Every ED encoding that the CPU runs, in each assembler's spelling, assembled back to its
// bytes: binutils' as with -march=march, and sdasz80 after its CPU directive.
inline void extended_page_through_gas_and_sdas(Cpu cpu, const std::string& march,
                                               const std::string& directive) {
    const std::string base = ::testing::TempDir() + march + "_round_trip";
    const std::string as = KIRO_Z80_AS, objcopy = KIRO_Z80_OBJCOPY, sdas = KIRO_SDASZ80,
                      sdld = KIRO_SDLDZ80, makebin = KIRO_MAKEBIN;
    const std::string sdas_head = "\t" + directive + "\n\t.area CODE (ABS)\n\t.org 0\n";
    const struct {
        SyntaxName syntax;
        const char* head;
        bool found;
        std::string command;
    } assemblers[] = {
        {SyntaxName::gas, "", !as.empty() && !objcopy.empty(),
         as + " -march=" + march + " -o " + base + ".o " + base + ".s && " + objcopy +
             " -O binary " + base + ".o " + base + ".bin"},
        {SyntaxName::sdas, sdas_head.c_str(), !sdas.empty() && !sdld.empty() && !makebin.empty(),
         sdas + " -o " + base + ".rel " + base + ".s && " + sdld + " -i " + base + ".ihx " + base +
             ".rel && " + makebin + " " + base + ".ihx " + base + ".bin"},
    };
    for (const auto& assembler : assemblers) {
        SCOPED_TRACE(static_cast<int>(assembler.syntax));
        if (!assembler.found) continue;
        const std::string expected =
            write_extended_page(base, assembler.head, cpu, syntax_profile(assembler.syntax));
        ASSERT_EQ(std::system((assembler.command + " > /dev/null").c_str()), 0);
        // makebin fills out an image past the code.
        const std::string assembled = cpu_checks::assembled(base);
        ASSERT_GE(assembled.size(), expected.size());
        EXPECT_TRUE(assembled.compare(0, expected.size(), expected) == 0);
    }
}
#endif

#ifdef KIRO_Z80_OBJDUMP
// Every pattern decoded for the CPU in the undocumented set beside objdump -m machine: the same
// length everywhere and the same flow where both read an instruction; then check_text(pattern,
// instruction, objdump's text) for the part of the text that each CPU holds to objdump's.
template <typename CheckText>
void against_objdump(Cpu cpu, const std::string& machine, CheckText check_text) {
    const auto patterns = every_pattern();
    const auto objdump = objdump_patterns(KIRO_Z80_OBJDUMP, machine, patterns);
    ASSERT_FALSE(objdump.empty());
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const auto& pattern = patterns[k];
        const Instruction instruction =
            decode(pattern, static_cast<std::uint16_t>(8 * k), InstructionSet::undocumented, cpu);
        const auto& [length, text] = objdump.at(8 * k);
        SCOPED_TRACE(text + " at " + std::to_string(8 * k));
        EXPECT_EQ(instruction.length, length);
        if (instruction.mnemonic != Mnemonic::unknown && text.rfind("defb", 0) != 0) {
            EXPECT_EQ(instruction.flow, flow_of_text(text));
        }
        check_text(pattern, instruction, text);
    }
}
#endif

}  // namespace kiro::cpu_checks
