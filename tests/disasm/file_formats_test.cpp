// SPDX-License-Identifier: MIT
// kiro-disasm's file formats from outside: exact source for small files of each format,
// the format told from the file, and every cut-short or malformed file with its message
// and status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/run_disasm.h"
#include "support/file_layouts.h"
#include "support/run_program.h"

namespace {

using namespace kiro_test::layouts;
using kiro_test::temporary_file;

using kiro_test::disasm;

// Writes the bytes under the given name and returns the path, which the expected messages and
// headers must repeat. The string is built from a range, so zero bytes inside the data are kept
// and do not end it.
std::string file(const std::string& name, const Bytes& bytes) {
    return temporary_file(name, std::string(bytes.begin(), bytes.end()));
}

// Parentheses make size copies of value; braces would make a list of the two numbers instead.
Bytes filled(std::size_t size, std::uint8_t value = 0) { return Bytes(size, value); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) append(all, part);
    return all;
}

// Works on its own copy, so a shared base such as sna_48k stays intact for later cases. Nothing
// checks the range: at plus the number of values must not pass the size. For example,
// with(sna_48k, 23, {0xFE, 0x3F}) sets SP to 3FFE, low byte first.
Bytes with(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    for (const std::uint8_t value : values) bytes[at++] = value;
    return bytes;
}

// A version 2 or 3 .z80 header of extra more bytes for a machine, pages not yet added.
Bytes z80_v23(unsigned extra, unsigned machine) {
    // A PC of 0 in the first 30 bytes is what marks a version 2 or 3 file; the real PC follows the
    // length word added next.
    Bytes header = z80_header(0, false);
    add_word(header, extra);
    add_word(header, 0x8000);
    header.push_back(static_cast<std::uint8_t>(machine));
    // The length word at 30 does not count itself, so the header ends at 32 + extra: 86 bytes for
    // 54. The PC at 32 and the machine at 34 are already in place, so extra must be at least 3 or
    // this would cut them off.
    header.resize(32 + extra, 0);
    return header;
}

// The length counts the data alone, without this 3-byte header. Data goes in as given, so callers
// pass it through compress first when it has to unpack.
Bytes z80_page(unsigned number, const Bytes& data) {
    Bytes page;
    add_word(page, data.size());
    page.push_back(static_cast<std::uint8_t>(number));
    append(page, data);
    return page;
}

