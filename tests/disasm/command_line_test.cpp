// SPDX-License-Identifier: MIT
// kiro-disasm run from outside: bad command lines and inputs with their exact message and
// status, exact output for a small input, and an output file that is never half-written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "disasm/run_disasm.h"
#include "kiro/version.h"
#include "support/run_program.h"

namespace {

using kiro_test::read_file;
using kiro_test::temporary_file;

using kiro_test::disasm;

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
    const std::string top = temporary_file("top.hex", ":02000004FFFFFC\n:01FFFF003EC3\n");
    const std::string far_start =
        temporary_file("far-start.hex", ":023000003E018F\n:0400000500004000B7\n");
    const std::string far_entry = temporary_file("far.blocks", "code $3000 $3001\n\nentry $3005\n");
    const auto block_file = [](const char* name, const char* line) {
        return temporary_file(name, std::string("# tracing\n") + line + "\n");
    };
    const std::string inline_kind = block_file("kind.blocks", "inline 0x10 text");
    const std::string inline_count = block_file("count.blocks", "inline 0x10 256");
    const std::string inline_short = block_file("short.blocks", "inline 0x10");
    const std::string no_return = block_file("noreturn.blocks", "noreturn");
    const std::string no_return_two = block_file("two.blocks", "noreturn 1 2");
    const std::string pointers = block_file("pointers.blocks", "pointers 5 4");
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
        {{"-e", "0x000000000010000", hex},
         2,
         "kiro-disasm: bad address '0x000000000010000' for --entry" + see_help},
        {{"--origin=0x10000", hex},
         2,
         "kiro-disasm: bad address '0x10000' for --origin" + see_help},
        {{"-s", "masm", hex},
         2,
         "kiro-disasm: unknown syntax 'masm' (pasmo, z80asm, sdas, gas or intel)" + see_help},
        {{"-sclassic", hex},
         2,
         "kiro-disasm: unknown syntax 'classic' (pasmo, z80asm, sdas, gas or intel)" + see_help},
        {{"-f", "elf", hex},
         2,
         "kiro-disasm: unknown format 'elf' (auto, binary, ihex, com, msxrom, sna, z80 or tap)" +
             see_help},
        {{"--cpu=z8000", hex},
         2,
         "kiro-disasm: unknown CPU 'z8000' (z80, z180, z80n, r800, 8080 or 8085)" + see_help},
        {{"--cpu=r800", "-s", "z80asm", hex},
         2,
         "kiro-disasm: syntax 'z80asm' cannot spell the r800 (gas can)" + see_help},
        {{"--cpu=z180", hex},
         2,
         "kiro-disasm: syntax 'pasmo' cannot spell the z180 (sdas or gas can)" + see_help},
        {{"--cpu=z80n", "-s", "z80asm", hex},
         2,
         "kiro-disasm: syntax 'z80asm' cannot spell the z80n (sdas or gas can)" + see_help},
        {{hex, "--cpu=z180", "-s", "z80asm"},
         2,
         "kiro-disasm: syntax 'z80asm' cannot spell the z180 (sdas or gas can)" + see_help},
        {{"-s", "intel", hex},
         2,
         "kiro-disasm: syntax 'intel' cannot spell the z80 (pasmo or z80asm or sdas or gas can)" +
             see_help},
        {{"--cpu=z80n", "--syntax=intel", hex},
         2,
         "kiro-disasm: syntax 'intel' cannot spell the z80n (sdas or gas can)" + see_help},
        {{hex, "other"}, 2, "kiro-disasm: one input file only, not also 'other'" + see_help},
        {{"--json=yes", hex}, 2, "kiro-disasm: option '--json' takes no value" + see_help},
        {{"--vectors=yes", hex}, 2, "kiro-disasm: option '--vectors' takes no value" + see_help},
        {{"--noreturn=zz", hex}, 2, "kiro-disasm: bad address 'zz' for --noreturn" + see_help},
        {{"--ve", hex}, 2, "kiro-disasm: ambiguous option '--ve'" + see_help},
        {{"--inline=0x10", hex},
         2,
         "kiro-disasm: bad inline data '0x10' for --inline (ADDR:EXTENT, a count 1-255, string or "
         "bit7)" +
             see_help},
        {{"--inline", "0x10:0", hex},
         2,
         "kiro-disasm: bad inline data '0x10:0' for --inline (ADDR:EXTENT, a count 1-255, string "
         "or bit7)" +
             see_help},
        {{"--inline=0x10000:string", hex},
         2,
         "kiro-disasm: bad inline data '0x10000:string' for --inline (ADDR:EXTENT, a count 1-255, "
         "string or bit7)" +
             see_help},
        {{"/no/such.hex"}, 1, "kiro-disasm: /no/such.hex: No such file or directory\n"},
        {{"/"}, 1, "kiro-disasm: /: Is a directory\n"},
        {{bad_sum}, 1, "kiro-disasm: " + bad_sum + ":2: checksum does not match\n"},
        {{overlap},
         1,
         "kiro-disasm: " + overlap + ":2: overlaps an earlier record with other bytes\n"},
        {{past}, 1, "kiro-disasm: " + past + ":1: address past FFFF\n"},
        {{top}, 1, "kiro-disasm: " + top + ":2: address past FFFF\n"},
        {{"-f", "binary", "-g", "0xFFFF", hex}, 1, "kiro-disasm: " + hex + ": image past FFFF\n"},
        {{empty}, 1, "kiro-disasm: " + empty + ": holds no bytes\n"},
        {{"-", "-f", "ihex"}, 1, "kiro-disasm: standard input: holds no bytes\n"},
        {{"-e", "0x3002", hex}, 1, "kiro-disasm: entry point 3002 lies outside the image\n"},
        {{"-e", "00000003002h", hex}, 1, "kiro-disasm: entry point 3002 lies outside the image\n"},
        {{far_start},
         1,
         "kiro-disasm: " + far_start + ": entry point 4000 lies outside the image\n"},
        {{"-b", far_entry, hex},
         1,
         "kiro-disasm: " + far_entry + ":3: entry point 3005 lies outside the image\n"},
        {{"-b", blocks, hex}, 1, "kiro-disasm: " + blocks + ":2: unknown block kind 'cod'\n"},
        {{"-b", order, hex}, 1, "kiro-disasm: " + order + ":1: end address before start address\n"},
        {{"-b", inline_kind, hex},
         1,
         "kiro-disasm: " + inline_kind +
             ":2: bad inline data 'text' (a count 1-255, string or bit7)\n"},
        {{"-b", inline_count, hex},
         1,
         "kiro-disasm: " + inline_count +
             ":2: bad inline data '256' (a count 1-255, string or bit7)\n"},
        {{"-b", inline_short, hex},
         1,
         "kiro-disasm: " + inline_short + ":2: inline takes an address and what follows\n"},
        {{"-b", no_return, hex}, 1, "kiro-disasm: " + no_return + ":2: missing address\n"},
        {{"-b", no_return_two, hex},
         1,
         "kiro-disasm: " + no_return_two + ":2: noreturn takes one address\n"},
        {{"-b", pointers, hex},
         1,
         "kiro-disasm: " + pointers + ":2: end address before start address\n"},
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

// Ends a run once it holds more memory than any input it may read needs: a read without a
// bound never ends on /dev/zero, and would take the machine's memory first.
void end_if_it_grows(pid_t child) {
    const std::string statm = "/proc/" + std::to_string(child) + "/statm";
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        std::ifstream file(statm);
        long size = 0;
        long resident = 0;
        if (!(file >> size >> resident) || resident == 0) return;  // ended, or a zombie
        if (resident * sysconf(_SC_PAGESIZE) > (256L << 20)) {
            kill(child, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// No more is read than the image can take: a binary past FFFF and a HEX text longer than a
// full image's are refused from their first bytes past the bound; block and symbol files
// have a bound of their own.
TEST(DisasmCommandLine, AnEndlessInputIsRefusedAtItsBound) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"/dev/zero"}, "kiro-disasm: /dev/zero: image past FFFF\n"},
        {{"-f", "binary", "-g", "0xFF00", "/dev/zero"},
         "kiro-disasm: /dev/zero: image past FFFF\n"},
        {{"-f", "ihex", "/dev/zero"}, "kiro-disasm: /dev/zero: longer than 2 MiB\n"},
        {{"-b", "/dev/zero", "-"}, "kiro-disasm: /dev/zero: longer than 32 MiB\n"},
        {{"-S", "/dev/zero", "-"}, "kiro-disasm: /dev/zero: longer than 32 MiB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        kiro_test::KiroRun run;
        run.binary = KIRO_DISASM_BINARY;
        run.arguments = c.arguments;
        run.input = std::string(1, static_cast<char>(0xC9));
        run.while_running = end_if_it_grows;
        const kiro_test::RunResult result = kiro_test::spawn_kiro(run);
        EXPECT_EQ(result.status, 1);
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

// The header: the input's name and the commands that rebuild it.
std::string header(const std::string& input, const std::string& command) {
    return "; kiro-disasm: " + input + "\n; The image again, byte for byte:\n;   " + command + "\n";
}
const std::string from_standard_input = header("standard input", "pasmo source.asm source.bin");

// A HEX file as DOS tools and editors leave it is read as HEX, as kiro lists it, never taken
// for a binary: a Ctrl-Z after it, a byte-order mark before it, CR alone as the line end,
// NULs after its end record.
TEST(DisasmCommandLine, HexFilesFromOtherSystemsAreHex) {
    const std::string text = ":023000003E018F\n:00000001FF\n";
    const kiro_test::RunResult plain = disasm({"-"}, text);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(plain.out, from_standard_input + "\tORG 3000h\n\tLD A,01h\n");
    const std::string variants[] = {
        text + "\x1A",
        "\xEF\xBB\xBF" + text,
        text + std::string(4, '\0') + "\n",
        ":023000003E018F\r:00000001FF\r",
        ":023000003E018F\r\n\x1A",
    };
    for (const std::string& variant : variants) {
        SCOPED_TRACE(variant);
        const kiro_test::RunResult result = disasm({"-"}, variant);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, plain.out);
    }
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
         from_standard_input + "\tORG 8000h\nL8000:\n\tJR L8007\n\tDEFM \"Hi!!!\"\nL8007:\n" +
             commented("DEFB 0DDh,6Fh", "LD IXL,A") + "L8009:\n\tJP L8009+1\n\tDEFB 76h\n"},
        {{"-g", "32768", "-", "-s", "z80asm", "-at", "--timing"},
         header("standard input", "z80asm source.asm -o source.bin") + "\torg $8000\n" +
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

// The Z180's own instructions are traced with their lengths (IN0 A,(n) takes three bytes, where
// a Z80 runs ED 38 as two), spelled as each assembler takes them; the block inputs, which they
// lack, are data that names them. Each assembler is told the CPU: -march and .hd64.
TEST(DisasmCommandLine, TheZ180AsItsAssemblersSpellIt) {
    const std::string bytes("\xED\x38\x12\xED\x4C\xED\x82\xC9", 8);
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"-e", "0", "--cpu=z180", "-s", "gas", "-"},
         header("standard input",
                "z80-unknown-coff-as -march=z180 -o source.o source.s\n;   "
                "z80-unknown-coff-objcopy -O binary source.o source.bin") +
             "\t.org 0x0000\nL0000:\n\tin0 a,(0x12)\n\tmlt bc\n" +
             commented(".db 0xed,0x82", "INIM") + "\tret\n"},
        {{"-e", "0", "--cpu", "z180", "-s", "sdas", "-"},
         header("standard input",
                "sdasz80 -o source.rel source.s\n;   sdldz80 -i source.ihx source.rel\n;   "
                "makebin -s 65536 -p source.ihx source.bin") +
             "\t.hd64\n\t.area\t_IMAGE (ABS)\n\t.org 0x0000\nL0000:\n\tin0 a,(0x12)\n"
             "\tmlt bc\n" +
             commented(".db 0xed,0x82", "INIM") + "\tret\n"},
        {{"-e", "0", "--cpu=z80", "-s", "gas", "-"},
         header("standard input",
                "z80-unknown-coff-as -march=z80+xyhl+infc+outc0+sli+xdcb -o source.o source.s\n;   "
                "z80-unknown-coff-objcopy -O binary source.o source.bin") +
             "\t.org 0x0000\nL0000:\n\t.db 0xed,0x38\n\tld (de),a\n" +
             commented(".db 0xed,0x4c", "NEG") + "\t.db 0xed,0x82\n\tret\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[3]);
        const kiro_test::RunResult result = disasm(c.arguments, bytes);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// The 8085 in Intel's mnemonics for asm80 and in Zilog's for pasmo: RIM and SIM, which no Z80
// assembler takes, are data there with the instruction beside them; the Z80's own (DJNZ) is
// one byte of data and no instruction on either CPU, and the 8080 has no RIM; the counts are
// Intel's.
TEST(DisasmCommandLine, The8080And8085InIntelsMnemonicsAndZilogs) {
    const std::string bytes("\x20\x30\x10\x00\xCC\x00\x01\xFF\xC9", 9);
    const std::string asm80 =
        "asm80 -m I8080 -t bin -n -o source-from-0.bin source.a80\n;   "
        "tail -c +257 source-from-0.bin | head -c 9 > source.bin";
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"--cpu=8085", "--syntax=intel", "-e", "0x100", "-g", "0x100", "--timing", "-"},
         header("standard input", asm80) + "\tORG 0100H\nC0100:\n" + commented("RIM", "4") +
             commented("SIM", "4") + "\tDB 10H\n" + commented("NOP", "4") +
             commented("CZ C0100", "18/9") + commented("RST 7", "12") + commented("RET", "10")},
        {{"--cpu=8085", "-e", "0x100", "-g", "0x100", "-"},
         header("standard input", "pasmo source.asm source.bin") + "\tORG 0100h\nC0100:\n" +
             commented("DEFB 20h", "RIM") + commented("DEFB 30h", "SIM") +
             "\tDEFB 10h\n\tNOP\n\tCALL Z,C0100\n\tRST 38h\n\tRET\n"},
        {{"--cpu=8080", "-s", "intel", "-e", "0x100", "-g", "0x100", "--timing", "-"},
         header("standard input", asm80) + "\tORG 0100H\nC0100:\n\tDB 20H\n\tDB 30H\n\tDB 10H\n" +
             commented("NOP", "4") + commented("CZ C0100", "17/11") + commented("RST 7", "11") +
             commented("RET", "10")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        const kiro_test::RunResult result = disasm(c.arguments, bytes);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

// The Z80N's own through gas with -march=z80n: NEXTREG's two immediates, PUSH's big-endian
// word, and JP (C), whose target the port chooses: tracing stops there, the byte after it is
// data, and the summary names it.
TEST(DisasmCommandLine, TheZ80NThroughGas) {
    const std::string bytes("\xED\x91\x07\x03\xED\x8A\x12\x34\xED\x98\x00", 11);
    const kiro_test::RunResult result = disasm({"--cpu=z80n", "-s", "gas", "-e", "0", "-"}, bytes);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, header("standard input",
                                 "z80-unknown-coff-as -march=z80n -o source.o source.s\n;   "
                                 "z80-unknown-coff-objcopy -O binary source.o source.bin") +
                              "\t.org 0x0000\nL0000:\n\tnextreg 0x07,0x03\n\tpush 0x1234\n"
                              "\tjp (c)\n\t.db 0x00\n");
    // sdas with .zxn: the same, but LDWS, which it lacks, and MIRROR with its A.
    const kiro_test::RunResult sdas =
        disasm({"--cpu=z80n", "-s", "sdas", "-e", "0", "-"}, "\xED\xA5\xED\x24" + bytes);
    EXPECT_EQ(sdas.status, 0) << sdas.err;
    EXPECT_EQ(sdas.out,
              header("standard input",
                     "sdasz80 -o source.rel source.s\n;   sdldz80 -i source.ihx source.rel\n;   "
                     "makebin -s 65536 -p source.ihx source.bin") +
                  "\t.zxn\n\t.area\t_IMAGE (ABS)\n\t.org 0x0000\nL0000:\n" +
                  commented(".db 0xed,0xa5", "LDWS") +
                  "\tmirror a\n\tnextreg #0x07,#0x03\n\tpush #0x1234\n\tjp (c)\n\t.db 0x00\n");
    // -v names it among the indirect jumps that tracing did not follow, as it does JP (HL).
    const kiro_test::RunResult verbose =
        disasm({"--cpu=z80n", "-s", "gas", "-v", "-e", "0", "-"}, bytes);
    EXPECT_EQ(verbose.err,
              "regions: 0000-000A\ncode bytes: 10\ndata bytes: 1\nlabels: 1\n"
              "indirect jumps not followed: 0008\n");
}

// The R800 through gas with -march=r800: MULUW as it spells it, MULUB (which it assembles at
// another encoding) as data that names it, and none of SLL, the index halves staying.
TEST(DisasmCommandLine, TheR800ThroughGas) {
    const std::string bytes("\xED\xC1\xED\xF3\xCB\x37\xDD\x7C\xC9", 9);
    const kiro_test::RunResult result =
        disasm({"--cpu=r800", "-s", "gas", "-u", "-e", "0", "-"}, bytes);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, header("standard input",
                                 "z80-unknown-coff-as -march=r800 -o source.o source.s\n;   "
                                 "z80-unknown-coff-objcopy -O binary source.o source.bin") +
                              "\t.org 0x0000\nL0000:\n" + commented(".db 0xed,0xc1", "MULUB A,B") +
                              "\tmuluw hl,sp\n\t.db 0xcb,0x37\n\tld a,ixh\n\tret\n");
    // --timing: a count that is not known is "?", never a Z80's; the Z180's own have theirs.
    const struct {
        const char* cpu;
        std::string bytes, line;
    } timings[] = {
        {"--cpu=r800", "\xED\xF3", "\tmuluw hl,sp                     ; ?\n"},
        {"--cpu=z180", "\x78", "\tld a,b                          ; ?\n"},
        {"--cpu=z180", "\xED\x4C", "\tmlt bc                          ; 17\n"},
        {"--cpu=z80", "\x78", "\tld a,b                          ; 4\n"},
    };
    for (const auto& timing : timings) {
        SCOPED_TRACE(timing.line);
        const kiro_test::RunResult timed =
            disasm({timing.cpu, "-s", "gas", "--timing", "-"}, timing.bytes);
        EXPECT_EQ(timed.status, 0) << timed.err;
        EXPECT_NE(timed.out.find(timing.line), std::string::npos) << timed.out;
    }
}

// Code that runs into the end of the bytes: the instruction it began is named beside them,
// also after a conditional jump, which goes on; after a RET the same bytes are plain data.
TEST(DisasmCommandLine, AnInstructionCutShortByTheEndIsDataThatNamesIt) {
    const std::string head = from_standard_input + "\tORG 0000h\n";
    const std::string cut_call =
        commented("DEFB 0CDh,08h", "CALL, cut short by the end of the bytes");
    const struct {
        std::vector<std::string> arguments;
        std::string bytes;
        std::string out;
    } cases[] = {
        {{"-"}, "\x3E\x01\xCD\x08", head + "\tLD A,01h\n" + cut_call},
        {{"-e", "0", "-"}, "\x20\xFE\xCD\x08", head + "L0000:\n\tJR NZ,L0000\n" + cut_call},
        {{"-e", "0", "-"}, "\xC9\xCD", head + "L0000:\n\tRET\n\tDEFB 0CDh\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const kiro_test::RunResult result = disasm(c.arguments, c.bytes);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

// Inline data and a call that does not return, from the command line and from a block
// file alike; the summary on standard error names the JP (HL) that was not followed.
TEST(DisasmCommandLine, TracingOptionsAndTheSummary) {
    const std::string bytes("\xCD\x0A\x00\x41\x42\xCD\x0C\x00\x3E\x01\xC9\xFF\xE9", 13);
    const std::string blocks = temporary_file("tracing.blocks", "inline $0A 2\nnoreturn 0Ch\n");
    const std::string source =
        from_standard_input +
        "\tORG 0000h\nL0000:\n\tCALL C000A\n\tDEFB 41h,42h\n"
        "\tCALL C000C\n\tDEFB 3Eh,01h\nC000A:\n\tRET\n\tDEFB 0FFh\nC000C:\n\tJP (HL)\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-v", "--inline=0x0A:2", "--noreturn", "12", "-e", "0", "-"},
          std::vector<std::string>{"--verbose", "-b", blocks, "-e0", "-"}}) {
        SCOPED_TRACE(arguments[1]);
        const kiro_test::RunResult result = disasm(arguments, bytes);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, source);
        EXPECT_EQ(result.err,
                  "regions: 0000-000C\ncode bytes: 8\ndata bytes: 5\nlabels: 3\n"
                  "indirect jumps not followed: 000C\n");
    }
    // Without them the data are instructions; --vectors traces 0000 and 0008 without -e.
    const kiro_test::RunResult plain = disasm({"--vectors", "-"}, bytes);
    EXPECT_EQ(plain.out,
              from_standard_input +
                  "\tORG 0000h\nL0000:\n\tCALL C000A\n\tLD B,C\n"
                  "\tLD B,D\n\tCALL C000C\nL0008:\n\tLD A,01h\nC000A:\n\tRET\n\tDEFB 0FFh\nC000C:\n"
                  "\tJP (HL)\n");
    EXPECT_EQ(plain.err, "");
}

