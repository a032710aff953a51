// SPDX-License-Identifier: MIT
// The 8080 and the 8085: their page by hand with the makers' counts, in Intel's mnemonics and in
// Zilog's; every encoding assembled back by asm80 (Intel) and pasmo (Zilog); and every opcode
// they share with the Z80 against objdump -m z80-strict. objdump has no 8080 mode: its strict
// Z80 is the independent reading of the instructions the 8080 has.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decoder/cpu_checks.h"
#include "kiro/format.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

// Checks decoding for the 8080 and 8085 and the spelling of the result in Intel's and Zilog's
// mnemonics. A hand-written table fixes texts, lengths and cycle counts, and smaller tests cover
// RIM and SIM, refused spellings, labels and the C functions. Where the external tools are
// configured, the page is also assembled back to bytes and compared with a Z80 disassembler. Most
// checks follow one path: decode bytes for a CPU, then format the instruction with a profile,
// where a dash stands for a refused spelling.
std::string spelled(const Instruction& instruction, SyntaxName syntax) {
    char text[32];
    const int length = format(instruction, syntax_profile(syntax), text);
    return length < 0 ? "-" : std::string(text, static_cast<std::size_t>(length));
}

TEST(Intel, ThePageByHandWithTheMakersCounts) {
    // One row serves both CPUs: text and length are shared and only the counts differ. Bytes
    // beyond the stated length are allowed, and the rows for the Z80's own opcodes use them to
    // show that a prefix or operand is not consumed.
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* intel;
        const char* pasmo;
        int length;
        int i8080[2];  // t_states_taken, t_states
        // The order is again taken, then not taken. JP P,nn costs {10, 10} on the 8080 but {10, 7}
        // on the 8085, which is why the two CPUs need separate columns.
        int i8085[2];
    } cases[] = {
        {{0x78}, "MOV A,B", "LD A,B", 1, {5, 5}, {4, 4}},
        {{0x7E}, "MOV A,M", "LD A,(HL)", 1, {7, 7}, {7, 7}},
        {{0x36, 0xFF}, "MVI M,0FFH", "LD (HL),0FFh", 2, {10, 10}, {10, 10}},
        {{0x21, 0x34, 0x12}, "LXI H,1234H", "LD HL,1234h", 3, {10, 10}, {10, 10}},
        {{0x3A, 0x00, 0xA0}, "LDA 0A000H", "LD A,(0A000h)", 3, {13, 13}, {13, 13}},
        {{0x22, 0x00, 0x80}, "SHLD 8000H", "LD (8000h),HL", 3, {16, 16}, {16, 16}},
        {{0x1A}, "LDAX D", "LD A,(DE)", 1, {7, 7}, {7, 7}},
        {{0x02}, "STAX B", "LD (BC),A", 1, {7, 7}, {7, 7}},
        {{0x9E}, "SBB M", "SBC A,(HL)", 1, {7, 7}, {7, 7}},
        {{0xA8}, "XRA B", "XOR B", 1, {4, 4}, {4, 4}},
        {{0xD6, 0x01}, "SUI 01H", "SUB 01h", 2, {7, 7}, {7, 7}},
        {{0xCE, 0x01}, "ACI 01H", "ADC A,01h", 2, {7, 7}, {7, 7}},
        {{0x34}, "INR M", "INC (HL)", 1, {10, 10}, {10, 10}},
        {{0x0B}, "DCX B", "DEC BC", 1, {5, 5}, {6, 6}},
        {{0x39}, "DAD SP", "ADD HL,SP", 1, {10, 10}, {10, 10}},
        {{0xC3, 0x00, 0x01}, "JMP 0100H", "JP 0100h", 3, {10, 10}, {10, 10}},
        {{0xF2, 0x00, 0x01}, "JP 0100H", "JP P,0100h", 3, {10, 10}, {10, 7}},
        {{0xCD, 0x00, 0x01}, "CALL 0100H", "CALL 0100h", 3, {17, 17}, {18, 18}},
        {{0xEC, 0x00, 0x01}, "CPE 0100H", "CALL PE,0100h", 3, {17, 11}, {18, 9}},
        {{0xC9}, "RET", "RET", 1, {10, 10}, {10, 10}},
        {{0xD8}, "RC", "RET C", 1, {11, 5}, {12, 6}},
        {{0xFF}, "RST 7", "RST 38h", 1, {11, 11}, {12, 12}},
        {{0xE9}, "PCHL", "JP (HL)", 1, {5, 5}, {6, 6}},
        {{0xF9}, "SPHL", "LD SP,HL", 1, {5, 5}, {6, 6}},
        {{0xEB}, "XCHG", "EX DE,HL", 1, {4, 4}, {4, 4}},
        {{0xE3}, "XTHL", "EX (SP),HL", 1, {18, 18}, {16, 16}},
        {{0xF5}, "PUSH PSW", "PUSH AF", 1, {11, 11}, {12, 12}},
        {{0xC1}, "POP B", "POP BC", 1, {10, 10}, {10, 10}},
        {{0xDB, 0x10}, "IN 10H", "IN A,(10h)", 2, {10, 10}, {10, 10}},
        {{0xD3, 0xFE}, "OUT 0FEH", "OUT (0FEh),A", 2, {10, 10}, {10, 10}},
        {{0x76}, "HLT", "HALT", 1, {7, 7}, {5, 5}},
        {{0x17}, "RAL", "RLA", 1, {4, 4}, {4, 4}},
        {{0x2F}, "CMA", "CPL", 1, {4, 4}, {4, 4}},
        {{0x3F}, "CMC", "CCF", 1, {4, 4}, {4, 4}},
        // The Z80's own: one byte each, unknown in both sets, no count.
        {{0x08}, "-", "-", 1, {0, 0}, {0, 0}},
        {{0x10, 0x05}, "-", "-", 1, {0, 0}, {0, 0}},
        {{0x38, 0x05}, "-", "-", 1, {0, 0}, {0, 0}},
        {{0xD9}, "-", "-", 1, {0, 0}, {0, 0}},
        {{0xCB, 0x37}, "-", "-", 1, {0, 0}, {0, 0}},
        {{0xDD, 0x7E, 0x05}, "-", "-", 1, {0, 0}, {0, 0}},
        {{0xED, 0xB0}, "-", "-", 1, {0, 0}, {0, 0}},
        {{0xFD, 0x21, 0, 0}, "-", "-", 1, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        for (const Cpu cpu : {Cpu::i8080, Cpu::i8085}) {
            const int* counts = cpu == Cpu::i8080 ? c.i8080 : c.i8085;
            // Both sets must agree on every row, since the opcodes unknown here stay unknown in
            // the undocumented set as well.
            for (const InstructionSet set :
                 {InstructionSet::documented, InstructionSet::undocumented}) {
                const Instruction instruction = decode(c.bytes, 0x100, set, cpu);
                SCOPED_TRACE(std::string(c.intel) + " on the " +
                             (cpu == Cpu::i8080 ? "8080" : "8085"));
                EXPECT_EQ(spelled(instruction, SyntaxName::intel), c.intel);
                EXPECT_EQ(spelled(instruction, SyntaxName::pasmo), c.pasmo);
                EXPECT_EQ(instruction.length, c.length);
                EXPECT_EQ(instruction.t_states_taken, counts[0]);
                EXPECT_EQ(instruction.t_states, counts[1]);
                // Decodes again with the last byte cut off. If the instruction needed all its
                // bytes, it is now incomplete and the length is 0: LXI H with two of its three
                // bytes. If the row had bytes to spare, such as 10 05, the first byte still
                // decodes to length 1.
                EXPECT_EQ(decode({c.bytes.data(), c.bytes.size() - 1}, 0, set, cpu).length,
                          c.length == static_cast<int>(c.bytes.size()) ? 0 : c.length);
            }
        }
    }
}