TEST(DisasmFileFormats, SmallFilesGiveExactSource) {
    // The instructions take 3 + 2 + 3 + 1 = 9 bytes from 0100, so the text starts at 0109, the
    // address loaded into DE. That is why the source has the label D0109 there and DEFB in place
    // of further instructions.
    const Bytes code{0x11, 0x09, 0x01, 0x0E, 0x09, 0xCD, 0x05, 0x00, 0xC9, 'H', 'i', '$'};
    // No format is given, so the capital extension must be recognised as well.
    const std::string com = file("hello.COM", code);
    const auto from_com = disasm({com});
    EXPECT_EQ(from_com.err, "");
    EXPECT_EQ(from_com.status, 0);
    EXPECT_EQ(from_com.out,
              "; kiro-disasm: " + com +
                  "\n; The image again, byte for byte:\n;   pasmo hello.asm hello.bin"
                  "\n\tORG 0100h\nL0100:\n\tLD DE,D0109\n\tLD C,09h\n\tCALL 0005h\n\tRET\n"
                  "D0109:\n\tDEFB 48h,69h,24h\n");

    // An MSX cartridge told by its header, whatever its name; INIT is traced, TEXT is not.
    Bytes rom = msx_rom(0x8010, 0, 0, 0x8012, 16);
    // With the 16-byte header at 8000, these land at 8010 to 8012. JR with FE goes back 2 from
    // 8012 to 8010, so INIT loops on itself, and the last byte is the one TEXT points to.
    rom.insert(rom.end(), {0x18, 0xFE, 0x00});
    const auto from_rom = disasm({file("cart.bin", rom)});
    EXPECT_EQ(from_rom.status, 0) << from_rom.err;
    // The lines before ORG hold the temporary path, so the comparison starts after them. Without
    // an ORG, find returns npos and substr throws, which fails the test.
    const std::string rom_source = from_rom.out.substr(from_rom.out.find("\tORG"));
    EXPECT_EQ(rom_source,
              "\tORG 8000h\n; MSX cartridge header\nROM_ID:\n\tDEFM \"AB\"\nROM_INIT:\n"
              "\tDEFW INIT\nROM_STATEMENT:\n\tDEFW 0000h\nROM_DEVICE:\n\tDEFW 0000h\nROM_TEXT:\n"
              "\tDEFB 12h,80h\nROM_RESERVED:\n\tDEFB 00h,00h,00h,00h,00h,00h\nINIT:\n\tJR INIT\n"
              "TEXT:\n\tDEFB 00h\n");
    // A block file's blocks win over the header's words.
    const auto reblocked =
        disasm({"-b", temporary_file("init.blocks", "bytes $8002 $8003\n"), file("cart.bin", rom)});
    // The block file covers both bytes of the INIT word, so they come out as DEFB 10h,80h, not
    // DEFW INIT. The next word lies outside that range and keeps its DEFW.
    EXPECT_NE(reblocked.out.find("ROM_INIT:\n\tDEFB 10h,80h\nROM_STATEMENT:\n\tDEFW 0000h\n"),
              std::string::npos)
        << reblocked.out;
    // -g places a cartridge elsewhere; the header's pointers then lie outside it.
    const std::string moved = file("cart.rom", rom);
    // The image has 19 bytes, so at 4000 it ends at 4012, far below the INIT address 8010. Offset
    // 2 is where the INIT word stands in the file.
    EXPECT_EQ(disasm({"-g", "0x4000", "-f", "msxrom", moved}).err,
              "kiro-disasm: " + moved + ": offset 2: INIT 8010 lies outside the cartridge\n");

    // A tape's code blocks at their addresses under their names, the rest in notes.
    const Bytes basic{0x00, 0x0A, 0x02, 0x00, 0xEA, 0x0D};
    // Block offsets add up as 21 for a header and 10 for the program's data, then 21 and 7 for the
    // code, which puts the headerless block at 59. The code is a jump to its own start, so its
    // label is used as well as defined.
    const std::string tap =
        file("game.tap", joined({tap_header(0, "loader", basic.size(), 10, basic.size()),
                                 tap_block(0xFF, basic), tap_header(3, "de", 3, 0x8000, 0),
                                 tap_block(0xFF, {0xC3, 0x00, 0x80}), tap_block(0x42, {1})}));
    const auto from_tap = disasm({tap, "-s", "z80asm"});
    EXPECT_EQ(from_tap.status, 0) << from_tap.err;
    // The name 'de' is also a register pair, so the label becomes de_, while the note keeps the
    // name as it is on the tape.
    EXPECT_EQ(
        from_tap.out,
        "; kiro-disasm: " + tap +
            "\n; program 'loader', 6 bytes, autostart line 10: not disassembled\n"
            "; code 'de' at 8000-8002\n; headerless block at 59, flag 42, 1 byte: not "
            "disassembled\n; The image again, byte for byte:\n;   z80asm game.asm -o game.bin\n"
            "\torg $8000\nde_:\n\tjp de_\n");
}