// An indirect jump gives the entries of the table it was followed through.
TEST(DisasmCommandLine, JsonIndirectJumpsCarryTheirTargets) {
    const std::string row("\xE9\xC3\x07\x00\xC3\x08\x00\xC9\xC9", 9);
    const kiro_test::RunResult found = disasm({"--json", "-e", "0", "-"}, row);
    EXPECT_TRUE(found.out.starts_with(
        "{\"kind\":\"code\",\"address\":0,\"bytes\":\"E9\",\"label\":\"L0000\",\"text\":\"JP "
        "(HL)\",\"refs\":[],\"length\":1,\"documented\":true,\"flow\":\"jump\",\"conditional\":"
        "false,\"target\":null,\"targets\":[1,4],\"t_states\":4,\"t_states_taken\":4,"
        "\"mnemonic\":\"JP\",\"operands\":[{\"kind\":\"indirect\",\"register\":\"HL\"}]}\n"
        "{\"kind\":\"code\",\"address\":1,\"bytes\":\"C30700\",\"label\":\"L0001\","))
        << found.out;
    const kiro_test::RunResult none = disasm({"--json", "-e", "0", "-"}, std::string("\xE9", 1));
    EXPECT_NE(none.out.find("\"targets\":[],"), std::string::npos) << none.out;
}

