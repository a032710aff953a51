// SPDX-License-Identifier: MIT
// kiro-disasm run from outside: bad command lines and inputs with their exact message and
// status, exact output for a small input, and an output file that is never half-written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "kiro/version.h"
#include "support/run_program.h"

namespace {

using kiro_test::read_file;
using kiro_test::temporary_file;

kiro_test::RunResult disasm(std::vector<std::string> arguments, std::string input = {}) {
    kiro_test::KiroRun run;
    run.binary = KIRO_DISASM_BINARY;
    run.arguments = std::move(arguments);
    run.input = std::move(input);
    return kiro_test::spawn_kiro(run);
}

const std::string see_help = " (see kiro-disasm --help)\n";

TEST(DisasmCommandLine, BadCommandLinesAndInputs) {
    const std::string hex = temporary_file("good.hex", ":023000003E018F\n:00000001FF\n");
    const std::string bad_sum = temporary_file("bad-sum.hex", ":023000003E018F\n:023000003E0190\n");
    const std::string overlap =
        temporary_file("overlap.hex", ":023000003E018F\n:013001000AC4\n:00000001FF\n");
    const std::string past = temporary_file("past.hex", ":02FFFF003E01C1\n");
    const std::string empty = temporary_file("empty.bin", "");
    const std::string blocks = temporary_file("bad.blocks", "# kinds\ncod 0 1\n");
    const std::string order = temporary_file("order.blocks", "bytes $10 $0F\n");
    const std::string symbols = temporary_file("bad.sym", "start EQU 0x1234\nfinish EQU xyz\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string error;
    } cases[] = {
        {{}, 2, "kiro-disasm: no input file" + see_help},
        {{"--bogus", hex}, 2, "kiro-disasm: unrecognized option '--bogus'" + see_help},
        {{"-x", hex}, 2, "kiro-disasm: invalid option '-x'" + see_help},
        {{"--s", "gas", hex}, 2, "kiro-disasm: ambiguous option '--s'" + see_help},
        {{hex, "--entry"}, 2, "kiro-disasm: option '--entry' needs a value" + see_help},
        {{"-e", "zz", hex}, 2, "kiro-disasm: bad address 'zz' for --entry" + see_help},
        {{"--origin=0x10000", hex},
         2,
         "kiro-disasm: bad address '0x10000' for --origin" + see_help},
        {{"-s", "masm", hex},
         2,
         "kiro-disasm: unknown syntax 'masm' (pasmo, z80asm, sdas or gas)" + see_help},
        {{"-sclassic", hex},
         2,
         "kiro-disasm: unknown syntax 'classic' (pasmo, z80asm, sdas or gas)" + see_help},
        {{"-f", "elf", hex},
         2,
         "kiro-disasm: unknown format 'elf' (auto, binary or ihex)" + see_help},
        {{hex, "other"}, 2, "kiro-disasm: one input file only, not also 'other'" + see_help},
        {{"--json=yes", hex}, 2, "kiro-disasm: option '--json' takes no value" + see_help},
        {{"/no/such.hex"}, 1, "kiro-disasm: /no/such.hex: No such file or directory\n"},
        {{"/"}, 1, "kiro-disasm: /: Is a directory\n"},
        {{bad_sum}, 1, "kiro-disasm: " + bad_sum + ":2: checksum does not match\n"},
        {{overlap},
         1,
         "kiro-disasm: " + overlap + ":2: overlaps an earlier record with other bytes\n"},
        {{past}, 1, "kiro-disasm: " + past + ":1: address past FFFF\n"},
        {{"-f", "binary", "-g", "0xFFFF", hex}, 1, "kiro-disasm: " + hex + ": image past FFFF\n"},
        {{empty}, 1, "kiro-disasm: " + empty + ": holds no bytes\n"},
        {{"-", "-f", "ihex"}, 1, "kiro-disasm: standard input: holds no bytes\n"},
        {{"-e", "0x3002", hex}, 1, "kiro-disasm: entry point 3002 lies outside the image\n"},
        {{"-b", blocks, hex}, 1, "kiro-disasm: " + blocks + ":2: unknown block kind 'cod'\n"},
        {{"-b", order, hex}, 1, "kiro-disasm: " + order + ":1: end address before start address\n"},
        {{"-b", "/no/such.blocks", hex},
         1,
         "kiro-disasm: /no/such.blocks: No such file or directory\n"},
        {{"-S", symbols, hex}, 1, "kiro-disasm: " + symbols + ":2: bad address 'xyz' for finish\n"},
        {{"-o", "/no/such/out.asm", hex},
         1,
         "kiro-disasm: /no/such/out.asm: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const kiro_test::RunResult result = disasm(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(result.out, "");
    }
}

TEST(DisasmCommandLine, HelpAndVersionOnStandardOutput) {
    const kiro_test::RunResult help = disasm({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: kiro-disasm [OPTION]... FILE\n")) << help.out;
    const kiro_test::RunResult version = disasm({"--vers"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kiro-disasm " KIRO_VERSION_STRING "\n");
}

// A statement and its comment at column 40 (the tab counting 8).
std::string commented(const std::string& text, const std::string& comment) {
    return "\t" + text + std::string(text.size() < 32 ? 32 - text.size() : 1, ' ') + "; " +
           comment + "\n";
}

// Exact output: data after JR, text, a jump into its own instruction, an undocumented
// instruction as data in one profile and as code in the other, and the comments.
TEST(DisasmCommandLine, ExactSourceFromStandardInput) {
    const std::string bytes("\x18\x05Hi!!!\xDD\x6F\xC3\x0A\x80\x76", 13);
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"-g", "$8000", "-e", "0x8000", "-"},
         "; kiro-disasm: standard input\n\tORG 8000h\n\tJR L8007\n\tDEFM \"Hi!!!\"\nL8007:\n" +
             commented("DEFB 0DDh,6Fh", "LD IXL,A") + "L8009:\n\tJP L8009+1\n\tDEFB 76h\n"},
        {{"-g", "32768", "-", "-s", "z80asm", "-at", "--timing"},
         "; kiro-disasm: standard input\n\torg $8000\n" +
             commented("jr L8007", "8000 18 05  .. 12") + commented("ld c,b", "8002 48  H 4") +
             commented("ld l,c", "8003 69  i 4") +
             commented("ld hl,$2121", "8004 21 21 21  !!! 10") + "L8007:\n" +
             commented("defb $dd,$6f", "8007 DD 6F  .o ld ixl,a") + "L8009:\n" +
             commented("jp L8009+1", "8009 C3 0A 80  ... 10") + commented("halt", "800C 76  v 4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const kiro_test::RunResult result = disasm(c.arguments, bytes);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// Code that runs into the end of the bytes: the instruction it began is named beside them,
// also after a conditional jump, which goes on; after a RET the same bytes are plain data.
TEST(DisasmCommandLine, AnInstructionCutShortByTheEndIsDataThatNamesIt) {
    const std::string head = "; kiro-disasm: standard input\n\tORG 0000h\n";
    const std::string cut_call =
        commented("DEFB 0CDh,08h", "CALL, cut short by the end of the bytes");
    const struct {
        std::vector<std::string> arguments;
        std::string bytes;
        std::string out;
    } cases[] = {
        {{"-"}, "\x3E\x01\xCD\x08", head + "\tLD A,01h\n" + cut_call},
        {{"-e", "0", "-"}, "\x20\xFE\xCD\x08", head + "L0000:\n\tJR NZ,L0000\n" + cut_call},
        {{"-e", "0", "-"}, "\xC9\xCD", head + "\tRET\n\tDEFB 0CDh\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const kiro_test::RunResult result = disasm(c.arguments, c.bytes);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

// No assembler reaches a JR or DJNZ target past either end of memory: such a branch is data
// that names it, and one that ends at 0000h or FFFFh is code.
TEST(DisasmCommandLine, ARelativeBranchPastEitherEndIsData) {
    const std::string head = "; kiro-disasm: standard input\n";
    const struct {
        std::vector<std::string> arguments;
        std::string bytes;
        std::string out;
    } cases[] = {
        {{"-e", "0", "-"},
         "\x10\xFC\x18\xFE",
         head + "\tORG 0000h\n" + commented("DEFB 10h,0FCh", "DJNZ 0FFFEh") +
             "L0002:\n\tJR L0002\n"},
        {{"-g", "0xFF80", "-e", "0xFF80", "-"},
         "\x10\x7D\x18\x7D",
         head + "\tORG 0FF80h\n\tDJNZ 0FFFFh\n" + commented("DEFB 18h,7Dh", "JR 0001h")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const kiro_test::RunResult result = disasm(c.arguments, c.bytes);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(DisasmCommandLine, JsonObjectsCarryEveryField) {
    const kiro_test::RunResult result =
        disasm({"--json", "-e", "0", "-"}, std::string("\x20\xFE\xC9\x41\x42\x43\x44", 7));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "{\"kind\":\"code\",\"address\":0,\"bytes\":\"20FE\",\"label\":\"L0000\","
              "\"text\":\"JR NZ,L0000\",\"length\":2,\"documented\":true,\"flow\":\"jump\","
              "\"conditional\":true,\"target\":0,\"t_states\":7,\"t_states_taken\":12}\n"
              "{\"kind\":\"code\",\"address\":2,\"bytes\":\"C9\",\"label\":null,"
              "\"text\":\"RET\",\"length\":1,\"documented\":true,\"flow\":\"return\","
              "\"conditional\":false,\"target\":null,\"t_states\":10,\"t_states_taken\":10}\n"
              "{\"kind\":\"data\",\"address\":3,\"bytes\":\"41424344\",\"label\":null,"
              "\"text\":\"DEFM \\\"ABCD\\\"\"}\n");
}

TEST(DisasmCommandLine, OutputFileIsReplacedWholeOrLeftAlone) {
    const std::string hex = temporary_file("in.hex", ":0100000076.89\n");  // bad: '.'
    const std::string target = temporary_file("out.asm", "earlier contents\n");
    const kiro_test::RunResult failed = disasm({"-o", target, hex});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(read_file(target), "earlier contents\n");

    const std::string binary = temporary_file("in.bin", "\x76");
    const kiro_test::RunResult done =
        disasm({"-o", target, "--write-symbols", target + ".sym", "-e", "0", binary});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.out, "");
    EXPECT_EQ(read_file(target), "; kiro-disasm: " + binary + "\n\tORG 0000h\n\tHALT\n");
    EXPECT_EQ(read_file(target + ".sym"), "");

    // Not a regular file: written directly, never replaced.
    const kiro_test::RunResult to_null = disasm({"-o", "/dev/null", binary});
    EXPECT_EQ(to_null.status, 0) << to_null.err;
    struct stat status;
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST(DisasmCommandLine, SymbolsInAndOut) {
    const std::string binary =
        temporary_file("sym.bin", std::string("\xCD\x05\x00\x76\x00\xC9", 6));
    const std::string symbols = temporary_file("in.sym",
                                               "routine EQU 0005H\n"            // pasmo
                                               "bdos:\tequ $0100\n"             // z80asm
                                               "DEF _main 0x0000\n"             // sdcc .noi
                                               "     00000004  _pad  module\n"  // sdcc .map
                                               "DEF .__.ABS. 0x0\nDEF l__CODE 0x0003\n");
    const std::string written = temporary_file("out.sym", "");
    const kiro_test::RunResult result =
        disasm({"-e", "0", "-S", symbols, "--write-symbols", written, binary});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "; kiro-disasm: " + binary +
                  "\nbdos: EQU 0100h\n\tORG 0000h\n_main:\n\tCALL routine\n\tHALT\n_pad:\n"
                  "\tNOP\nroutine:\n\tRET\n");
    EXPECT_EQ(read_file(written),
              "_main\tEQU 00000H\n_pad\tEQU 00004H\nroutine\tEQU 00005H\nbdos\tEQU 00100H\n");
}

}  // namespace
