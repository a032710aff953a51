// SPDX-License-Identifier: MIT
// The analysis on small images: what is code and what data, by tracing, linear decoding and
// blocks, and where the labels stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/analysis_state.h"
#include "image/reference_filter.h"
#include "kiro/analysis.h"

namespace {

// One image and what the analysis should make of it. The strings items and labels have one
// character per byte, so both must be as long as bytes. With no entries the image is decoded
// linearly instead of traced.
struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;  // at 0000
    std::vector<std::uint16_t> entries;
    std::vector<kiro::Block> blocks;
    std::string items;   // per byte: c code, r code_rest, d data, w word, x word_rest, t text
    std::string labels;  // per byte: L where a label stands, '.' elsewhere
};

// Gives each kind of item a letter, so that a whole image compares as one string and a failure
// shows where it differs. No expected string holds '-' or '?', so an absent byte or a value
// outside the enumeration fails the comparison.
char letter(kiro::Item item) {
    switch (item) {
        case kiro::Item::absent: return '-';
        case kiro::Item::data: return 'd';
        case kiro::Item::code: return 'c';
        case kiro::Item::code_rest: return 'r';
        case kiro::Item::word: return 'w';
        case kiro::Item::word_rest: return 'x';
        case kiro::Item::text: return 't';
    }
    return '?';
}

struct Analysed {
    std::unique_ptr<kiro::Image> image = std::make_unique<kiro::Image>();
    std::unique_ptr<kiro::Analysis> analysis = std::make_unique<kiro::Analysis>();
};

// Loads the bytes at 0000, so an index into c.bytes is also an address. The tests that look up
// names afterwards keep the case and the symbols alive beside the result.
Analysed analyse(const Case& c, std::span<const kiro::Symbol> symbols = {}) {
    Analysed out;
    EXPECT_TRUE(kiro::load_binary(c.bytes, 0, *out.image).ok());
    kiro::AnalysisOptions options;
    options.entries = c.entries;
    options.blocks = c.blocks;
    options.symbols = symbols;
    kiro::analyse(*out.image, options, *out.analysis);
    return out;
}

