// SPDX-License-Identifier: MIT
// The image's C interface: HEX and binary loaded into one image and classified, its errors
// as C strings, every pointer that comes with a count refused as NULL with a count, and the
// analysis handle read through its functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "kiro/image_c.h"

namespace {

// One byte per 16-bit address, so any uint16_t indexes both arrays in bounds.
struct Outputs {
    std::vector<uint8_t> items = std::vector<uint8_t>(65536);
    std::vector<uint8_t> labelled = std::vector<uint8_t>(65536);
};

TEST(ImageCInterface, LoadsBothFormatsAndClassifies) {
    // No call clears the image first: make_unique value-initialises this C struct, so it starts
    // with no address present.
    const auto image = std::make_unique<kiro_image>();
    // A word table at 9000 pointing at 8003, and a start record at 8000.
    const std::string_view text = ":0200000003807B\n:040000050000800077\n:00000001FF\n";
    // The first record puts 03 80 at 0000, which read low byte first is the word 8003. The second
    // is of type 05 and carries 00008000, the start address.
    kiro_load_result loaded = kiro_load_intel_hex(text.data(), text.size(), image.get());
    // gtest evaluates what follows << only when the check fails, so a NULL error is not streamed.
    ASSERT_EQ(loaded.error, nullptr) << loaded.error;
    EXPECT_TRUE(loaded.has_start);
    EXPECT_EQ(loaded.start, 0x8000);
    // JR over a byte to a RET.
    const uint8_t code[] = {0x18, 0x01, 0xFF, 0xC9};
    // This load adds to what the HEX text left, so the image now holds 0000-0001 and 8000-8003. JR
    // counts from the next instruction, 8002, so its offset 01 leads to 8003.
    loaded = kiro_load_binary(code, sizeof code, 0x8000, image.get());
    ASSERT_EQ(loaded.error, nullptr) << loaded.error;

    Outputs out;
    const uint16_t entries[] = {0x8000};
    // Both ends belong to a block: 0000 to 0001 is a single word.
    const kiro_block blocks[] = {{KIRO_BLOCK_WORDS, 0x0000, 0x0001}};
    ASSERT_EQ(
        kiro_analyse(image.get(), entries, 1, blocks, 1, 0, out.items.data(), out.labelled.data()),
        0);
    // 8002 holds a byte that no path reaches, hence data; 0002 and 8004 hold nothing, hence
    // absent. 8003 is the target of both the JR and the word at 0000.
    const struct {
        uint16_t address;
        int item;
        int labelled;
    } expected[] = {
        {0x0000, KIRO_ITEM_WORD, 0},      {0x0001, KIRO_ITEM_WORD_REST, 0},
        {0x0002, KIRO_ITEM_ABSENT, 0},    {0x8000, KIRO_ITEM_CODE, 1},  // an entry
        {0x8001, KIRO_ITEM_CODE_REST, 0}, {0x8002, KIRO_ITEM_DATA, 0},
        {0x8003, KIRO_ITEM_CODE, 1},      {0x8004, KIRO_ITEM_ABSENT, 0},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(out.items[e.address], e.item) << e.address;
        EXPECT_EQ(out.labelled[e.address], e.labelled) << e.address;
    }
}

TEST(ImageCInterface, ErrorsAreTheLoadersReasonsWithTheirLines) {
    const auto image = std::make_unique<kiro_image>();
    const char text[] = ":0100000000FF\n:0100010000FF\n";
    // sizeof counts the closing NUL, so one is taken off. The second record's bytes sum to 02 and
    // need the checksum FE, but it has FF.
    const kiro_load_result bad = kiro_load_intel_hex(text, sizeof text - 1, image.get());
    ASSERT_NE(bad.error, nullptr);
    EXPECT_STREQ(bad.error, "checksum does not match");
    EXPECT_EQ(bad.line, 2u);
    EXPECT_EQ(image->present[0], 1);  // what came before the error stays
    const uint8_t bytes[] = {1, 2};
    // The first byte would fit at FFFF, the second would fall at 10000.
    EXPECT_STREQ(kiro_load_binary(bytes, 2, 0xFFFF, image.get()).error, "image past FFFF");
}

// NULL is a list of nothing with a count of 0, and refused with any other count.
TEST(ImageCInterface, EveryPointerWithACountIsCheckedAlike) {
    const auto image = std::make_unique<kiro_image>();
    EXPECT_EQ(kiro_load_intel_hex(nullptr, 0, image.get()).error, nullptr);
    EXPECT_STREQ(kiro_load_intel_hex(nullptr, 12, image.get()).error, "no text");
    EXPECT_EQ(kiro_load_binary(nullptr, 0, 0, image.get()).error, nullptr);
    EXPECT_STREQ(kiro_load_binary(nullptr, 3, 0, image.get()).error, "no bytes");
    // This text is a whole record and would load, so the image is the sole reason to refuse it.
    // The next call does the same with an empty list of bytes, accepted above.
    EXPECT_STREQ(kiro_load_intel_hex(":00000001FF", 11, nullptr).error, "no image");
    EXPECT_STREQ(kiro_load_binary(nullptr, 0, 0, nullptr).error, "no image");

    Outputs out;
    // The image is still empty here, so this entry and the block below lie where no byte is; that
    // alone is no error.
    const uint16_t entries[] = {0};
    const kiro_block blocks[] = {{KIRO_BLOCK_CODE, 0, 0}};
    uint8_t* const items = out.items.data();
    uint8_t* const labelled = out.labelled.data();
    // The first two rows are good: both lists empty, then both given. Each later row spoils one
    // argument of the second, so its -1 has a single cause. SIZE_MAX is a count that would wrap if
    // multiplied by the size of a block.
    const struct {
        const kiro_image* image;
        const uint16_t* entries;
        size_t entry_count;
        const kiro_block* blocks;
        size_t block_count;
        uint8_t* items;
        uint8_t* labelled;
        int result;
    } cases[] = {
        {image.get(), nullptr, 0, nullptr, 0, items, labelled, 0},
        {image.get(), entries, 1, blocks, 1, items, labelled, 0},
        {image.get(), nullptr, 3, blocks, 1, items, labelled, -1},
        {image.get(), entries, 1, nullptr, 2, items, labelled, -1},
        {image.get(), entries, 1, nullptr, SIZE_MAX, items, labelled, -1},
        {image.get(), entries, 1, blocks, 1, items, nullptr, -1},
        {image.get(), entries, 1, blocks, 1, nullptr, labelled, -1},
        {nullptr, entries, 1, blocks, 1, items, labelled, -1},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        EXPECT_EQ(kiro_analyse(c.image, c.entries, c.entry_count, c.blocks, c.block_count, 0,
                               c.items, c.labelled),
                  c.result)
            << "case " << k;
    }
}

// Code at 0000 (LD HL,0010h / CALL 0008h / JP (HL)), a RET at 0008, data at 0010.
struct Handle {
    // The destructor's body runs before the members are destroyed, so the analysis is freed while
    // the image it was made from still exists.
    std::unique_ptr<kiro_image> image = std::make_unique<kiro_image>();
    kiro_analysis* analysis = nullptr;
    // gtest's fatal assertions cannot stand in a constructor, so a failed load is reported with
    // EXPECT, and the tests check analysis for NULL before they use it.
    explicit Handle(const kiro_symbol* symbols, size_t symbol_count) {
        const uint8_t code[] = {0x21, 0x10, 0x00, 0xCD, 0x08, 0x00, 0xE9, 0x00, 0xC9,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42};
        EXPECT_EQ(kiro_load_binary(code, sizeof code, 0, image.get()).error, nullptr);
        const uint16_t entries[] = {0};
        analysis = kiro_analysis_new(image.get(), entries, 1, nullptr, 0, symbols, symbol_count, 0);
    }
    ~Handle() { kiro_analysis_free(analysis); }
    // A copy would hold the same analysis pointer and free it a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

TEST(ImageCInterface, TheHandleGivesItemsLabelsAndReferences) {
    const kiro_symbol symbols[] = {{"print", 0x0008}};
    const Handle h(symbols, 1);
    ASSERT_NE(h.analysis, nullptr);
    EXPECT_EQ(kiro_item_at(h.analysis, 0x0000), KIRO_ITEM_CODE);
    EXPECT_EQ(kiro_item_at(h.analysis, 0x0001), KIRO_ITEM_CODE_REST);
    // 0007 is present but follows the JP (HL), and no path leads there. 0012 is the first address
    // past the 18 loaded bytes.
    EXPECT_EQ(kiro_item_at(h.analysis, 0x0007), KIRO_ITEM_DATA);
    EXPECT_EQ(kiro_item_at(h.analysis, 0x0012), KIRO_ITEM_ABSENT);
    EXPECT_EQ(kiro_is_labelled(h.analysis, 0x0010), 1);
    EXPECT_EQ(kiro_is_labelled(h.analysis, 0x0011), 0);

    // The result is the length without the closing NUL, 0 where there is no label and -1 where the
    // buffer is too small. 0002 lies inside the LD at 0000, so it is given as that instruction's
    // label plus 2. Those 7 characters need 8 bytes: a capacity of 7 fails and 8 is just enough.
    const struct {
        uint16_t address;
        size_t capacity;
        int result;
        const char* text;
    } labels[] = {
        {0x0008, 16, 5, "print"}, {0x0002, 16, 7, "L0000+2"}, {0x0010, 16, 5, "D0010"},
        {0x0007, 16, 0, ""},      {0x0002, 7, -1, ""},        {0x0002, 8, 7, "L0000+2"},
    };
    for (const auto& l : labels) {
        char buffer[16] = "";
        EXPECT_EQ(kiro_label_at(h.analysis, l.address, buffer, l.capacity), l.result)
            << l.address << " in " << l.capacity;
        if (l.result > 0) {
            EXPECT_STREQ(buffer, l.text);
        }
    }

    uint16_t from[2] = {0, 0};
    // A reference is the address of the instruction that makes it, here the CALL at 0003, not that
    // of its operand at 0004.
    EXPECT_EQ(kiro_references_to(h.analysis, 0x0008, from, 2), 1u);
    EXPECT_EQ(from[0], 0x0003);
    // NULL with a capacity of 0 asks for the count alone.
    EXPECT_EQ(kiro_references_to(h.analysis, 0x0010, nullptr, 0), 1u);
    EXPECT_EQ(kiro_references_to(h.analysis, 0x0007, from, 2), 0u);

    kiro_region regions[2] = {};
    // The bytes have no gap, so they form one region, whose last is its final address and not one
    // past it.
    EXPECT_EQ(kiro_regions(h.analysis, regions, 2), 1u);
    EXPECT_EQ(regions[0].first, 0x0000);
    EXPECT_EQ(regions[0].last, 0x0011);
    uint16_t jumps[2] = {0, 0};
    EXPECT_EQ(kiro_unresolved_jumps(h.analysis, jumps, 1), 1u);
    EXPECT_EQ(jumps[0], 0x0006);
}

// A JP (HL) followed through the row of JPs after it leads to their targets; other
// addresses lead nowhere.
TEST(ImageCInterface, TheHandleGivesTheTargetsOfFollowedJumps) {
    const auto image = std::make_unique<kiro_image>();
    const uint8_t row[] = {0xE9, 0xC3, 0x07, 0x00, 0xC3, 0x08, 0x00, 0xC9, 0xC9};
    ASSERT_EQ(kiro_load_binary(row, sizeof row, 0, image.get()).error, nullptr);
    const uint16_t entries[] = {0};
    kiro_analysis* analysis = kiro_analysis_new(image.get(), entries, 1, nullptr, 0, nullptr, 0, 0);
    ASSERT_NE(analysis, nullptr);
    uint16_t targets[3] = {0, 0, 0xAAAA};
    // The targets listed are the JPs of the row themselves, at 0001 and 0004, not the RETs at 0007
    // and 0008 they go on to. The AAAA left in the third slot shows that nothing is written past
    // the count.
    EXPECT_EQ(kiro_jump_targets(analysis, 0x0000, targets, 3), 2u);
    EXPECT_EQ(targets[0], 0x0001);
    EXPECT_EQ(targets[1], 0x0004);
    EXPECT_EQ(targets[2], 0xAAAA);
    EXPECT_EQ(kiro_jump_targets(analysis, 0x0000, nullptr, 0), 2u);
    // The JP at 0001 names its target in its operand, so it has no entry among the followed jumps.
    EXPECT_EQ(kiro_jump_targets(analysis, 0x0001, targets, 3), 0u);
    EXPECT_EQ(kiro_unresolved_jumps(analysis, nullptr, 0), 0u);
    EXPECT_EQ(kiro_jump_targets(nullptr, 0x0000, targets, 3), 0u);
    kiro_analysis_free(analysis);
}

// Lists fill no more than their capacity yet give the whole count; bad handles are refused.
TEST(ImageCInterface, TheHandleIsCheckedAndBounded) {
    const Handle h(nullptr, 0);
    ASSERT_NE(h.analysis, nullptr);
    uint16_t from[1] = {0xAAAA};
    EXPECT_EQ(kiro_references_to(h.analysis, 0x0008, from, 0), 1u);
    EXPECT_EQ(from[0], 0xAAAA);

    const uint16_t entries[] = {0};
    const kiro_symbol unnamed[] = {{nullptr, 0x0008}};
    // Each of these calls differs in one argument from a call that is accepted: no image, then
    // entries, blocks and symbols as NULL with a count, then a symbol without a name.
    EXPECT_EQ(kiro_analysis_new(nullptr, entries, 1, nullptr, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(kiro_analysis_new(h.image.get(), nullptr, 1, nullptr, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(kiro_analysis_new(h.image.get(), entries, 1, nullptr, 2, nullptr, 0, 0), nullptr);
    EXPECT_EQ(kiro_analysis_new(h.image.get(), entries, 1, nullptr, 0, nullptr, 1, 0), nullptr);
    EXPECT_EQ(kiro_analysis_new(h.image.get(), entries, 1, nullptr, 0, unnamed, 1, 0), nullptr);
    kiro_analysis_free(nullptr);
    char buffer[8];
    // A NULL handle answers like an image with nothing in it: absent, unlabelled, a label of
    // length 0 rather than -1, and counts of 0.
    EXPECT_EQ(kiro_item_at(nullptr, 0), KIRO_ITEM_ABSENT);
    EXPECT_EQ(kiro_is_labelled(nullptr, 0), 0);
    EXPECT_EQ(kiro_label_at(nullptr, 0, buffer, sizeof buffer), 0);
    EXPECT_EQ(kiro_references_to(nullptr, 0, from, 1), 0u);
    EXPECT_EQ(kiro_regions(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(kiro_unresolved_jumps(nullptr, nullptr, 0), 0u);
}

}  // namespace
