// SPDX-License-Identifier: MIT
// The opaque result through its accessors alone: what the public header gives a user.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/image.h"

namespace {

// 0000 LD HL,0010h / CALL 0008h / JP (HL) (followed by nothing), a RET at 0008 and data at
// 0010; at 8000 a JP (HL) followed by a row of two JP nn (a table, labelled), to 8000 and
// to the RET.
const std::uint8_t low[] = {0x21, 0x10, 0x00, 0xCD, 0x08, 0x00, 0xE9, 0x00, 0xC9,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42};
const std::uint8_t high[] = {0xE9, 0xC3, 0x00, 0x80, 0xC3, 0x08, 0x00};

// The image is on the heap, so its address stays the same when the struct is moved. Members are
// destroyed in reverse order, so the result goes before the image it was made from.
struct Analysed {
    std::unique_ptr<kiro::Image> image = std::make_unique<kiro::Image>();
    kiro::AnalysisResult result;
};

// Loads both arrays into one image with a gap between them, then analyses from 0000 and 8000. The
// entries and the symbols have static storage, so they outlive this call, and the names can still
// be read from the returned result. The next call overwrites kept, so finish with one result that
// has symbols before asking for another.
Analysed analysed(std::vector<kiro::Symbol> symbols = {}) {
    Analysed out;
    EXPECT_TRUE(kiro::load_binary(low, 0x0000, *out.image).ok());
    EXPECT_TRUE(kiro::load_binary(high, 0x8000, *out.image).ok());
    static const std::uint16_t entries[] = {0x0000, 0x8000};
    static std::vector<kiro::Symbol> kept;
    kept = std::move(symbols);
    kiro::AnalysisOptions options;
    options.entries = entries;
    options.symbols = kept;
    out.result = kiro::analyse(*out.image, options);
    return out;
}

// Writes a label as a listing would: the bare name at offset 0, otherwise name+offset, such as
// L0000+1. An address without a label gives an empty string.
std::string spelled(const kiro::Label& label) {
    std::string text(label.name);
    if (label.offset > 0) {
        text += '+';
        text += std::to_string(label.offset);
    }
    return text;
}

// Keeps the order of the references, so the comparisons below also fix that order.
std::vector<std::uint16_t> froms(std::span<const kiro::Reference> references) {
    std::vector<std::uint16_t> out;
    for (const kiro::Reference& reference : references) out.push_back(reference.from);
    return out;
}

// Separates being labelled from having a name: 0001 has no label of its own, yet label_at answers
// L0000+1 from the instruction around it. 8004 is code but nothing refers to it, so it has
// neither. 0008 is both called and jumped to, and takes the C prefix. 0012 and 8007 are the first
// addresses past each loaded part.
TEST(AnalysisResult, ItemsAndLabelsThroughTheAccessors) {
    const Analysed a = analysed();
    ASSERT_NE(a.result, nullptr);
    const kiro::Analysis& analysis = *a.result;
    const struct {
        std::uint16_t address;
        kiro::Item item;
        bool labelled;
        const char* label;
    } expected[] = {
        {0x0000, kiro::Item::code, true, "L0000"},
        {0x0001, kiro::Item::code_rest, false, "L0000+1"},
        {0x0007, kiro::Item::data, false, ""},
        {0x0008, kiro::Item::code, true, "C0008"},
        {0x0010, kiro::Item::data, true, "D0010"},
        {0x0012, kiro::Item::absent, false, ""},
        {0x8001, kiro::Item::code, true, "L8001"},
        {0x8004, kiro::Item::code, false, ""},
        {0x8007, kiro::Item::absent, false, ""},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(kiro::item_at(analysis, e.address), e.item) << std::hex << e.address;
        EXPECT_EQ(kiro::is_labelled(analysis, e.address), e.labelled) << std::hex << e.address;
        EXPECT_EQ(spelled(kiro::label_at(analysis, e.address)), e.label) << std::hex << e.address;
    }
}

TEST(AnalysisResult, ReferencesRegionsAndJumps) {
    const Analysed a = analysed();
    ASSERT_NE(a.result, nullptr);
    const kiro::Analysis& analysis = *a.result;
    // A reference is recorded at the first byte of the instruction that makes it: the CALL at 0003
    // and the JP at 8004, the second row of the table.
    EXPECT_EQ(froms(kiro::references_to(analysis, 0x0008)),
              (std::vector<std::uint16_t>{0x0003, 0x8004}));
    EXPECT_EQ(froms(kiro::references_to(analysis, 0x0010)), std::vector<std::uint16_t>{0x0000});
    EXPECT_EQ(froms(kiro::references_to(analysis, 0x8000)), std::vector<std::uint16_t>{0x8001});
    EXPECT_TRUE(kiro::references_to(analysis, 0x0007).empty());

    // Last is inclusive: 18 bytes from 0000 end at 0011, and 7 bytes from 8000 end at 8006.
    const std::vector<kiro::Region> regions = kiro::regions(analysis);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].first, 0x0000);
    EXPECT_EQ(regions[0].last, 0x0011);
    EXPECT_EQ(regions[1].first, 0x8000);
    EXPECT_EQ(regions[1].last, 0x8006);

    // The row after 8000 is followed; the JP (HL) at 0006 has no table and is said.
    ASSERT_EQ(kiro::jump_tables(analysis).size(), 1u);
    const kiro::JumpTable& table = kiro::jump_tables(analysis)[0];
    EXPECT_EQ(table.jump, 0x8000);
    EXPECT_EQ(table.table, 0x8001);
    EXPECT_EQ(table.count, 2);
    // Compares addresses, so the lookup must return the very entry of jump_tables and not an equal
    // copy.
    EXPECT_EQ(kiro::jump_table_at(analysis, 0x8000), &table);
    EXPECT_EQ(kiro::unresolved_jumps(analysis), std::vector<std::uint16_t>{0x0006});
}

// Given names replace the generated C0008 and D0010, while 0002, inside the LD HL at 0000, still
// falls back to the generated label plus an offset.
TEST(AnalysisResult, SymbolsNameTheirAddresses) {
    const Analysed a = analysed({{"print", 0x0008}, {"text", 0x0010}});
    ASSERT_NE(a.result, nullptr);
    EXPECT_EQ(spelled(kiro::label_at(*a.result, 0x0008)), "print");
    EXPECT_EQ(spelled(kiro::label_at(*a.result, 0x0010)), "text");
    EXPECT_EQ(spelled(kiro::label_at(*a.result, 0x0002)), "L0000+2");
}

}  // namespace
