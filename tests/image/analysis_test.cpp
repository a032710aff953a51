// SPDX-License-Identifier: MIT
// The analysis on small images: what is code and what data, by tracing, linear decoding and
// blocks, and where the labels stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kiro/analysis.h"

namespace {

struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;  // at 0000
    std::vector<std::uint16_t> entries;
    std::vector<kiro::Block> blocks;
    std::string items;   // per byte: c code, r code_rest, d data, w word, x word_rest, t text
    std::string labels;  // per byte: L where a label stands, '.' elsewhere
};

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
        EXPECT_EQ(out.analysis->item[c.bytes.size()], kiro::Item::absent);
    }
}

TEST(Analysis, NamesLabelsBySymbolsWithOffsets) {
    const Case c{"", {0x21, 0x00, 0xC3, 0xC3, 0x01, 0x00, 0xC3, 0x06, 0x00}, {0, 6}, {}, "", ""};
    const kiro::Symbol symbols[] = {{"loop", 6}, {"second_name", 6}, {"outside", 0x4000}};
    const Analysed out = analyse(c, symbols);
    const auto name = [&](std::uint16_t address) {
        const kiro::Label label = kiro::label_at(*out.analysis, address);
        return std::string(label.name) + "+" + std::to_string(label.offset);
    };
    EXPECT_EQ(name(0), "L0000+0");
    EXPECT_EQ(name(1), "L0000+1");  // JP 0001 lands inside LD HL,C300
    EXPECT_EQ(name(6), "loop+0");   // the first name of an address wins
    EXPECT_EQ(name(7), "loop+1");
    EXPECT_EQ(name(0x4000), "outside+0");
    EXPECT_EQ(name(3), "+0");  // no label
    EXPECT_EQ(kiro::item_start(*out.analysis, 2), 0);
}

}  // namespace
