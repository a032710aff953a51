// SPDX-License-Identifier: MIT
// kiro-disasm's banks from outside: the exact sources of a small banked image, their file
// names, and bad bank options and lines with their message and status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disasm/run_disasm.h"
#include "support/run_program.h"

namespace {

using kiro_test::disasm;
using kiro_test::read_file;
using kiro_test::temporary_file;

// Runs kiro-disasm as a program on small images cut into 256-byte banks and compares its output,
// messages and exit status. Most tests share one three-bank image, whose exact sources are put
// together by the helpers below, so a change to its bytes must be carried into those expected
// texts. Later tests vary what is known about the image, by symbols or by routines that do not
// return, and check which labels and instructions change. Each run gets its input through
// temporary files, and the last test feeds one run's symbol file to the next.
const std::string see_help = " (see kiro-disasm --help)\n";

// Bank 0 (fixed at 0000): RET. Bank 1: calls bank 0 and its own routine. Bank 2: three bytes.
std::string small_image() {
    std::string bytes(256, '\0');
    bytes[0] = '\xC9';
    std::string one(256, '\0');
    // Bank 1 as seen at 4000: CALL 0000, CALL 4007 at 4003, RET at 4006 and the called RET at
    // 4007. The code holds zero bytes, so its length of 8 is given explicitly; a plain C string
    // would end after CD.
    const char code[] = "\xCD\x00\x00\xCD\x07\x40\xC9\xC9";
    one.replace(0, 8, code, 8);
    // 256 + 256 + 3 = 515 bytes, so the last bank is a partial one and ends at 4002. Its jump to
    // 4000 must resolve to its own start, not to bank 1, which is mapped at the same address.
    return bytes + one + std::string("\xC3\x00\x40", 3);
}

// The range 00-02 is written into the text, so this header fits three-bank images only. The stem
// names the files in the pasmo line and may differ from the input's name.
std::string bank_header(const std::string& input, const std::string& bank, const std::string& at,
                        const std::string& mapped, const std::string& stem) {
    return "; kiro-disasm: " + input + "\n; bank " + bank + " of 00-02 at " + at + ", " + mapped +
           "\n; The image again, byte for byte:\n;   pasmo " + stem + "_" + bank + ".asm " + stem +
           "_" + bank + ".bin\n";
}

// The fills are what the code leaves of each bank: 256-1 = 255 zeros in bank 0 and 256-8 = 248 in
// bank 1. Called addresses get a C in their label and the others an L. Bank 2 is expected as code
// although the runs that use these sources name no entry point in it.
const std::vector<std::string> small_sources(const std::string& input, const std::string& stem) {
    return {bank_header(input, "00", "0000-00FF", "always mapped", stem) +
                "\tORG 0000h\nB00_C0000:\n\tRET\n\tDEFS 255,00h\n",
            bank_header(input, "01", "4000-40FF", "switched", stem) +
                "B00_C0000: EQU 0000h\n\tORG 4000h\nB01_L4000:\n\tCALL B00_C0000\n"
                "\tCALL B01_C4007\n\tRET\nB01_C4007:\n\tRET\n\tDEFS 248,00h\n",
            bank_header(input, "02", "4000-4002", "switched", stem) +
                "\tORG 4000h\nB02_L4000:\n\tJP B02_L4000\n"};
}

// The sources one after another on standard output (or a descriptor), or one file a bank with the
// bank's number before the extension; a made-up label carries its bank, and bank 0's label called
// from bank 1 is an equate there.
TEST(DisasmBanks, OneSourcePerBankWithTheBankInItsLabels) {
    const std::string image = temporary_file("small.bin", small_image());
    const std::vector<std::string> arguments = {
        "--bank-size=256", "--fixed=0", "--bank-window=0x4000", "-e", "0", "-e", "1:0x4000"};
    // A copy, because the same options serve again for the run that writes files.
    std::vector<std::string> piped = arguments;
    piped.push_back(image);
    const kiro_test::RunResult out = disasm(piped);
    ASSERT_EQ(out.status, 0) << out.err;
    const std::vector<std::string> sources = small_sources(image, "small");
    EXPECT_EQ(out.out, sources[0] + sources[1] + sources[2]);
    EXPECT_EQ(out.err, "");
    // A descriptor's name takes them in turn too: no file beside it.
    piped.insert(piped.end() - 1, {"-o", "/dev/stdout"});
    const kiro_test::RunResult descriptor = disasm(piped);
    ASSERT_EQ(descriptor.status, 0) << descriptor.err;
    EXPECT_EQ(descriptor.out, out.out);

    const std::string folder = std::filesystem::path(image).parent_path() / "banks";
    std::filesystem::create_directory(folder);
    std::vector<std::string> to_files = arguments;
    to_files.insert(to_files.end(), {"-o", folder + "/game.asm", image});
    const kiro_test::RunResult files = disasm(to_files);
    ASSERT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.out, "");
    // The stem now comes from the -o name, while the first header line still names the input
    // image.
    const std::vector<std::string> named = small_sources(image, "game");
    for (int bank = 0; bank < 3; ++bank)
        EXPECT_EQ(read_file(folder + "/game_0" + std::to_string(bank) + ".asm"), named[bank]);
}