TEST(Analysis, ClassifiesEachByte) {
    using kiro::BlockKind;
    // The second case, traced: JR NZ at 0000 leads to 0004 and also falls through to LD A,1 at
    // 0002. Both paths meet at the RET at 0004, so the FF at 0005 is not reached and stays data.
    // In the case of the later block, the entry 7 lies past the four bytes: it selects tracing but
    // reaches nothing, so the code at 0002 and 0003 comes from the block alone.
    const Case cases[] = {
        {"data after an unconditional JP; the target traced",
         {0xC3, 0x05, 0x00, 0xFF, 0xFF, 0x00, 0x76},
         {0},
         {},
         "crrddcc",
         "L....L."},
        {"a conditional branch falls through; RET ends",
         {0x20, 0x02, 0x3E, 0x01, 0xC9, 0xFF},
         {0},
         {},
         "crcrcd",
         "L...L."},
        {"code reached only through RST",
         {0xCF, 0xC9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC9},
         {0},
         {},
         "ccddddddc",
         "L.......L"},
        {"a target inside an instruction labels the instruction and is not decoded again",
         {0x21, 0x00, 0xC3, 0xC3, 0x01, 0x00},
         {0},
         {},
         "crrcrr",
         "L....."},
        {"JP (HL) ends the flow; a word table's entries are traced",
         {0xE9, 0x05, 0x00, 0x06, 0x00, 0xC9, 0x76},
         {0},
         {{BlockKind::words, 1, 4}},
         "cwxwxcc",
         "L....LL"},
        {"without entry points every byte is decoded, data after JP too",
         {0xC3, 0x05, 0x00, 0x3E, 0x01, 0x00},
         {},
         {},
         "crrcrc",
         ".....L"},
        {"an instruction cut short at the end of the image stays data",
         {0x00, 0xCD, 0x34},
         {},
         {},
         "cdd",
         "..."},
        {"tracing stops at a forced block; linear decoding goes on after it",
         {0x00, 0x3E, 0x01, 0x00},
         {},
         {{BlockKind::bytes, 2, 2}},
         "cddc",
         "...."},
        {"a later block wins; a code block decodes whatever the flow",
         {0xC9, 0x41, 0x42, 0x00},
         {7},
         {{BlockKind::text, 0, 3}, {BlockKind::code, 2, 3}},
         "ttcc",
         "...."},
        {"a code block that ends in RET does not flow on while tracing",
         {0xC9, 0x3E, 0x01, 0x76},
         {3},
         {{BlockKind::code, 0, 0}},
         "cddc",
         "...L"},
        {"an odd byte left in a word table is data",
         {0x00, 0x00, 0x00},
         {},
         {{BlockKind::words, 0, 2}},
         "wxd",
         "L.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Analysed out = analyse(c);
        std::string items;
        std::string labels;
        for (std::size_t k = 0; k < c.bytes.size(); ++k) {
            items += letter(out.analysis->item[k]);
            labels += out.analysis->labelled[k] ? 'L' : '.';
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(labels, c.labels);
        // The address after the last byte must stay absent, so no item may spill over the end of
        // the image.
        EXPECT_EQ(out.analysis->item[c.bytes.size()], kiro::Item::absent);
    }
}

// The tracing rules, each with a look-alike that it leaves alone; the image at 0000 traced
// from 0000.
struct RuleCase {
    // Printed with a failure, as the rows of the table have no other name.
    const char* why;
    std::vector<std::uint8_t> bytes;
    // Each entry gives the address of the called routine, how its inline bytes end and, for a
    // count, how many there are. {8, count, 2} makes the two bytes after a CALL 0008 data; the
    // other kinds find their end in the bytes and leave the number 0.
    std::vector<kiro::InlineData> inline_data;
    // Addresses of routines that do not come back. An unconditional CALL to one ends the flow; a
    // conditional one still falls through, since the call may not be taken.
    std::vector<std::uint16_t> no_return;
    std::string items;
    std::string labels;
};

// One letter per address from 0000. The size is not checked against the analysis, so pass the
// number of bytes loaded.
std::string items_of(const kiro::Analysis& analysis, std::size_t size) {
    std::string items;
    for (std::size_t k = 0; k < size; ++k) items += letter(analysis.item[k]);
    return items;
}

// The companion of items_of, with 'L' only where a label stands on the byte itself, not where an
// address merely falls inside a labelled item.
std::string labels_of(const kiro::Analysis& analysis, std::size_t size) {
    std::string labels;
    for (std::size_t k = 0; k < size; ++k) labels += analysis.labelled[k] ? 'L' : '.';
    return labels;
}

TEST(Analysis, FollowsTheTracingRules) {
    using kiro::InlineKind;
    // CALL 0008, then 41 42, a RET at 0005 and the routine's RET at 0008. With a count of 2 the
    // flow resumes at 0005. Without it 41 and 42 decode as one-byte loads, so the same bytes show
    // both outcomes.
    const std::vector<std::uint8_t> call_inline = {0xCD, 0x08, 0x00, 0x41, 0x42,
                                                   0xC9, 0xFF, 0xFF, 0xC9};
    // RST 08h, then 41 42 00 C9. As a zero-ended string the data is 0001 to 0003 and the flow
    // resumes at the RET at 0004. As bit7 the zero does not stop it: C9 is the first byte with bit
    // 7 set and belongs to the data, so the flow resumes at 0005 and runs through the three FF to
    // 0008.
    const std::vector<std::uint8_t> rst_string = {0xCF, 0x41, 0x42, 0x00, 0xC9,
                                                  0xFF, 0xFF, 0xFF, 0xC9};
    // CALL 0005 / LD A,1 / HALT. The HALT is the routine as well as what follows the LD, so only
    // 0003 and 0004 show whether the call was taken to return.
    const std::vector<std::uint8_t> call_halt = {0xCD, 0x05, 0x00, 0x3E, 0x01, 0x76};
    const RuleCase cases[] = {
        {"inline data after a CALL: a count",
         call_inline,
         {{8, InlineKind::count, 2}},
         {},
         "crrddcddc",
         "L.......L"},
        {"without it the bytes are instructions", call_inline, {}, {}, "crrcccddc", "L.......L"},
        {"inline data for another routine",
         call_inline,
         {{9, InlineKind::count, 2}},
         {},
         "crrcccddc",
         "L.......L"},
        {"inline data after a conditional CALL: to a zero byte",
         {0xDC, 0x07, 0x00, 0x41, 0x00, 0xC9, 0xFF, 0xC9},
         {{7, InlineKind::string, 0}},
         {},
         "crrddcdc",
         "L......L"},
        {"inline data after RST: to a zero byte",
         rst_string,
         {{8, InlineKind::string, 0}},
         {},
         "cdddcdddc",
         "L.......L"},
        {"inline data after RST: to a byte with bit 7 set",
         rst_string,
         {{8, InlineKind::bit7, 0}},
         {},
         "cddddcccc",
         "L.......L"},
        {"inline data that runs off the image ends the flow",
         {0xCF, 0x41, 0x42},
         {{8, InlineKind::string, 0}},
         {},
         "cdd",
         "L.."},
        {"a CALL that does not return", call_halt, {}, {5}, "crrddc", "L....L"},
        {"a CALL that returns", call_halt, {}, {}, "crrcrc", "L....L"},
        {"a conditional CALL of a routine that does not return falls through",
         {0xCC, 0x05, 0x00, 0x3E, 0x01, 0x76},
         {},
         {5},
         "crrcrc",
         "L....L"},
        {"IM 1 makes 0038 code",
         [] {
             // Long enough for 0038 to be the last byte. ED 56 is IM 1 and the RET after it ends
             // the flow, so nothing but the interrupt mode can make 0038 code.
             std::vector<std::uint8_t> bytes(0x39, 0xFF);
             bytes[0] = 0xED, bytes[1] = 0x56, bytes[2] = 0xC9, bytes[0x38] = 0xC9;
             return bytes;
         }(),
         {},
         {},
         std::string("crc").append(0x35, 'd').append("c"),
         std::string("L").append(0x37, '.').append("L")},
        {"IM 0 does not",
         [] {
             // The same image but for the second byte, ED 46 being IM 0, so a difference in the
             // result can come from the mode alone.
             std::vector<std::uint8_t> bytes(0x39, 0xFF);
             bytes[0] = 0xED, bytes[1] = 0x46, bytes[2] = 0xC9, bytes[0x38] = 0xC9;
             return bytes;
         }(),
         {},
         {},
         std::string("crc").append(0x36, 'd'),
         std::string("L").append(0x38, '.')},
        {"LD HL,nn / PUSH HL / JP: nn is code",
         {0x21, 0x07, 0x00, 0xE5, 0xC3, 0x08, 0x00, 0x76, 0xC9},
         {},
         {},
         "crrccrrcc",
         "L......LL"},
        {"LD HL,nn / PUSH HL / something else / JP: nn is not",
         {0x21, 0x0A, 0x00, 0xE5, 0x3E, 0x01, 0xC3, 0x0B, 0x00, 0x00, 0x41, 0xC9},
         {},
         {},
         "crrccrcrrddc",
         "L.........LL"},
        {"JP (HL) and a row of JP nn after it",
         {0xE9, 0xC3, 0x07, 0x00, 0xC3, 0x08, 0x00, 0xC9, 0xC9},
         {},
         {},
         "ccrrcrrcc",
         "LL.....LL"},
        {"JP (HL) and a lone JP nn",
         {0xE9, 0xC3, 0x07, 0x00, 0x41, 0x42, 0x43, 0xC9},
         {},
         {},
         "cddddddd",
         "L......."},
        {"LD HL,table / ADD HL,DE / a word fetched / JP (HL): the table, to a word out of the "
         "image",
         {0x21, 0x0A, 0x00, 0x19, 0x5E, 0x23, 0x56, 0xEB, 0xE9, 0x00, 0x0E, 0x00, 0x0F, 0x00, 0xC9,
          0xC9},
         {},
         {},
         "crrccccccdwxwxcc",
         "L.........L...LL"},
        {"the same with the address in BC, which ADD HL,DE does not add",
         {0x01, 0x0A, 0x00, 0x19, 0x5E, 0x23, 0x56, 0xEB, 0xE9, 0x00, 0x0E, 0x00, 0x0F, 0x00, 0xC9,
          0xC9},
         {},
         {},
         "crrccccccddddddd",
         "L..............."},
        {"JP (HL) and JP nn that lead out of the image",
         {0xE9, 0xC3, 0x00, 0x80, 0xC3, 0x00, 0x80},
         {},
         {},
         "cdddddd",
         "L......"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.why);
        Analysed out;
        ASSERT_TRUE(kiro::load_binary(c.bytes, 0, *out.image).ok());
        // An entry at 0000 for each case selects tracing; without one, linear decoding would turn
        // unreached bytes into code and hide what the rules do.
        const std::uint16_t entries[] = {0};
        kiro::AnalysisOptions options;
        options.entries = entries;
        options.inline_data = c.inline_data;
        options.no_return = c.no_return;
        kiro::analyse(*out.image, options, *out.analysis);
        EXPECT_EQ(items_of(*out.analysis, c.bytes.size()), c.items);
        EXPECT_EQ(labels_of(*out.analysis, c.bytes.size()), c.labels);
    }
}

// Two tables through one dispatch routine (LD C,A / LD B,0 / ADD HL,BC twice / a word
// fetch / JP (HL)): both are kept for its JP (HL), and both tables' entries are code.
TEST(Analysis, KeepsEveryTableOfASharedDispatchRoutine) {
    // The main code at 0000 loads HL with 000D, then with 0011, and calls 0013 after each. The
    // word at 000D is 001D and the word at 0011 is 001E, both a RET. The FF FF between them points
    // outside the image, so it ends the first table and stays data. The routine's JP (HL) stands
    // at 001C.
    const std::vector<std::uint8_t> bytes = {0x21, 0x0D, 0x00, 0xCD, 0x13, 0x00, 0x21, 0x11,
                                             0x00, 0xCD, 0x13, 0x00, 0xC9, 0x1D, 0x00, 0xFF,
                                             0xFF, 0x1E, 0x00, 0x4F, 0x06, 0x00, 0x09, 0x09,
                                             0x7E, 0x23, 0x66, 0x6F, 0xE9, 0xC9, 0xC9};
    Analysed out;
    ASSERT_TRUE(kiro::load_binary(bytes, 0, *out.image).ok());
    const std::uint16_t entries[] = {0};
    kiro::AnalysisOptions options;
    options.entries = entries;
    kiro::analyse(*out.image, options, *out.analysis);
    EXPECT_EQ(items_of(*out.analysis, bytes.size()), "crrcrrcrrcrrcwxddwxccrccccccccc");
    // Collects the targets of both tables in the order they are stored, so the comparison below
    // fixes that order too.
    std::vector<std::uint16_t> tables;
    // Goes by the stored count, since jump_tables is read here directly from the analysis state
    // and not through an accessor.
    for (std::size_t k = 0; k < out.analysis->jump_table_count; ++k) {
        const kiro::JumpTable& table = out.analysis->jump_tables[k];
        EXPECT_EQ(table.jump, 0x1C);
        for (std::size_t entry = 0; entry < table.count; ++entry)
            tables.push_back(kiro::jump_target(*out.image, table, entry));
    }
    EXPECT_EQ(tables, (std::vector<std::uint16_t>{0x1D, 0x1E}));
    ASSERT_NE(kiro::jump_table_at(*out.analysis, 0x1C), nullptr);
    // Two tables share the jump at 001C, and the lookup by jump gives the first, at 000D. Code
    // that needs both has to go through the array.
    EXPECT_EQ(kiro::jump_table_at(*out.analysis, 0x1C)->table, 0x0D);
    // 001B is the LD L,A just before the jump: an address that is not itself a table's jump gives
    // null.
    EXPECT_EQ(kiro::jump_table_at(*out.analysis, 0x1B), nullptr);
}

// POP HL before JP (HL), with only INC SP or other POPs between: a return (sdcc's, from a
// function that drops its arguments), not a jump left unfollowed.
TEST(Analysis, AJumpToThePoppedAddressReturns) {
    // The field jump is the first byte of the jump instruction, so for JP (IX) it is the DD prefix
    // at 0001 and not the E9. The cases that fail each break one condition: HL changed after the
    // POP, no POP HL at all, or a jump through another register.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint16_t jump;
        bool returns;
    } cases[] = {
        {{0xE1, 0x33, 0xE9}, 2, true},
        {{0xE1, 0xD1, 0x33, 0x33, 0xE9}, 4, true},
        {{0xE1, 0xE9}, 1, true},
        {{0xE1, 0x23, 0xE9}, 2, false},  // INC HL: not the address popped
        {{0x33, 0xE9}, 1, false},
        {{0xE1, 0xDD, 0xE9}, 1, false},  // JP (IX)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        Analysed out;
        ASSERT_TRUE(kiro::load_binary(c.bytes, 0, *out.image).ok());
        const std::uint16_t entries[] = {0};
        kiro::AnalysisOptions options;
        options.entries = entries;
        kiro::analyse(*out.image, options, *out.analysis);
        // Asks about the finished analysis, so the image has to be traced first for the
        // instructions before the jump to be known.
        EXPECT_EQ(kiro::returns_through_hl(*out.analysis, c.jump), c.returns);
    }
}

// 0000, the restart vectors and 0066, each a RET in a block of FF that tracing would
// otherwise take for RST 38h.
TEST(Analysis, TracesTheVectorsWhenAsked) {
    // 0067 hex bytes, so that 0066 is the last one. The expected strings start as all data without
    // labels, and the loop marks the vectors in them as it writes each RET.
    std::vector<std::uint8_t> bytes(0x67, 0xFF);
    std::string vectors(bytes.size(), 'd');
    std::string vector_labels(bytes.size(), '.');
    for (const std::size_t vector : {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x66}) {
        bytes[vector] = 0xC9;
        vectors[vector] = 'c';
        vector_labels[vector] = 'L';
    }
    // What the same image gives from the single entry 0008: one RET, one label, and the other
    // vectors left as data.
    std::string one(bytes.size(), 'd');
    std::string one_label(bytes.size(), '.');
    one[0x08] = 'c';
    one_label[0x08] = 'L';
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked);
        Analysed out;
        ASSERT_TRUE(kiro::load_binary(bytes, 0, *out.image).ok());
        const std::uint16_t entries[] = {0x08};
        kiro::AnalysisOptions options;
        options.vectors = asked;
        // When the vectors are asked for, no entries are given. The FF bytes are still expected to
        // be data, so the option alone must select tracing; linear decoding would have made each
        // of them an RST 38h.
        if (!asked) options.entries = entries;
        kiro::analyse(*out.image, options, *out.analysis);
        EXPECT_EQ(items_of(*out.analysis, bytes.size()), asked ? vectors : one);
        EXPECT_EQ(labels_of(*out.analysis, bytes.size()), asked ? vector_labels : one_label);
    }
}