TEST(Intel, RimAndSimAreThe8085sOnly) {
    // The 05 after 20 is there for the Z80, which reads the pair as a relative jump. The 8085 must
    // stop after the first byte.
    const std::uint8_t rim[] = {0x20, 0x05}, sim[] = {0x30};
    const Instruction read = decode(rim, 0, InstructionSet::documented, Cpu::i8085);
    EXPECT_EQ(read.mnemonic, Mnemonic::rim);
    EXPECT_EQ(read.length, 1);
    EXPECT_EQ(read.t_states, 4);
    EXPECT_EQ(read.text.view(), " RIM");
    // RIM is documented on the 8085 and yet carries a form. That form lets the Zilog profiles
    // below refuse it while the Intel profile spells it.
    EXPECT_EQ(read.forms, Form::intel_only);
    EXPECT_EQ(spelled(read, SyntaxName::intel), "RIM");
    for (const SyntaxName zilog :
         {SyntaxName::pasmo, SyntaxName::z80asm, SyntaxName::sdas, SyntaxName::gas}) {
        EXPECT_EQ(spelled(read, zilog), "-");  // no Z80 assembler spells it
    }
    EXPECT_EQ(spelled(decode(sim, 0, InstructionSet::documented, Cpu::i8085), SyntaxName::intel),
              "SIM");
    // Even the undocumented set does not give the 8080 this opcode, so the result depends on the
    // CPU and not on the set.
    EXPECT_EQ(decode(rim, 0, InstructionSet::undocumented, Cpu::i8080).mnemonic, Mnemonic::unknown);
    EXPECT_EQ(decode(rim, 0, InstructionSet::documented, Cpu::z80).mnemonic, Mnemonic::jr);
}