TEST(DisasmBanks, BadBankOptionsAndLines) {
    const std::string image = temporary_file("banks.bin", small_image());
    const auto blocks = [](const std::string& line) {
        return temporary_file("banks.blocks", "# banks\n" + line + "\n");
    };
    const std::string base = "--bank-size=256";
    // Errors in the options themselves end with status 2 and the help hint; those that depend on
    // the image, such as its number of banks, end with status 1 and no hint. The address cases are
    // worked from 256-byte banks: with the origin at FF00, bank 0 fills FF00-FFFF and bank 1 would
    // start at 10000; a window at FF80 would run to 1007F. Address 4005 is outside bank 2, which
    // ends at 4002.
    const struct {
        std::vector<std::string> arguments;
        int status;
        // When empty, the message is not compared, but the status, the single line of error output
        // and the empty standard output still are.
        std::string error;
    } cases[] = {
        {{"--bank-size=3000", image},
         2,
         "kiro-disasm: bad bank size '3000' for --bank-size (a power of two from 256 to 65536, or "
         "1K to 64K)" +
             see_help},
        {
            {"--bank-size=128", image},
            2,
            "",
        },
        {{"--bank-size=128K", image}, 2, ""},
        {{"--bank-size=", image}, 2, ""},
        {{"--fixed=0,x", base, image},
         2,
         "kiro-disasm: bad bank list '0,x' for --fixed (N[,N...])" + see_help},
        {{"--mapper=rtype", image},
         2,
         "kiro-disasm: unknown mapper 'rtype' (ascii8, ascii16, konami or konami-scc)" + see_help},
        {{"--bank-window=0x4000", image},
         2,
         "kiro-disasm: --bank-window without banks (--bank-size or --mapper)" + see_help},
        {{"-e", "1:0x4000", image},
         2,
         "kiro-disasm: BANK:ADDR, but no banks (--bank-size or --mapper)" + see_help},
        {{"--noreturn=1:0x4000", image},
         2,
         "kiro-disasm: BANK:ADDR, but no banks (--bank-size or --mapper)" + see_help},
        {{"--inline=1:0x4000:string", base, "--noreturn=9:0", image},
         1,
         "kiro-disasm: no bank 9 (banks 0 to 2)\n"},
        {{"-e", "1:zz", base, image}, 2, "kiro-disasm: bad address '1:zz' for --entry" + see_help},
        {{"-e", "0x10000:0", base, image},
         2,
         "kiro-disasm: bad address '0x10000:0' for --entry" + see_help},
        {{"--json", base, image},
         2,
         "kiro-disasm: --json with banks: one source per bank only" + see_help},
        {{"--fixed=3", base, image},
         1,
         "kiro-disasm: " + image + ": --fixed: no bank 3 (banks 0 to 2)\n"},
        {{"--fixed=0,1", "--origin=0xFF00", base, image},
         1,
         "kiro-disasm: " + image + ": bank 1 of 256 bytes at 10000 passes FFFF\n"},
        {{"--bank-window=0xFF80", base, image},
         1,
         "kiro-disasm: " + image + ": bank 0 of 256 bytes at FF80 passes FFFF\n"},
        {{"-e", "2:0x4005", base, "--bank-window=0x4000", image},
         1,
         "kiro-disasm: entry point 4005 lies outside the image of bank 02\n"},
        {{"-e", "7:0x4000", base, image}, 1, "kiro-disasm: no bank 7 (banks 0 to 2)\n"},
        {{"-f", "tap", base, image},
         1,
         "kiro-disasm: " + image +
             ": banks of a binary, Intel HEX, an MSX cartridge or a 128K snapshot only, not tap\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const kiro_test::RunResult result = disasm(c.arguments);
        EXPECT_EQ(result.status, c.status);
        if (!c.error.empty()) {
            EXPECT_EQ(result.err, c.error);
        }
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.out, "");
    }

    // Each line is wrong in one way: a bank that does not exist, a bank placed too high, a missing
    // or extra field, a malformed BANK:ADDR, or a range whose ends lie in two banks. The expected
    // text begins at the line number, and the file's path is put before it in the check.
    const struct {
        std::string line;
        std::string where_and_why;
    } lines[] = {
        {"bank 40 0x4000", ":2: no bank 40 (banks 0 to 2)"},
        {"bank 1 0xFF80", ":2: bank 1 of 256 bytes at FF80 passes FFFF"},
        {"bank 1", ":2: missing address"},
        {"bank x 0x4000", ":2: bank takes a bank number and an address"},
        {"bank 1 0x4000 0x5000", ":2: bank takes a bank number and an address"},
        {"entry 1:", ":2: bad address '1:'"},
        {"entry :4000h", ":2: bad address ':4000h'"},
        {"entry 1:2:3", ":2: bad address '1:2:3'"},
        {"code 1:4000h 2:4010h", ":2: '2:4010h' in another bank than '1:4000h'"},
        {"entry 2:4005h", ":2: entry point 4005 lies outside the image of bank 02"},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.line);
        const std::string file = blocks(c.line);
        // The options are valid here, so only the line in the blocks file can make the run fail.
        // Its errors give status 1, even for bad syntax that would be status 2 on the command
        // line.
        const kiro_test::RunResult result =
            disasm({base, "--fixed=0", "--bank-window=0x4000", "-b", file, image});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "kiro-disasm: " + file + c.where_and_why + "\n");
        EXPECT_EQ(result.out, "");
    }

    // Without banks, a bank is an error of its line.
    const kiro_test::RunResult flat = disasm({"-b", blocks("entry 1:0x10"), image});
    EXPECT_EQ(flat.status, 1);
    // The file is written again with the same name and text just to get its path; the comparison
    // relies on that being the path the program was given.
    EXPECT_EQ(flat.err,
              "kiro-disasm: " + temporary_file("banks.blocks", "# banks\nentry 1:0x10\n") +
                  ":2: address '1:0x10' in a bank, but the image has no banks (see "
                  "--bank-size)\n");
}