// A pointers block: its words are labelled where they point, and what they point at is not
// traced; the same words as a words block are code addresses.
TEST(Analysis, PointersAreLabelledNotTraced) {
    // A RET at 0000, a word at 0001 that holds 0004, a filler byte, and LD A,1 / RET at 0004. The
    // RET ends the flow at once, so only the word can lead to 0004.
    const std::vector<std::uint8_t> bytes = {0xC9, 0x04, 0x00, 0xFF, 0x3E, 0x01, 0xC9};
    for (const auto& [kind, items] : {std::pair{kiro::BlockKind::pointers, "cwxdddd"},
                                      std::pair{kiro::BlockKind::words, "cwxdcrc"}}) {
        SCOPED_TRACE(items);
        Analysed out;
        ASSERT_TRUE(kiro::load_binary(bytes, 0, *out.image).ok());
        const std::uint16_t entries[] = {0};
        const kiro::Block blocks[] = {{kind, 1, 2}};
        kiro::AnalysisOptions options;
        options.entries = entries;
        options.blocks = blocks;
        kiro::analyse(*out.image, options, *out.analysis);
        EXPECT_EQ(items_of(*out.analysis, bytes.size()), items);
        // Both kinds give the same labels, at the entry and at 0004; the kinds differ only in
        // whether 0004 is decoded.
        EXPECT_EQ(labels_of(*out.analysis, bytes.size()), "L...L..");
    }
}