// No assembler reaches a JR or DJNZ target past either end of memory: such a branch is data
// that names it, and one that ends at 0000h or FFFFh is code.
TEST(DisasmCommandLine, ARelativeBranchPastEitherEndIsData) {
    const std::string& head = from_standard_input;
    const struct {
        std::vector<std::string> arguments;
        std::string bytes;
        std::string out;
    } cases[] = {
        {{"-e", "0", "-"},
         "\x10\xFC\x18\xFE",
         head + "\tORG 0000h\nL0000:\n" + commented("DEFB 10h,0FCh", "DJNZ 0FFFEh") +
             "L0002:\n\tJR L0002\n"},
        {{"-g", "0xFF80", "-e", "0xFF80", "-"},
         "\x10\x7D\x18\x7D",
         head + "\tORG 0FF80h\nLFF80:\n\tDJNZ 0FFFFh\n" + commented("DEFB 18h,7Dh", "JR 0001h")},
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
              "\"text\":\"JR NZ,L0000\",\"refs\":[0],\"length\":2,\"documented\":true,"
              "\"flow\":\"jump\",\"conditional\":true,\"target\":0,\"t_states\":7,"
              "\"t_states_taken\":12,\"mnemonic\":\"JR\",\"operands\":[{\"kind\":\"condition\","
              "\"condition\":\"NZ\"},{\"kind\":\"relative\",\"value\":0}]}\n"
              "{\"kind\":\"code\",\"address\":2,\"bytes\":\"C9\",\"label\":null,"
              "\"text\":\"RET\",\"refs\":[],\"length\":1,\"documented\":true,\"flow\":\"return\","
              "\"conditional\":false,\"target\":null,\"t_states\":10,\"t_states_taken\":10,"
              "\"mnemonic\":\"RET\",\"operands\":[]}\n"
              "{\"kind\":\"data\",\"address\":3,\"bytes\":\"41424344\",\"label\":null,"
              "\"text\":\"DEFM \\\"ABCD\\\"\",\"refs\":[],\"item\":\"text\"}\n");
}

