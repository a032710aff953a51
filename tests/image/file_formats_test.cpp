// SPDX-License-Identifier: MIT
// The file formats: each built here from its layout, loaded, and its memory image, entry
// points, names and notes compared with what was put in; how a format is told.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kiro/file_formats.h"
#include "support/file_layouts.h"

namespace {

using namespace kiro_test::layouts;

// 48K of RAM with what compression finds hard: runs of ED, a single ED before a run, runs
// across the pages' bounds, and noise.
Bytes awkward_ram() {
    // Index 0 stands for address 4000, so an index is the address less 4000.
    Bytes ram(0xC000);
    // The seed is fixed and the standard defines the numbers mt19937 gives, so the noise is the
    // same on every platform. A distribution object would not promise that.
    std::mt19937 random(7);
    for (std::uint8_t& byte : ram) byte = static_cast<std::uint8_t>(random());
    // This run lies across 8000, the bound between two 16K pages: version 1 files compress it in
    // one piece, the later versions in two.
    for (std::size_t k = 0x3F00; k < 0x4100; ++k) ram[k] = 0xAA;  // 7F00-80FF
    for (std::size_t k = 0x100; k < 0x110; ++k) ram[k] = 0xED;
    // A lone ED followed by 15 equal bytes, 4200 and 4201-420F. ED also opens a compressed run, so
    // the byte after a single one needs special care from the compressor.
    ram[0x200] = 0xED;
    for (std::size_t k = 0x201; k < 0x210; ++k) ram[k] = 0x00;
    // An ED as the very last byte of memory, FFFF, and below as the last of the first page, 7FFF,
    // where no byte follows it in its block. The second must be written after the run of AA, which
    // it cuts in two.
    ram[0xBFFF] = 0xED;
    ram[0x7FFF] = 0xED;
    return ram;
}

// Shared by the headers built below and by the entry expected from them.
constexpr std::uint16_t pc = 0x9000;

// Version 1 holds the 48K as a single block without length or page number. When compressed, it
// ends with the marker 00 ED ED 00; when stored, the bytes simply run to the end of the file.
Bytes z80_version_1(const Bytes& ram, bool compressed) {
    Bytes file = z80_header(pc, compressed);
    if (compressed) {
        append(file, compress(ram.data(), ram.size()));
        file.insert(file.end(), {0x00, 0xED, 0xED, 0x00});
    } else {
        append(file, ram);
    }
    return file;
}

// Describes one 16K block to be written. data is borrowed from the caller's memory and must have
// 4000h readable bytes.
struct Page {
    unsigned number;
    const std::uint8_t* data;
    bool stored;  // uncompressed, length FFFF
};

// A PC of 0 in the first header marks a later version; the real PC follows in the extra header.
// extra is that header's length, 23 for version 2 and 54 or 55 for version 3.
Bytes z80_version_2_or_3(unsigned extra, unsigned machine, unsigned port,
                         const std::vector<Page>& pages) {
    Bytes file = z80_header(0, false);
    add_word(file, extra);
    add_word(file, pc);
    file.insert(file.end(), {static_cast<std::uint8_t>(machine), static_cast<std::uint8_t>(port)});
    // The first header takes 30 bytes and the length word 2, and extra counts what comes after
    // that word. With 23 the pages therefore begin at offset 55; the fields not set above become
    // 0.
    file.resize(32 + extra, 0);
    for (const Page& page : pages) {
        const Bytes data =
            page.stored ? Bytes(page.data, page.data + 0x4000) : compress(page.data, 0x4000);
        // Each page is preceded by three bytes, its length and its number, and has no end marker.
        // FFFF is no length but says that 4000h plain bytes follow.
        add_word(file, page.stored ? 0xFFFF : data.size());
        file.push_back(static_cast<std::uint8_t>(page.number));
        append(file, data);
    }
    return file;
}

// All that one load gives, kept together so that a test can look at the image, the contents and
// the result after load returns.
struct Loaded {
    std::unique_ptr<kiro::Image> image = std::make_unique<kiro::Image>();
    kiro::FileContents contents;
    kiro::FileLoad result;
};

// Each call starts from a new image, so whatever a test finds there comes from this one file. A
// failure is left in result for the caller to check.
Loaded load(kiro::FileFormat format, const Bytes& file,
            std::optional<std::uint16_t> origin = std::nullopt) {
    Loaded loaded;
    loaded.result = kiro::load_file(format, file, origin, *loaded.image, loaded.contents);
    return loaded;
}

// Whether image holds exactly bytes from first on, and nothing else.
::testing::AssertionResult holds_only(const kiro::Image& image, std::uint32_t first,
                                      const Bytes& bytes) {
    // The counter is wider than an address because a 16-bit one would wrap from FFFF to 0. The sum
    // below needs the width too: 48K from 4000 end at 10000.
    for (std::uint32_t address = 0; address < kiro::image_size; ++address) {
        const bool inside = address >= first && address < first + bytes.size();
        // The mark is compared as a number with true or false, so a mark other than 0 or 1 counts
        // as a difference as well.
        if (image.present[address] != inside)
            return ::testing::AssertionFailure() << "presence differs at " << address;
        if (inside && image.bytes[address] != bytes[address - first])
            return ::testing::AssertionFailure() << "byte differs at " << address;
    }
    return ::testing::AssertionSuccess();
}

TEST(SpectrumZ80, EveryVersionAndCompressionGivesTheSameMemoryAndEntry) {
    const Bytes ram = awkward_ram();
    // The three 16K pieces of ram by the address they are seen at. The pages below point into ram,
    // so it must stay as it is while the files are built.
    const std::uint8_t* at4000 = ram.data();
    const std::uint8_t* at8000 = ram.data() + 0x4000;
    const std::uint8_t* atC000 = ram.data() + 0x8000;
    // In 48K files page 8 goes to 4000, 4 to 8000 and 5 to C000. In 128K files the number is the
    // RAM page plus 3: 8 is page 5, 5 is page 2, and the low three bits of the port choose the one
    // at C000, so 11 means page 1, number 4. Pages to be passed over carry bytes of another place,
    // so loading one by mistake would show. The machine number depends on the version: 128K is 3
    // in version 2 and 4 in version 3.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"v1 stored", z80_version_1(ram, false)},
        {"v1 compressed", z80_version_1(ram, true)},
        {"v2 48K", z80_version_2_or_3(
                       23, 0, 0, {{8, at4000, false}, {4, at8000, false}, {5, atC000, false}})},
        {"v3 48K, pages out of order, one stored, a ROM page passed over",
         z80_version_2_or_3(
             54, 0, 0,
             {{0, atC000, false}, {5, atC000, true}, {8, at4000, false}, {4, at8000, false}})},
        {"v3 128K, page 1 at C000, others passed over", z80_version_2_or_3(55, 4, 0x11,
                                                                           {{3, at4000, false},
                                                                            {4, atC000, false},
                                                                            {5, at8000, false},
                                                                            {8, at4000, false},
                                                                            {10, at8000, false}})},
        {"v2 128K, page 2 at C000 seen twice",
         z80_version_2_or_3(23, 3, 0x02, {{5, at8000, false}, {8, at4000, false}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(kiro::FileFormat::z80, c.file);
        ASSERT_TRUE(loaded.result.ok()) << loaded.result.error;
        // The case is told by the word "twice" in its name, so renaming it would change what is
        // expected.
        const bool page_2_twice = std::string(c.name).find("twice") != std::string::npos;
        Bytes expected = ram;
        // With page 2 paged in, C000-FFFF shows the same bytes as 8000-BFFF, so the noise ram has
        // there is replaced.
        if (page_2_twice) std::copy(at8000, at8000 + 0x4000, expected.begin() + 0x8000);
        EXPECT_TRUE(holds_only(*loaded.image, 0x4000, expected));
        EXPECT_EQ(loaded.contents.entries, std::vector<std::uint16_t>{pc});
        // Fatal, since the next lines index the notes.
        ASSERT_GE(loaded.contents.notes.size(), 2u);
        EXPECT_EQ(loaded.contents.notes[0],
                  "AF=1234 BC=5678 DE=0E0D HL=9ABC IX=1A19 IY=1817 SP=8000 PC=9000");
        EXPECT_EQ(loaded.contents.notes[1],
                  "AF'=1516 BC'=100F DE'=1211 HL'=1413 I=3F R=C2 IM 2 IFF1=1 IFF2=0 border 5");
    }
    // Taken by position: this must remain the version 3 128K case. Its file holds only pages 0 and
    // 7 of the five named as not disassembled; the note lists whatever is not seen, stored or not.
    const Loaded paged = load(kiro::FileFormat::z80, cases[4].file);
    EXPECT_EQ(paged.contents.notes.back(),
              "128K: pages 5, 2 and 1 at 4000, 8000 and C000; pages 0, 3, 4, 6, 7 are not "
              "disassembled");
}

TEST(SpectrumSna, FortyEightKTakesThePCFromTheStackAndKeepsTheStack) {
    Bytes ram = awkward_ram();
    // A 48K SNA has no field for the PC: it lies on the stack, low byte first, so 34 at 7FFE and
    // 92 at 7FFF give 9234.
    ram[0x7FFE - 0x4000] = 0x34;  // the PC where SP points
    ram[0x7FFF - 0x4000] = 0x92;
    Bytes file = sna_header(0x7FFE);
    append(file, ram);
    const Loaded loaded = load(kiro::FileFormat::sna, file);
    ASSERT_TRUE(loaded.result.ok()) << loaded.result.error;
    // ram includes the two bytes of the PC, so the loader must leave them where they are. SP is
    // likewise reported as in the header, 7FFE, not moved past them.
    EXPECT_TRUE(holds_only(*loaded.image, 0x4000, ram));
    EXPECT_EQ(loaded.contents.entries, std::vector<std::uint16_t>{0x9234});
    EXPECT_EQ(loaded.contents.notes,
              (std::vector<std::string>{
                  "AF=ABCD BC=7777 DE=6666 HL=5555 IX=9999 IY=8888 SP=7FFE PC=9234",
                  "AF'=4444 BC'=3333 DE'=2222 HL'=1111 I=3F R=42 IM 1 IFF2=1 border 7"}));
}

TEST(SpectrumSna, OneTwentyEightKSeesPagesFiveTwoAndThePagedOne) {
    std::vector<Bytes> pages;
    // Each page is filled with a value of its own, page 5 with 50 and page 2 with 20, so a page in
    // the wrong place shows at its first byte.
    for (unsigned page = 0; page < 8; ++page) pages.emplace_back(0x4000, 0x10 * page);
    // Page 0 is the plain case. Page 5 is already seen at 4000, so it appears twice in the first
    // 48K.
    for (const unsigned paged : {0u, 5u}) {
        SCOPED_TRACE(paged);
        // The file begins with the 48K as seen by the processor; the PC, the port byte and one
        // more byte come only after it.
        Bytes file = sna_header(0x8000);
        append(file, pages[5]);
        append(file, pages[2]);
        append(file, pages[paged]);
        add_word(file, 0x0038);  // in ROM: no entry
        file.insert(file.end(), {static_cast<std::uint8_t>(0x10 | paged), 0});
        // The pages not yet written follow in rising order: five of them when page 0 is paged in,
        // six when it is page 5, because that one was written twice.
        for (unsigned page = 0; page < 8; ++page)
            if (page != 5 && page != 2 && page != paged) append(file, pages[page]);
        const Loaded loaded = load(kiro::FileFormat::sna, file);
        ASSERT_TRUE(loaded.result.ok()) << loaded.result.error;
        Bytes seen = pages[5];
        append(seen, pages[2]);
        append(seen, pages[paged]);
        EXPECT_TRUE(holds_only(*loaded.image, 0x4000, seen));
        EXPECT_TRUE(loaded.contents.entries.empty());
        // Two notes of registers, one about the PC and one about the pages.
        ASSERT_EQ(loaded.contents.notes.size(), 4u);
        EXPECT_EQ(loaded.contents.notes[2], "PC 0038 lies in ROM: no entry point");
        // These 30 characters end right after "4000"; the rest of the note is left out because it
        // varies with the paged page.
        EXPECT_EQ(loaded.contents.notes.back().substr(0, 30),
                  "128K: pages 5, 2 and " + std::to_string(paged) + " at 4000");
    }
}

TEST(MsxRom, OriginFromThePageOfItsPointersAndEntriesWhereNotZero) {
    // The pointers are INIT, STATEMENT, DEVICE and TEXT, then the size. Any that is not zero tells
    // the page: 8020 gives the origin 8000, and with all four zero it is 4000. A given origin wins
    // over the pointers: at 4000 a ROM of 8000h bytes reaches BFFF, so its INIT of 8010 still lies
    // inside.
    const struct {
        Bytes rom;
        std::optional<std::uint16_t> origin;
        std::uint16_t base;
        std::vector<std::uint16_t> entries;
    } cases[] = {
        {msx_rom(0x4010, 0, 0, 0, 0x4000), {}, 0x4000, {0x4010}},
        {msx_rom(0x8010, 0x8020, 0, 0, 0x4000), {}, 0x8000, {0x8010, 0x8020}},
        {msx_rom(0, 0x8020, 0x8030, 0, 0x4000), {}, 0x8000, {0x8020, 0x8030}},
        {msx_rom(0, 0, 0, 0x8010, 0x4000), {}, 0x8000, {}},  // a BASIC program's text
        {msx_rom(0, 0, 0, 0, 0x4000), {}, 0x4000, {}},
        {msx_rom(0x8010, 0, 0, 0, 0x8000), 0x4000, 0x4000, {0x8010}},  // placed by hand
        {msx_rom(0x4010, 0, 0, 0, 0xC000), {}, 0x4000, {0x4010}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        const Loaded loaded = load(kiro::FileFormat::msxrom, c.rom, c.origin);
        ASSERT_TRUE(loaded.result.ok()) << loaded.result.error;
        EXPECT_TRUE(holds_only(*loaded.image, c.base, c.rom));
        EXPECT_EQ(loaded.contents.entries, c.entries);
    }
    // The header's fields are named; TEXT's target is named but stays out of the word table.
    const Loaded basic = load(kiro::FileFormat::msxrom, cases[3].rom);
    // Each label is written with its decimal distance from 8000, so TEXT@16 is the address 8010.
    // The order counts too: TEXT's target comes right after the field that points to it.
    std::vector<std::string> labels;
    for (const kiro::FileLabel& label : basic.contents.labels)
        labels.push_back(label.name + "@" + std::to_string(label.address - 0x8000));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"ROM_ID@0", "ROM_INIT@2", "ROM_STATEMENT@4", "ROM_DEVICE@6",
                                        "ROM_TEXT@8", "TEXT@16", "ROM_RESERVED@10"}));
    for (const kiro::FileBlock& block : basic.contents.blocks)
        if (block.block.kind == kiro::BlockKind::words) {
            // The INIT, STATEMENT and DEVICE words take 8002-8007, and TEXT's own word starts at
            // 8008.
            EXPECT_LT(block.block.last, 0x8008);
        }
}

TEST(SpectrumTap, CodeBlocksAtTheirAddressesNamedAfterTheirHeaders) {
    const Bytes code{0x21, 0x00, 0x40, 0xC9};
    // One BASIC line: number 10 with its high byte first, the length 2 with its low byte first,
    // then REM and the line end.
    const Bytes basic{0x00, 0x0A, 0x02, 0x00, 0xEA, 0x0D};
    Bytes tap = tap_header(0, "run", basic.size(), 10, basic.size());
    append(tap, tap_block(0xFF, basic));
    // The names test how labels are made. The first gets an underscore before its digit and
    // another for its space; the second then comes out the same and gets _2 added. The third has
    // no printable character, so it has no label and shows as dots in its note.
    for (const auto& [name, address] : {std::pair<std::string_view, unsigned>{"2nd part", 0x8000},
                                        {"2nd_part", 0x9000},
                                        {"\x7F\x01", 0xA000},
                                        {"HL", 0xB000}}) {
        append(tap, tap_header(3, name, code.size(), address, 0x8000));
        append(tap, tap_block(0xFF, code));
    }
    // The offset of the next block, taken before it is appended; the note gives it in decimal.
    const std::size_t headerless = tap.size();
    append(tap, tap_block(0x42, code));  // a turbo loader's own block
    const Loaded loaded = load(kiro::FileFormat::tap, tap);
    ASSERT_TRUE(loaded.result.ok()) << loaded.result.error;
    for (const unsigned address : {0x8000u, 0x9000u, 0xA000u, 0xB000u})
        for (std::size_t k = 0; k < code.size(); ++k)
            EXPECT_EQ(loaded.image->bytes[address + k], code[k]);
    std::vector<std::string> labels;
    for (const kiro::FileLabel& label : loaded.contents.labels) labels.push_back(label.name);
    EXPECT_EQ(labels, (std::vector<std::string>{"_2nd_part", "_2nd_part_2", "HL"}));
    EXPECT_EQ(
        loaded.contents.notes,
        (std::vector<std::string>{"program 'run', 6 bytes, autostart line 10: not "
                                  "disassembled",
                                  "code '2nd part' at 8000-8003", "code '2nd_part' at 9000-9003",
                                  "code '..' at A000-A003", "code 'HL' at B000-B003",
                                  "headerless block at " + std::to_string(headerless) +
                                      ", flag 42, 4 bytes: not disassembled"}));
    // The headers tell where code is loaded, not where it starts, so no entry is made from them.
    EXPECT_TRUE(loaded.contents.entries.empty());
}

TEST(FileFormats, ToldBySignatureOrElseByExtension) {
    const Bytes rom = msx_rom(0x4010, 0, 0, 0, 32);
    const Bytes not_rom = msx_rom(0x0010, 0, 0, 0, 32);  // "AB" at the start of plain code
    const Bytes hex{':', '0', '0', '0', '0', '0', '0', '0', '1', 'F', 'F', '\n'};
    const Bytes code{0x3E, 0x01, 0xC9};
    // A signature wins over .bin and over no extension at all, but .tap wins over the ROM's "AB".
    // Upper and lower case are alike in an extension. A dot in a directory's name does not begin
    // one, nor does the dot that begins the file name, and .rom without a good header falls back
    // to binary.
    const struct {
        const Bytes& bytes;
        std::string_view path;
        kiro::FileFormat format;
    } cases[] = {
        {rom, "game.bin", kiro::FileFormat::msxrom},
        {rom, "-", kiro::FileFormat::msxrom},
        {not_rom, "code.rom", kiro::FileFormat::binary},
        {hex, "code.bin", kiro::FileFormat::intel_hex},
        {code, "GAME.SNA", kiro::FileFormat::sna},
        {code, "x.z80", kiro::FileFormat::z80},
        {code, "x.Tap", kiro::FileFormat::tap},
        {code, "dir.com/x", kiro::FileFormat::binary},
        {code, "prog.com", kiro::FileFormat::com},
        {rom, "x.tap", kiro::FileFormat::tap},
        {code, ".com", kiro::FileFormat::binary},
        {code, "x.rom", kiro::FileFormat::binary},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kiro::detect_file_format(c.bytes, c.path), c.format) << c.path;
    // Each format's name must lead back to the same format. The list is written by hand, so a new
    // format has to be added here.
    for (const auto format : {kiro::FileFormat::binary, kiro::FileFormat::intel_hex,
                              kiro::FileFormat::com, kiro::FileFormat::msxrom,
                              kiro::FileFormat::sna, kiro::FileFormat::z80, kiro::FileFormat::tap})
        EXPECT_EQ(kiro::file_format_named(kiro::file_format_name(format)), format);
    // "auto" names no format and gives an empty result.
    EXPECT_FALSE(kiro::file_format_named("auto"));
}

}  // namespace