// Covers names that meet at one address, fall inside an instruction or lie outside the image.
TEST(Analysis, NamesLabelsBySymbolsWithOffsets) {
    // LD HL,C300 at 0000, JP 0001 at 0003 and JP 0006 at 0006. Address 0001 is in the middle of
    // the LD, so its reference has to be written as the label at 0000 plus 1.
    const Case c{"", {0x21, 0x00, 0xC3, 0xC3, 0x01, 0x00, 0xC3, 0x06, 0x00}, {0, 6}, {}, "", ""};
    const kiro::Symbol symbols[] = {{"loop", 6}, {"second_name", 6}, {"outside", 0x4000}};
    const Analysed out = analyse(c, symbols);
    // Writes the offset even when it is 0, so an address without a label reads "+0", an empty
    // name.
    const auto name = [&](std::uint16_t address) {
        const kiro::Label label = kiro::label_at(*out.analysis, address);
        return std::string(label.name) + "+" + std::to_string(label.offset);
    };
    EXPECT_EQ(name(0), "L0000+0");
    EXPECT_EQ(name(1), "L0000+1");  // JP 0001 lands inside LD HL,C300
    EXPECT_EQ(name(6), "loop+0");   // the first name of an address wins
    EXPECT_EQ(name(7), "loop+1");
    EXPECT_EQ(name(0x4000), "outside+0");
    // The JP at 0003 is code, but it is reached only by falling through from 0000, so no label is
    // needed there.
    EXPECT_EQ(name(3), "+0");  // no label
    // Address 0002 is the last byte of the LD HL, whose item starts at 0000.
    EXPECT_EQ(kiro::item_start(*out.analysis, 2), 0);
}