// A data label for a memory operand, a fill, a word table with its comment and an equate:
// as source with references, as a symbol file with them, and as JSON.
TEST(DisasmCommandLine, DataLabelsFillsAndReferences) {
    const std::string binary =
        temporary_file("refs.bin", std::string("\x2A\x0A\x00\xDD\x77\xFE\xC3\x00\x01\x00", 10) +
                                       std::string(20, '\0') + std::string("\x06\x00", 2));
    const std::string blocks = temporary_file("refs.blocks", "words 0x1E 0x1F the table\n");
    const std::string symbols = temporary_file("refs.sym", "bdos EQU 0100H\n");
    const std::string written = temporary_file("refs.out", "");
    const std::vector<std::string> common{"-e", "0", "-b", blocks, "-S", symbols, binary};
    std::vector<std::string> arguments{"--xref", "--write-symbols", written};
    arguments.insert(arguments.end(), common.begin(), common.end());
    const kiro_test::RunResult source = disasm(arguments);
    EXPECT_EQ(source.status, 0) << source.err;
    const std::string from = std::string(34, ' ') + "; from ";  // to column 40
    EXPECT_EQ(source.out,
              header(binary, "pasmo refs.asm refs-rebuilt.bin") +
                  "bdos: EQU 0100h\n\tORG 0000h\nL0000:\n\tLD HL,(D000A)\n\tLD (IX-02h),A\n"
                  "L0006:" +
                  from + "001E\n\tJP bdos\n\tDEFB 00h\nD000A:" + from +
                  "0000\n\tDEFS 20,00h\n; the table\n\tDEFW L0006\n");
    EXPECT_EQ(read_file(written),
              "L0000\tEQU 00000H\nL0006\tEQU 00006H\t; from 001E\nD000A\tEQU 0000AH\t; from "
              "0000\nbdos\tEQU 00100H\n");
    // The symbol file with its comments reads back.
    const kiro_test::RunResult again = disasm({"-e", "0", "-b", blocks, "-S", written, binary});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("L0006:\n\tJP bdos\n"), std::string::npos) << again.out;

    std::vector<std::string> json{"--json"};
    json.insert(json.end(), common.begin(), common.end());
    const kiro_test::RunResult objects = disasm(json);
    EXPECT_EQ(objects.status, 0) << objects.err;
    const std::string lines[] = {
        "{\"kind\":\"equate\",\"name\":\"bdos\",\"address\":256}",
        "\"operands\":[{\"kind\":\"register_pair\",\"register\":\"HL\"},{\"kind\":\"memory\","
        "\"value\":10}]}",
        "\"operands\":[{\"kind\":\"indexed\",\"register\":\"IX\",\"displacement\":-2},"
        "{\"kind\":\"register8\",\"register\":\"A\"}]}",
        "\"label\":\"L0006\",\"text\":\"JP bdos\",\"refs\":[30],",
        "\"text\":\"DEFB 00h\",\"refs\":[],\"item\":\"bytes\"}",
        "\"bytes\":\"" + std::string(40, '0') +
            "\",\"label\":\"D000A\",\"text\":\"DEFS 20,00h\",\"refs\":[0],\"item\":\"fill\"}",
        "\"text\":\"DEFW L0006\",\"refs\":[],\"comment\":\"the table\",\"item\":\"words\"}",
    };
    std::size_t at = 0;
    for (const std::string& line : lines) {
        at = objects.out.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\nin\n" << objects.out;
        if (at == std::string::npos) break;
    }
    EXPECT_EQ(std::count(objects.out.begin(), objects.out.end(), '\n'), 7);
}