TEST(DisasmFileFormats, SnapshotsGiveTheirRegistersAndTraceFromThePC) {
    // The RAM starts at 4000, so an address less 0x4000 is its index here.
    Bytes ram = filled(0xC000);
    ram = with(ram, 0x7FFE - 0x4000, {0x00, 0x90});              // the PC on the stack
    ram = with(ram, 0x9000 - 0x4000, {0x3E, 0x05, 0x18, 0xFC});  // LD A,5 / JR 9000
    const Bytes sna = joined({sna_header(0x7FFE), ram});
    // The .bin extension does not tell the format, so it must be named.
    const auto run = disasm({"-f", "sna", file("game.bin", sna)});
    EXPECT_EQ(run.status, 0) << run.err;
    // SP is printed as stored, still pointing at the PC's word and not moved past it. The rebuild
    // command writes game-rebuilt.bin because game.bin would overwrite the input.
    EXPECT_NE(
        run.out.find("\n; AF=ABCD BC=7777 DE=6666 HL=5555 IX=9999 IY=8888 SP=7FFE PC=9000"
                     "\n; AF'=4444 BC'=3333 DE'=2222 HL'=1111 I=3F R=42 IM 1 IFF2=1 border "
                     "7\n; The image again, byte for byte:\n;   pasmo game.asm game-rebuilt.bin"
                     "\n\tORG 4000h\n"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nL9000:\n\tLD A,05h\n\tJR L9000\n"), std::string::npos) << run.out;
    // From standard input, named: the same source under another name.
    const auto piped = disasm({"-f", "sna", "-"}, std::string(sna.begin(), sna.end()));
    EXPECT_EQ(piped.status, 0) << piped.err;
    // Compared from ORG on, since the header lines above it depend on the input's name.
    EXPECT_EQ(piped.out.substr(piped.out.find("\tORG")), run.out.substr(run.out.find("\tORG")));
}

TEST(DisasmFileFormats, CutShortAndMalformedFilesNameTheOffsetAndReason) {
    // A 27-byte header and 49152 bytes of RAM make 49179.
    const Bytes sna_48k = joined({sna_header(0x8000), filled(0xC000)});
    // The four bytes hold the PC, the paging value at 49181 and one more. Page 0 at C000 leaves
    // five pages to follow, 131103 bytes in total; page 5 is already in the first 48K, so paging
    // it in leaves six, 147487 in total.
    const Bytes sna_128k = joined({sna_48k, {0, 0x80, 0, 0}, filled(5 * 0x4000)});
    // A PC that is not 0 makes this version 1, whose compressed data starts right at offset 30.
    const Bytes z80_v1 = z80_header(0x8000, true);
    // One full 16K page, so a single byte more overruns it.
    const Bytes page = compress(filled(0x4000).data(), 0x4000);
    const Bytes v3 = z80_v23(54, 0);
    // 21 bytes: a length word, the flag at 2, the type at 3 and the checksum at 20. It announces 4
    // bytes at 8000.
    const Bytes tap_code = tap_header(3, "x", 4, 0x8000, 0);
    // Offsets count from the start of the file and point at the failing place. In long.com,
    // loading starts at 0100, so byte 65280 would be the first at 10000. In long-run.z80, 49151
    // zeros pack into 193 runs of 4 bytes, so the extra run starts at 30 + 772 = 802 with room for
    // one byte and asks for two.
    const struct {
        std::string name;
        std::string format;
        Bytes bytes;
        std::string message;
        // Set where the header is short, lacks "AB" or points outside 4000-BFFF. An INIT of 7000
        // is within that range, so init.rom is still told as a cartridge and runs both ways.
        bool named_only = false;  // not told by its contents
    } cases[] = {
        {"long.com", "com", filled(0xFF01), "offset 65280: a CP/M program past FFFF"},
        {"empty.com", "com", {}, "holds no bytes"},
        {"short.rom",
         "msxrom",
         {'A', 'B', 0x10, 0x40},
         "offset 4: cut short: a cartridge header "
         "has 16 bytes",
         true},
        {"cd.rom", "msxrom", with(msx_rom(0x4010, 0, 0, 0, 32), 0, {'C', 'D'}),
         "offset 0: no \"AB\" cartridge header", true},
        {"low.rom", "msxrom", msx_rom(0, 0x0010, 0, 0, 32),
         "offset 4: STATEMENT 0010 lies outside 4000-BFFF", true},
        {"init.rom", "msxrom", msx_rom(0x7000, 0, 0, 0, 32),
         "offset 2: INIT 7000 lies outside the cartridge"},
        {"big.rom", "msxrom", msx_rom(0x8010, 0, 0, 0, 0x8001),
         "offset 32768: a cartridge of 32769 bytes at 8000 passes FFFF"},
        {"short.sna", "sna", filled(100), "offset 100: cut short: a 48K snapshot has 49179 bytes"},
        {"im3.sna", "sna", with(sna_48k, 25, {3}), "offset 25: interrupt mode 3"},
        {"sp.sna", "sna", with(sna_48k, 23, {0xFE, 0x3F}),
         "offset 23: SP 3FFE lies outside RAM: the PC is not on it"},
        {"top.sna", "sna", with(sna_48k, 23, {0xFF, 0xFF}),
         "offset 23: SP FFFF lies outside RAM: the PC is not on it"},
        {"header.sna", "sna", joined({sna_48k, {0, 0}}),
         "offset 49181: cut short: a 128K snapshot's header ends at 49183"},
        {"128.sna", "sna", Bytes(sna_128k.begin(), sna_128k.end() - 1),
         "offset 131102: cut short: a 128K snapshot with page 0 at C000 has 131103 bytes"},
        {"paged5.sna", "sna", with(sna_128k, 49181, {5}),
         "offset 131103: cut short: a 128K snapshot with page 5 at C000 has 147487 bytes"},
        {"long.sna", "sna", joined({sna_128k, {0}}),
         "offset 131103: the file goes on past the snapshot's end"},
        {"short.z80", "z80", filled(20), "offset 20: cut short: the header has 30 bytes"},
        {"stored.z80", "z80", joined({z80_header(0x8000, false), filled(100)}),
         "offset 130: cut short: 49152 bytes of RAM after the header"},
        {"cut.z80", "z80", joined({z80_v1, {0xED, 0xED, 0xFF}}),
         "offset 33: cut short: in compressed data"},
        {"ended.z80", "z80", joined({z80_v1, {0x01, 0x02}}),
         "offset 32: cut short: in compressed data"},
        {"empty-run.z80", "z80", joined({z80_v1, {0xED, 0xED, 0x00, 0x00}}),
         "offset 30: a run of no bytes"},
        {"long-run.z80", "z80",
         joined({z80_v1, compress(filled(0xBFFF).data(), 0xBFFF), {0xED, 0xED, 0x02, 0x00}}),
         "offset 802: a run past the end of the memory it fills"},
        {"v2.z80", "z80", joined({z80_header(0, false), {30, 0}}),
         "offset 30: a version 2 or 3 header of 30 more bytes, not 23, 54 or 55"},
        {"v3.z80", "z80", Bytes(v3.begin(), v3.begin() + 40),
         "offset 40: cut short: the header has 86 bytes"},
        {"scorpion.z80", "z80", with(v3, 34, {10}),
         "offset 34: machine 10 is no 48K or 128K Spectrum"},
        {"samram.z80", "z80", z80_v23(23, 2), "offset 34: machine 2 is no 48K or 128K Spectrum"},
        {"page.z80", "z80", joined({v3, {0x10, 0x00}}),
         "offset 86: cut short: a page's 3-byte header"},
        {"page-data.z80", "z80", joined({v3, {100, 0, 8}, filled(99)}),
         "offset 188: cut short: page 8 has 100 bytes"},
        {"twice.z80", "z80", joined({v3, z80_page(8, page), z80_page(8, page)}),
         "offset " + std::to_string(86 + 3 + page.size() + 2) + ": page 8 twice"},
        {"missing.z80", "z80", joined({v3, z80_page(8, page), z80_page(4, page)}),
         "offset " + std::to_string(86 + 2 * (3 + page.size())) +
             ": cut short: page 5 for C000 is missing"},
        {"overrun.z80", "z80", joined({v3, z80_page(8, joined({page, {0x00}}))}),
         "offset " + std::to_string(86 + 3 + page.size()) +
             ": page 8: compressed data past its 16K"},
        {"length.tap", "tap", {0x13}, "offset 0: cut short: a block's length"},
        {"tiny.tap",
         "tap",
         {0x01, 0x00, 0x00},
         "offset 0: a block too short for its flag and "
         "checksum"},
        {"block.tap", "tap", Bytes(tap_code.begin(), tap_code.end() - 1),
         "offset 20: cut short: the block at 0 has 19 bytes"},
        {"sum.tap", "tap", with(tap_code, 20, {static_cast<std::uint8_t>(tap_code[20] ^ 1)}),
         "offset 0: checksum does not match"},
        {"type.tap", "tap", tap_header(7, "x", 4, 0x8000, 0),
         "offset 3: a header of unknown type 7"},
        {"lone.tap", "tap", tap_code, "offset 21: cut short: the header at 0 has no data block"},
        {"headers.tap", "tap", joined({tap_code, tap_code}),
         "offset 21: a header where the data of the header at 0 should be"},
        {"size.tap", "tap", joined({tap_code, tap_block(0xFF, {1, 2, 3, 4, 5})}),
         "offset 21: a data block of 5 bytes where its header says 4"},
        {"top.tap", "tap",
         joined({tap_header(3, "top", 4, 0xFFFE, 0), tap_block(0xFF, {1, 2, 3, 4})}),
         "offset 0: code 'top' at FFFE past FFFF"},
        {"overlap.tap", "tap",
         joined({tap_code, tap_block(0xFF, {1, 2, 3, 4}), tap_header(3, "y", 1, 0x8003, 0),
                 tap_block(0xFF, {5})}),
         "offset 29: code 'y' at 8003 over other bytes of an earlier block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written once, so both runs read the same file and the message has the same path.
        const std::string path = file(c.name, c.bytes);
        // Told by the extension, or named: the same message.
        std::vector<std::vector<std::string>> runs = {{"--format=" + c.format, path}};
        if (!c.named_only) runs.push_back({path});
        for (const std::vector<std::string>& arguments : runs) {
            const auto run = disasm(arguments);
            // The whole of standard error is compared, so a second message would fail too.
            EXPECT_EQ(run.err, "kiro-disasm: " + path + ": " + c.message + "\n");
            EXPECT_EQ(run.status, 1);
            // A malformed file must not leave part of a source on standard output.
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