// Intel's mnemonics spell the 8080's instructions only: a Z80 instruction that the 8080 lacks
// has none, whichever CPU decoded it.
TEST(Intel, NoSpellingForTheZ80sOwn) {
    const std::vector<std::vector<std::uint8_t>> z80_only = {
        {0x10, 0x05},       {0x18, 0xFE},       {0x08},       {0xD9},
        {0xED, 0x57},       {0xED, 0x4B, 0, 0}, {0xCB, 0x07}, {0xDD, 0x21, 0x34, 0x12},
        {0xDD, 0x7E, 0x05}, {0xFD, 0xE9},       {0xED, 0x78}, {0xED, 0xB0},
        {0xDD, 0x44},       {0xED, 0x6B, 0, 0},
    };
    for (const auto& bytes : z80_only) {
        // The undocumented set is used so that entries like DD 44 decode to a real Z80
        // instruction. The dash then comes from the formatter and not from a failed decode.
        const Instruction instruction = decode(bytes, 0, InstructionSet::undocumented, Cpu::z80);
        EXPECT_EQ(spelled(instruction, SyntaxName::intel), "-") << instruction.text.view();
    }
    const std::uint8_t jump[] = {0xC3, 0x34, 0x12};
    // The refusal depends on the instruction and not on the CPU that decoded it: C3 means the same
    // on both, so Intel's spelling is given.
    EXPECT_EQ(spelled(decode(jump, 0, InstructionSet::documented, Cpu::z80), SyntaxName::intel),
              "JMP 1234H");
    const Syntax& intel = syntax_profile(SyntaxName::intel);
    EXPECT_TRUE(spells(intel, Cpu::i8080) && spells(intel, Cpu::i8085));
    // This query is about a syntax and a CPU as a whole, so it says no for the Z80 family although
    // format spells the shared instructions, as with JMP above.
    EXPECT_FALSE(spells(intel, Cpu::z80) || spells(intel, Cpu::z180) || spells(intel, Cpu::z80n));
    for (const SyntaxName zilog :
         {SyntaxName::pasmo, SyntaxName::z80asm, SyntaxName::sdas, SyntaxName::gas}) {
        // The reverse does not hold: Zilog's syntaxes are accepted for the Intel CPUs, which the
        // page table relies on for its pasmo column.
        EXPECT_TRUE(spells(syntax_profile(zilog), Cpu::i8080));
        EXPECT_TRUE(spells(syntax_profile(zilog), Cpu::i8085));
    }
    EXPECT_EQ(syntax_named("intel"), SyntaxName::intel);
}

TEST(Intel, LabelsAndLowerCase) {
    const std::uint8_t call[] = {0xCC, 0x00, 0x80}, load[] = {0x2A, 0x10, 0x80};
    // The lookup has no captures and ignores its context pointer. It answers for any address, so
    // each address operand formatted with these labels becomes a name.
    const Labels labels{[](const void*, std::uint16_t address) {
        // The second member is the distance from the label to the address. The load's operand 8010
        // gives table with offset 0x10, which is written in decimal as +16.
        return address == 0x8000 ? Label{"start", 0} : Label{"table", 0x10};
    }};
    // A copy, so that switching it to lower case does not change the shared Intel profile used for
    // the other calls here.
    Syntax lower = syntax_profile(SyntaxName::intel);
    lower.letter_case = LetterCase::lower;
    char text[32];
    const Instruction calling = decode(call, 0, InstructionSet::documented, Cpu::i8080);
    int length = format(calling, syntax_profile(SyntaxName::intel), text, labels);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), "CZ start");
    length = format(decode(load, 0, InstructionSet::documented, Cpu::i8080), lower, text, labels);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), "lhld table+16");
    // "CZ start" has eight characters and cannot fit in five. The error is a distinct result, not
    // a shortened text.
    EXPECT_EQ(format(calling, syntax_profile(SyntaxName::intel), {text, 5}, labels),
              format_buffer_too_small);
}