// Text in a bytes block stays bytes, and the row ends where the block does; the same text
// outside it is quoted.
TEST(DisasmCommandLine, ABytesBlockIsNeverText) {
    const std::string blocks = temporary_file("font.blocks", "bytes 2 5\n");
    const kiro_test::RunResult result =
        disasm({"-e", "0", "-b", blocks, "-"}, std::string("\xC9\0B<<~B<<~", 10));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        result.out,
        from_standard_input +
            "\tORG 0000h\nL0000:\n\tRET\n\tDEFB 00h\n\tDEFB 42h,3Ch,3Ch,7Eh\n\tDEFM \"B<<~\"\n");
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
    EXPECT_EQ(read_file(target),
              header(binary, "pasmo out.asm out.bin") + "\tORG 0000h\nL0000:\n\tHALT\n");
    EXPECT_EQ(read_file(target + ".sym"), "L0000\tEQU 00000H\n");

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
              header(binary, "pasmo sym.asm sym-rebuilt.bin") +
                  "bdos: EQU 0100h\n\tORG 0000h\n_main:\n\tCALL routine\n\tHALT\n_pad:\n"
                  "\tNOP\nroutine:\n\tRET\n");
    EXPECT_EQ(read_file(written),
              "_main\tEQU 00000H\n_pad\tEQU 00004H\nroutine\tEQU 00005H\nbdos\tEQU 00100H\n");
}