// rgbds symbols of a bank name its addresses there; without banks, those of banks but 00
// are passed over as before.
TEST(DisasmBanks, RgbdsSymbolsNameTheirBank) {
    const std::string image = temporary_file("named.bin", small_image());
    // One name for each bank, but none for 01:4000, which must therefore keep its made-up label
    // B01_L4000.
    const std::string symbols =
        temporary_file("named.sym", "; rgbds\n00:0000 done\n01:4007 routine\n02:4000 spin\n");
    const kiro_test::RunResult result =
        disasm({"--bank-size=256", "--fixed=0", "--bank-window=0x4000", "-e", "0", "-e", "1:0x4000",
                "-S", symbols, image});
    ASSERT_EQ(result.status, 0) << result.err;
    // The name from bank 0 has to appear both in bank 1's equate and in the call that uses it.
    EXPECT_NE(result.out.find("done: EQU 0000h\n\tORG 4000h\nB01_L4000:\n\tCALL done\n"
                              "\tCALL routine\n\tRET\nroutine:\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\tORG 4000h\nspin:\n\tJP spin\n"), std::string::npos);
}

// A routine named with its bank holds in that bank alone: bank 1's call of 4007 does not
// return where bank 1 is named, and returns where bank 2 is.
TEST(DisasmBanks, ARoutineOfABankHoldsThere) {
    const std::string image = temporary_file("routine.bin", small_image());
    // If 4007 does not return, decoding stops after the call at 4003, so the RET at 4006 is never
    // reached and comes out as the data byte 0C9h. The routine itself is still code, since the
    // call leads to it.
    const std::string bank_1 = "\tCALL B01_C4007\n\tDEFB 0C9h\nB01_C4007:\n";
    for (const auto& [routine, found] :
         {std::pair{"--noreturn=1:0x4007", true}, std::pair{"--noreturn=2:0x4007", false}}) {
        const kiro_test::RunResult result =
            disasm({"--bank-size=256", "--fixed=0", "--bank-window=0x4000", "-e", "1:0x4000",
                    routine, image});
        ASSERT_EQ(result.status, 0) << result.err;
        // Checks both directions: with bank 2 named, the byte at 4006 is decoded as an instruction
        // and this text must be absent.
        EXPECT_EQ(result.out.find(bank_1) != std::string::npos, found) << routine;
    }
}