TEST(Intel, TheCFace) {
    const std::uint8_t call[] = {0xC4, 0x34, 0x12};
    kiro_instruction out;
    kiro_details details;
    EXPECT_EQ(kiro_decode_for(call, 3, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_I8085, &out, &details), 3u);
    // The decoded text keeps its Zilog-style layout on an Intel CPU, and Intel's mnemonics come
    // only from the format call below.
    EXPECT_STREQ(out.text, " CALL  NZ,1234");
    // C4 is a conditional call, so the counts differ: 9 if not taken and 18 if taken on the 8085.
    // The 8080 below needs 11 for the untaken case, which shows that the CPU argument reaches the
    // timing.
    EXPECT_EQ(out.t_states, 9);
    EXPECT_EQ(out.t_states_taken, 18);
    EXPECT_EQ(kiro_decode_for(call, 3, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_I8080, &out, &details), 3u);
    EXPECT_EQ(out.t_states, 11);
    char text[32];
    // The result is the number of characters without the terminator: "CNZ 1234H" has nine. The
    // string comparison below needs that terminator to be written.
    EXPECT_EQ(kiro_format_for(call, 3, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_I8080, KIRO_SYNTAX_INTEL,
                              text, sizeof text),
              9);
    EXPECT_STREQ(text, "CNZ 1234H");
    const std::uint8_t djnz[] = {0x10, 0xFE};
    // The two calls on these bytes fail for different reasons. On the Z80 this is DJNZ, which
    // Intel's mnemonics cannot express, and on the 8080 the opcode 10 is unknown.
    EXPECT_EQ(kiro_format_for(djnz, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_Z80, KIRO_SYNTAX_INTEL,
                              text, sizeof text),
              -1);
    EXPECT_EQ(kiro_format_for(djnz, 2, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_I8080, KIRO_SYNTAX_INTEL,
                              text, sizeof text),
              -1);
    const std::uint8_t rim[] = {0x20};
    EXPECT_EQ(kiro_decode_for(rim, 1, 0, KIRO_SET_DOCUMENTED, KIRO_CPU_I8085, &out, &details), 1u);
    EXPECT_STREQ(kiro_mnemonic_name(details.mnemonic), "RIM");
    // The number just past KIRO_SYNTAX_INTEL names no syntax and must be rejected. The buffer and
    // bytes are good, so the syntax is the only cause of the -1.
    EXPECT_EQ(kiro_format(call, 3, 0, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_INTEL + 1, text, 32), -1);
}

#if defined(KIRO_ASM80) && defined(KIRO_PASMO)
// Every encoding of the 8080's and of the 8085's page, in Intel's mnemonics through asm80 and in
// Zilog's through pasmo (RIM and SIM as data there): one source and one run for each.
TEST(Intel, EveryEncodingAssemblesBackToItsBytes) {
    const std::string asm80 = KIRO_ASM80, pasmo = KIRO_PASMO;
    // An empty path means that the tool was not found at configuration. Without asm80 the whole
    // test is skipped, even if pasmo is there.
    if (asm80.empty()) GTEST_SKIP() << "no asm80 (npm install asm80@1.11.14)";
    const std::string base = ::testing::TempDir() + "intel_round_trip";
    for (const Cpu cpu : {Cpu::i8080, Cpu::i8085}) {
        for (const SyntaxName syntax : {SyntaxName::intel, SyntaxName::pasmo}) {
            const bool intel = syntax == SyntaxName::intel;
            SCOPED_TRACE(std::string(intel ? "asm80" : "pasmo") + " for the " +
                         (cpu == Cpu::i8080 ? "8080" : "8085"));
            // Without pasmo only the Zilog half is left out, and the Intel half still runs for
            // both CPUs.
            if (!intel && pasmo.empty()) continue;
            // The helper writes the assembler source and returns the bytes it should assemble to,
            // so source and expectation come from the same pass over the page.
            const std::string expected = cpu_checks::write_unprefixed_page(
                base + ".asm", "\tORG 0\n", cpu, syntax_profile(syntax));
            const std::string command =
                intel ? asm80 + " -m I8080 -t bin -n -o intel_round_trip.bin " + base + ".asm"
                      : pasmo + " " + base + ".asm " + base + ".bin";
            // The four runs share one base name. Removing the binary first keeps a run that
            // produces nothing from being compared with the output of the one before.
            std::remove((base + ".bin").c_str());
            ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
            const std::string assembled = cpu_checks::assembled(base);
            // The size is checked first because the comparison below looks only at the leading
            // bytes, and asm80 may pad its binary far beyond the page.
            ASSERT_GE(assembled.size(), expected.size());  // asm80's binary is all 64K
            EXPECT_TRUE(assembled.compare(0, expected.size(), expected) == 0);
        }
    }
}
#endif