// Each bad line of a symbol or block file with its place and reason, status 1.
TEST(DisasmCommandLine, BadSymbolAndBlockLines) {
    const std::string binary = temporary_file("lines.bin", "\x76");
    const struct {
        const char* option;
        std::string content;
        std::string where_and_why;
    } cases[] = {
        {"-S", "garbage line here\n", ":1: not a symbol definition"},
        {"-S", "start EQU 0000H\nFOO: equ $12345\n", ":2: address '$12345' past FFFF for FOO"},
        {"-S", "DEF big 0x10000\n", ":1: address '0x10000' past FFFF for big"},
        {"-S", "start EQU 0000H\ncode 0 5\n", ":2: not a symbol definition"},
        {"-S", "", ": defines no symbol"},
        {"-S", "; a comment alone\n\n", ": defines no symbol"},
        {"-S", "Area  Addr  Size\n", ":1: not a symbol definition"},  // no map without its header
        {"-S", "00:0003\n", ":1: not a symbol definition"},
        {"-S", "far = $12345 ; addr, public\n", ":1: address '$12345' past FFFF for far"},
        {"-b", "entry\n", ":1: missing address"},
        {"-b", "entry 1 2\n", ":1: entry takes one address"},
        {"-b", "words 1\n", ":1: missing address"},
        {"-b", "# fine\nbytes 0 0x10000\n", ":2: bad address '0x10000'"},
        {"-b", "bytes 2 1\n", ":1: end address before start address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string file = temporary_file("lines.txt", c.content);
        const kiro_test::RunResult result = disasm({c.option, file, binary});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "kiro-disasm: " + file + c.where_and_why + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// Symbols name addresses alone: never an 8-bit operand or LD BC,nn; reserved words (M, a
// condition), sdcc's area symbols and names a made-up label would take are passed over or
// left to the user; pasmo's local labels and dotted names are kept under names every
// assembler takes, its names of hex letters as they are; a one-byte block is a block.
TEST(DisasmCommandLine, SymbolsNameAddressesOnly) {
    const std::string binary = temporary_file(
        "named.bin", std::string("\x01\x0B\x00\x3E\x0B\x18\x00\xCD\x0A\x00\xC9\x76\x00", 13));
    const std::string pasmo =
        temporary_file("named.sym",
                       "M\t\tEQU 00007H\n00000001\tEQU 0000AH\n.dot\t\tEQU 0000BH\n"
                       "BEEF\t\tEQU 0000CH\n");
    const std::string noi = temporary_file("named.noi",
                                           "DEF s__CODE 0x0007\nDEF l__CODE 0x000A\n"
                                           "DEF L0007 0x1234\nLOAD named.ihx\n");
    const std::string blocks = temporary_file("named.blocks", "code 12 12\n");
    const kiro_test::RunResult result =
        disasm({"-e", "0", "-S", pasmo, "-S", noi, "-b", blocks, binary});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, header(binary, "pasmo named.asm named-rebuilt.bin") +
                              "L0007: EQU 1234h\n\tORG 0000h\nL0000:\n\tLD BC,000Bh\n\tLD A,0Bh\n"
                              "\tJR L.L0007\nL.L0007:\n\tCALL local_00000001\nlocal_00000001:\n"
                              "\tRET\n_dot:\n\tDEFB 76h\nBEEF:\n\tNOP\n");
    EXPECT_EQ(result.err, "");
}

// A linker map: its own lines are no error, its code areas' symbols are entries, its data
// areas' symbols names alone.
TEST(DisasmCommandLine, LinkerMapCodeSymbolsAreEntries) {
    const std::string binary =
        temporary_file("map.bin", std::string("\xC9\x3E\x01\xC9\x00\x01", 6));
    const std::string map = temporary_file(
        "map.map",
        "\fASxxxx Linker V03.00 + NoICE + sdld,  page 1.\nHexadecimal  [32-Bits]\n\n"
        "Area                                    Addr        Size        Decimal Bytes\n"
        "--------------------------------        ----        ----        ------- -----\n"
        "_CODE                               00000000    00000004 =           4. bytes (REL,CON)\n"
        "\n      Value  Global                              Global Defined In Module\n"
        "      -----  --------------------------------   ------------------------\n"
        "     00000001  _second                            prog\n"
        "\fASxxxx Linker V03.00 + NoICE + sdld,  page 2.\n"
        "_DATA                               00000004    00000002 =           2. bytes (REL,CON)\n"
        "     00000004  _table                             prog\n");
    const kiro_test::RunResult result = disasm({"-e", "0", "-S", map, binary});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, header(binary, "pasmo map.asm map-rebuilt.bin") +
                              "\tORG 0000h\nL0000:\n\tRET\n_second:\n\tLD A,01h\n\tRET\n_table:\n"
                              "\tDEFB 00h,01h\n");
}

// The symbol files of other tools, each line by its form: rgbds, WLA and no$gmb's banked
// addresses (bank 00 alone names an address here), z88dk's map (its constants name none).
TEST(DisasmCommandLine, SymbolFilesOfOtherTools) {
    const std::string binary =
        temporary_file("tools.bin", std::string("\x3E\x01\xC9\x00\x00\xC9", 6));
    const struct {
        std::string content;
        std::string labelled;
    } cases[] = {
        {"; File generated by rgblink\n00:0003 start\n01:0005 banked\n",
         "start:\n\tDEFB 00h,00h,0C9h\n"},
        {"; wlalink\n[labels]\n00:0003 start\n[definitions]\n", "start:\n\tDEFB 00h,00h,0C9h\n"},
        {"_main    = $0003 ; addr, public, , main_c, code_compiler, main.c:5\n"
         "__size = $0005 ; const, public, , , ,\n",
         "_main:\n\tDEFB 00h,00h,0C9h\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string file = temporary_file("tools.sym", c.content);
        const kiro_test::RunResult result = disasm({"-e", "0", "-S", file, binary});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, header(binary, "pasmo tools.asm tools-rebuilt.bin") +
                                  "\tORG 0000h\nL0000:\n\tLD A,01h\n\tRET\n" + c.labelled);
    }
}

// Outside text cannot end the comment it is written in: what would follow is source.
TEST(DisasmCommandLine, OutsideTextStaysInItsComment) {
    const std::string binary = temporary_file("x\n\tNOP\r\tNOP", "\x76");
    const std::string blocks = temporary_file("comment.blocks", "bytes 0 0 one\r\tNOP\x0b\x7f\n");
    const kiro_test::RunResult result = disasm({"-b", blocks, binary});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string shown = binary.substr(0, binary.size() - 11) + "x?\tNOP?\tNOP";
    // The rebuild commands name the file too, in the same way.
    EXPECT_EQ(result.out, "; kiro-disasm: " + shown +
                              "\n; The image again, byte for byte:\n;   pasmo 'x?\tNOP?\tNOP.asm' "
                              "'x?\tNOP?\tNOP.bin'\n\tORG 0000h\n; one?\tNOP??\n\tDEFB 76h\n");
}

// Block comments in address order whatever the lines' order; where blocks begin at one
// address, the last line's comment stands.
TEST(DisasmCommandLine, BlockCommentsByAddress) {
    const std::string binary = temporary_file("commented.bin", std::string("\x00\x01\x02", 3));
    const std::string blocks = temporary_file(
        "commented.blocks", "bytes 2 2 third\nbytes 0 0 first\nbytes 1 1\nbytes 0 1 zeroth\n");
    const kiro_test::RunResult result = disasm({"-b", blocks, binary});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, header(binary, "pasmo commented.asm commented-rebuilt.bin") +
                              "\tORG 0000h\n; zeroth\n\tDEFB 00h,01h\n; third\n\tDEFB 02h\n");
}