// Every address that code uses as data gets a label, named for what refers to it; LD BC,nn
// and addresses outside the image do not.
TEST(Analysis, LabelsDataAddressesWithTheirOwnPrefix) {
    // The image ends at 002D, so each data address from 0028 to 002D is inside it and belongs to
    // one instruction above. That way a missing label points to the form of load that was not
    // recognised. The JR to itself at 0021 ends the flow before 0023.
    const Case c{"",
                 {
                     0x21, 0x28, 0x00,              // 00 LD HL,0028
                     0x01, 0x29, 0x00,              // 03 LD BC,0029
                     0x3A, 0x2A, 0x00,              // 06 LD A,(002A)
                     0xED, 0x73, 0x2B, 0x00,        // 09 LD (002B),SP
                     0xFD, 0x2A, 0x2C, 0x00,        // 0D LD IY,(002C)
                     0xDD, 0x21, 0x2D, 0x00,        // 11 LD IX,002D
                     0xCD, 0x24, 0x00,              // 15 CALL 0024
                     0x11, 0x17, 0x00,              // 18 LD DE,0017: the CALL's last byte
                     0xC2, 0x24, 0x00,              // 1B JP NZ,0024: called as well
                     0x31, 0x40, 0x00,              // 1E LD SP,0040: outside the image
                     0x18, 0xFE,                    // 21 JR 0021
                     0x00,                          // 23
                     0xC9,                          // 24 RET
                     0x00, 0x00, 0x00,              // 25
                     1,    2,    3,    4,    5, 6,  // 28
                 },
                 {0},
                 {},
                 "",
                 ""};
    const Analysed out = analyse(c);
    const auto name = [&](std::uint16_t address) {
        const kiro::Label label = kiro::label_at(*out.analysis, address);
        return std::string(label.name) + "+" + std::to_string(label.offset);
    };
    // 0017 is inside the CALL at 0015, so the label stands at 0015 with the D of the load that
    // refers to it, and the offset is 2. 0024 is both called and jumped to, and the call decides
    // the prefix. 0029 is only loaded into BC, which does not count as an address, and 0040 is
    // past the end.
    const struct {
        std::uint16_t address;
        const char* name;
    } names[] = {
        {0x28, "D0028+0"}, {0x29, "+0"},      {0x2A, "D002A+0"}, {0x2B, "D002B+0"},
        {0x2C, "D002C+0"}, {0x2D, "D002D+0"}, {0x17, "D0015+2"}, {0x24, "C0024+0"},
        {0x21, "L0021+0"}, {0x40, "+0"},
    };
    for (const auto& expected : names) {
        SCOPED_TRACE(expected.address);
        EXPECT_EQ(name(expected.address), expected.name);
    }
}