#ifdef KIRO_Z80_OBJDUMP
// Every opcode of the 8080 that a Z80 runs the same: objdump -m z80-strict gives it the same
// length, text and flow; every other opcode is one byte here.
TEST(Intel, EveryOpcodeAsObjdumpReadsTheZ80s) {
    if (std::string(KIRO_Z80_OBJDUMP).empty()) GTEST_SKIP() << "no z80-unknown-coff-objdump";
    std::vector<std::array<std::uint8_t, 4>> patterns;
    // Each opcode gets the operand bytes 34 12, enough for the longest 8080 instruction. The
    // fourth byte is left to zero-initialization.
    for (int op = 0; op < 256; ++op)
        patterns.push_back({static_cast<std::uint8_t>(op), 0x34, 0x12});
    const auto objdump = cpu_checks::objdump_patterns(KIRO_Z80_OBJDUMP, "z80-strict", patterns);
    ASSERT_FALSE(objdump.empty());
    int shared = 0;
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        // Patterns lie eight bytes apart in the listing, so opcode C3, the 195th from zero, is at
        // 1560. Decoding at the same address keeps the two readings comparable, and the highest
        // address, 2040, fits in 16 bits.
        const auto address = static_cast<std::uint16_t>(8 * k);
        const Instruction instruction =
            decode(patterns[k], address, InstructionSet::documented, Cpu::i8080);
        // The at call throws if the listing has no instruction at that address, so a gap there
        // cannot pass unnoticed.
        const auto& [length, text] = objdump.at(8 * k);
        SCOPED_TRACE(text + " at " + std::to_string(8 * k));
        // Opcodes that the 8080 lacks can mean something else or be longer on the Z80. Only their
        // length of one byte is checked, and the objdump text is not compared.
        if (instruction.mnemonic == Mnemonic::unknown) {
            EXPECT_EQ(instruction.length, 1);
            continue;
        }
        ++shared;
        EXPECT_EQ(instruction.length, length);
        EXPECT_EQ(cpu_checks::gas_text(instruction), text);
        // A mnemonic without operands contains no space. find then returns npos, and substr gives
        // the whole text, as for a plain "ret".
        const std::string word = text.substr(0, text.find(' '));
        // The expected flow comes from objdump's word alone. JR and DJNZ need no case, because
        // their opcodes are not jumps on the 8080 and never get this far.
        const Flow flow = word == "jp"     ? Flow::jump
                          : word == "call" ? Flow::call
                          : word == "ret"  ? Flow::return_
                          : word == "rst"  ? Flow::restart
                                           : Flow::none;
        EXPECT_EQ(instruction.flow, flow);
        // JP cc,nn and CALL cc,nn have two operands, RET cc one.
        const bool has_operands = text.find(' ') != std::string::npos;
        // "ret nz" is conditional because it has an operand at all, but "jp (hl)" has one and is
        // not. Jumps and calls are therefore told apart by the comma, as in "jp nz,".
        const bool conditional = word == "ret" ? has_operands
                                 : flow == Flow::jump || flow == Flow::call
                                     ? text.find(',') != std::string::npos
                                     : false;
        EXPECT_EQ(instruction.conditional, conditional);
    }
    // Without this count, a decoder that called everything unknown would pass the loop. It
    // requires 244 opcodes to have gone through the full comparison.
    EXPECT_EQ(shared, 256 - 12);  // 7 at 08 to 38, EXX, four prefixes
}
#endif

}  // namespace
}  // namespace kiro