// Many symbols and block lines stay linear: a run that the quadratic ways took minutes over.
TEST(DisasmCommandLine, ManySymbolsAndBlockLinesInLinearTime) {
    std::string symbols;
    for (int k = 0; k < 200000; ++k)
        symbols += "name" + std::to_string(k) + " EQU " + std::to_string(k % 65536) + "\n";
    std::string blocks;
    for (int k = 0; k < 200000; ++k) blocks += k % 2 ? "bytes 0 0xFFFF\n" : "code 0 0xFFFF\n";
    for (int k = 0; k < 100000; ++k)
        blocks +=
            "bytes " + std::to_string(k % 65530) + " " + std::to_string(k % 65530 + 3) + " note\n";
    const std::string symbol_file = temporary_file("many.sym", symbols);
    const std::string block_file = temporary_file("many.blocks", blocks);
    const std::string binary = temporary_file("many.bin", std::string(65536, '\x3E'));
    // Well under a second in a release build; the sanitizers' builds take a few.
    kiro_test::KiroRun run;
    run.binary = KIRO_DISASM_BINARY;
    run.arguments = {"-e", "0", "-S", symbol_file, "-b", block_file, "-o", "/dev/null", binary};
    run.timeout_seconds = 15;
    const auto start = std::chrono::steady_clock::now();
    const kiro_test::RunResult result = kiro_test::spawn_kiro(run);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_LT(seconds.count(), 15.0);
}

}  // namespace