// Past 256 banks, four hex digits: in the labels, the header and rgbds's symbols.
TEST(DisasmBanks, MoreThan256BanksHaveFourDigits) {
    // 257 banks is the smallest count that needs a third hex digit: the last bank is number 256,
    // or 0100, and starts at offset 65536.
    std::string bytes(257 * 256, '\0');
    bytes[256 * 256] = '\xC9';  // bank 0100: RET
    const std::string image = temporary_file("many.bin", bytes);
    const std::string symbols = temporary_file("many.sym", "0100:4000 last\n00FF:4000 before\n");
    const kiro_test::RunResult result =
        disasm({"--bank-size=256", "--bank-window=0x4000", "-e", "0x100:0x4000", "-e", "0:0x4000",
                "-S", symbols, image});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("; bank 0100 of 0000-0100 at 4000-40FF, switched\n; The image "
                              "again, byte for byte:\n;   pasmo many_0100.asm many_0100.bin\n"
                              "\tORG 4000h\nlast:\n\tRET\n"),
              std::string::npos);
    // Bank 0 has no symbol, so its made-up label shows the four-digit form. Without --fixed it is
    // mapped at 4000 like the others.
    EXPECT_NE(result.out.find("\tORG 4000h\nB0000_L4000:\n"), std::string::npos);
    EXPECT_NE(result.out.find("\tORG 4000h\nbefore:\n"), std::string::npos);
}

// --write-symbols: every bank's labels as rgbds writes them, which --symbols reads back to
// the same sources.
TEST(DisasmBanks, SymbolsOfEveryBankAndBack) {
    const std::string image = temporary_file("round.bin", small_image());
    const std::string symbols = std::filesystem::path(image).parent_path() / "round.sym";
    const std::vector<std::string> arguments = {
        "--bank-size=256", "--fixed=0", "--bank-window=0x4000", "-e", "0", "-e", "1:0x4000"};
    std::vector<std::string> written = arguments;
    written.insert(written.end(), {"--write-symbols", symbols, image});
    const kiro_test::RunResult first = disasm(written);
    ASSERT_EQ(first.status, 0) << first.err;
    // Ordered by bank, then address. B00_C0000 is listed once, under its own bank, although bank
    // 1's source also defines it as an equate.
    EXPECT_EQ(read_file(symbols),
              "00:0000 B00_C0000\n01:4000 B01_L4000\n01:4007 B01_C4007\n02:4000 B02_L4000\n");
    std::vector<std::string> read = arguments;
    read.insert(read.end(), {"-S", symbols, image});
    const kiro_test::RunResult again = disasm(read);
    ASSERT_EQ(again.status, 0) << again.err;
    // Both runs take the same image path, so even the header lines must match.
    EXPECT_EQ(again.out, first.out);
}

}  // namespace