// The filter that spares decodes must pass every encoding that refers to an address, in
// both sets.
TEST(Analysis, TheReferenceFilterMissesNoReference) {
    for (const kiro::InstructionSet set :
         {kiro::InstructionSet::documented, kiro::InstructionSet::undocumented}) {
        // Runs through each value of the first two bytes, enough for a prefix and its opcode. The
        // two bytes after them hold the operand, as in DD 21 nn nn, and are tried as 0000 and
        // 3434.
        for (unsigned pair = 0; pair < 0x10000; ++pair) {
            for (const std::uint8_t rest : {0x00, 0x34}) {
                const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(pair >> 8),
                                               static_cast<std::uint8_t>(pair), rest, rest};
                const kiro::Instruction instruction = kiro::decode(bytes, 0x8000, set);
                // The check goes one way: the filter may pass an instruction that refers to
                // nothing, which costs a decode, but rejecting one that does refer would lose a
                // reference.
                if (!kiro::referenced_address(instruction)) continue;
                // Stops at the first miss, as one gap in the filter could otherwise print
                // thousands of failures. The message gives the two leading bytes and the decoded
                // text.
                ASSERT_TRUE(kiro::detail::may_refer(bytes, instruction.length))
                    << std::hex << pair << " " << instruction.text.view();
            }
        }
    }
}

}  // namespace
