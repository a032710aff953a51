// SPDX-License-Identifier: MIT
// Loading images: good HEX files with gaps, records out of order, extended and start
// addresses; every bad record with its line and reason; binaries at an origin.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kiro/image.h"

namespace {

using namespace std::literals;

// A record from its fields, with the right checksum.
std::string record(int type, int address, std::initializer_list<int> data) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string line = ":";
    // Kept as an int over all bytes; just its low eight bits matter in the end.
    int sum = 0;
    // Writes a byte as two digits and counts it in the sum, so the text and the checksum cannot
    // drift apart.
    const auto add = [&](int byte) {
        line += digits[(byte >> 4) & 0xF];
        line += digits[byte & 0xF];
        sum += byte;
    };
    // The order is the record's layout: count, address with its high byte first, type, data,
    // checksum.
    add(static_cast<int>(data.size()));
    add(address >> 8);
    add(address & 0xFF);
    add(type);
    for (const int byte : data) add(byte);
    // The checksum makes all the bytes sum to 0 modulo 256. For record(0, 0, {1}) the sum is 01+01
    // = 02, so FE is added and the line is :0100000001FE.
    add(-sum & 0xFF);
    return line + "\n";
}

TEST(IntelHex, RecordsOutOfOrderWithGapsAndExtendedAddresses) {
    // The type 2 record sets a base of 0800 times 10h, 8000, so the next byte lands there. The
    // type 4 record replaces that base with 0; otherwise FFFF would lie past the end of memory.
    // The extra CR LF after the first record makes a blank line, which is passed over.
    const std::string text = record(0, 0x8010, {0x33}) + "\r\n" + record(0, 0x0100, {0x11, 0x22}) +
                             record(2, 0, {0x08, 0x00}) + record(0, 0x0000, {0x44}) +  // 8000
                             record(4, 0, {0x00, 0x00}) + record(0, 0xFFFF, {0x55}) +
                             record(0, 0x0101, {0x22}) +  // the same byte again
                             record(1, 0, {}) + "anything after the end\n";
    const auto image = std::make_unique<kiro::Image>();
    const kiro::LoadResult result = kiro::load_intel_hex(text, *image);
    ASSERT_TRUE(result.ok()) << result.line << ": " << result.error;
    EXPECT_FALSE(result.start);
    // Six data bytes are read but five addresses filled, since 0101 comes twice with the same
    // value.
    const std::pair<int, int> bytes[] = {
        {0x0100, 0x11}, {0x0101, 0x22}, {0x8000, 0x44}, {0x8010, 0x33}, {0xFFFF, 0x55}};
    int present = 0;
    // Marks are 0 or 1, so their sum counts the addresses present.
    for (const std::uint8_t mark : image->present) present += mark;
    EXPECT_EQ(present, 5);
    for (const auto& [address, value] : bytes) {
        EXPECT_TRUE(image->present[address]) << address;
        EXPECT_EQ(image->bytes[address], value) << address;
    }
}

TEST(IntelHex, StartAddressesBecomeTheStart) {
    const auto image = std::make_unique<kiro::Image>();
    EXPECT_EQ(
        kiro::load_intel_hex(record(0, 0, {0}) + record(3, 0, {0x01, 0x00, 0x00, 0x34}), *image)
            .start,
        0x1034);  // CS 0100, IP 0034
    // The start belongs to the result and not to the image, so this second load into the same
    // image does not clash with the 1034 before.
    EXPECT_EQ(kiro::load_intel_hex(record(5, 0, {0, 0, 0x80, 0x00}), *image).start, 0x8000);
}

TEST(IntelHex, BadInputGivesItsLineAndReason) {
    const struct {
        std::string text;
        std::uint32_t line;
        std::string_view reason;
    } cases[] = {
        {"\n:00000001FF\n", 0, ""},
        {record(0, 0, {1}) + "hello\n", 2, "not an Intel HEX record"},
        {":0100000001FE\n:010000000\n", 2, "odd number of hex digits"},
        {":01000000\n", 1, "record too short"},
        {":0100000G01FE\n", 1, "not a hex digit"},
        {":02000000010\n", 1, "odd number of hex digits"},
        {":0200000001FD\n", 1, "record length differs from its count"},
        {":0100000001FF\n", 1, "checksum does not match"},
        {record(6, 0, {}), 1, "unknown record type"},
        {record(0, 0xFFFF, {1, 2}), 1, "address past FFFF"},
        {record(2, 0, {0x10, 0x00}) + record(0, 0, {1}), 2, "address past FFFF"},
        {record(4, 0, {0x00, 0x01}) + record(0, 0, {1}), 2, "address past FFFF"},
        {record(4, 0, {0xFF, 0xFF}) + record(0, 0xFFFF, {1}), 2, "address past FFFF"},
        {record(2, 0, {0xFF, 0xFF}) + record(0, 0xFFFF, {1}), 2, "address past FFFF"},
        {std::string(kiro::longest_intel_hex + 1, '\n'), 0, "longer than 2 MiB"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + record(1, 0, {}), 1, "not an Intel HEX record"},
        {record(0, 0, {1}) + "\r\r" + record(0, 0, {2}), 4,
         "overlaps an earlier record with other bytes"},
        {record(2, 0, {1}), 1, "extended address record without two bytes"},
        {record(0, 0x10, {1, 2}) + record(0, 0x11, {3}), 2,
         "overlaps an earlier record with other bytes"},
        {record(5, 0, {0, 1, 0, 0}), 1, "start address past FFFF"},
        {record(5, 0, {0, 0, 0, 1}) + record(5, 0, {0, 0, 0, 2}), 2,
         "a second start address, other than the first"},
        {record(3, 0, {0, 0, 1}), 1, "start address record without four bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new image for each row, as many rows write to address 0 and would otherwise overlap
        // the bytes of an earlier one.
        const auto image = std::make_unique<kiro::Image>();
        const kiro::LoadResult result = kiro::load_intel_hex(c.text, *image);
        EXPECT_EQ(result.error, c.reason);
        EXPECT_EQ(result.line, c.line);
    }
}

// As DOS tools and editors write them: a byte-order mark before, a Ctrl-Z after, CR alone
// or CR LF as line ends; the end-of-file record or the Ctrl-Z ends the reading.
TEST(IntelHex, TextAsOtherSystemsWriteIt) {
    const std::string first = record(0, 0x10, {0xAA});
    const std::string second = record(0, 0x20, {0xBB});
    // Swaps the LF that record() puts at the end for a CR.
    const auto crs = [](std::string line) { return line.replace(line.size() - 1, 1, "\r"); };
    // The fourth text has its Ctrl-Z right after the checksum, without a line end. The record
    // behind it would put CC over the AA at 0010, so reading on would give an overlap error. In
    // the last, the NULs come after the end-of-file record and are not read.
    const std::string texts[] = {
        "\xEF\xBB\xBF" + first + second,
        first + second + "\x1A",
        first + second + "\x1Anot a record\n",
        first + second.substr(0, second.size() - 1) + "\x1A" + record(0, 0x10, {0xCC}),
        crs(first) + crs(second) + crs(record(1, 0, {})),
        crs(first) + "\r\n\r" + second + record(1, 0, {}) + std::string(3, '\0') + "\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The same texts go to the detector and the loader, so that neither refuses what the other
        // takes.
        EXPECT_TRUE(kiro::looks_like_intel_hex(text));
        const auto image = std::make_unique<kiro::Image>();
        const kiro::LoadResult result = kiro::load_intel_hex(text, *image);
        ASSERT_TRUE(result.ok()) << result.line << ": " << result.error;
        int present = 0;
        for (const std::uint8_t mark : image->present) present += mark;
        EXPECT_EQ(present, 2);
        EXPECT_EQ(image->bytes[0x10], 0xAA);
        EXPECT_EQ(image->bytes[0x20], 0xBB);
    }
}

// Taken for HEX where the reader reads records, so that a damaged HEX file is reported and
// never disassembled as a binary.
TEST(IntelHex, LooksLikeHexWhereEveryLineReadIsARecord) {
    EXPECT_TRUE(kiro::looks_like_intel_hex(":00000001FF\r\n\r\n  :00\n"));
    // The sv suffix keeps the length of the literal; as a plain C string it would end at the NUL.
    // The NUL's line comes after the end-of-file record and so does not count.
    EXPECT_TRUE(kiro::looks_like_intel_hex(":00000001FF\n\0\n"sv));
    EXPECT_TRUE(kiro::looks_like_intel_hex(":0000000\x1A\n\0\n"sv));
    // A line that starts with a colon is enough, however bad the rest.
    EXPECT_TRUE(kiro::looks_like_intel_hex(":00000000FF\n:bad\n"));
    EXPECT_FALSE(kiro::looks_like_intel_hex(":00000000FF\nx\n"));
    // This first record is of type 00, not 01, so reading goes on and meets the NUL's line.
    EXPECT_FALSE(kiro::looks_like_intel_hex(":00000000FF\n\0\n:00000001FF\n"sv));
    // Blank lines alone are not HEX: at least one record is needed, and in the next text the
    // Ctrl-Z comes before it.
    EXPECT_FALSE(kiro::looks_like_intel_hex("\n \n"));
    EXPECT_FALSE(kiro::looks_like_intel_hex("\xEF\xBB\xBF\x1A:00000001FF\n"));
    EXPECT_FALSE(kiro::looks_like_intel_hex(std::string_view("\x3E\x01:", 3)));
}

TEST(Binary, AtAnOriginAndNotPastFFFF) {
    const auto image = std::make_unique<kiro::Image>();
    const std::uint8_t bytes[] = {1, 2, 3};
    // The three bytes fill FFFD, FFFE and FFFF exactly. One address higher, the last would fall at
    // 10000.
    ASSERT_TRUE(kiro::load_binary(bytes, 0xFFFD, *image).ok());
    EXPECT_EQ(image->bytes[0xFFFF], 3);
    EXPECT_FALSE(image->present[0xFFFC]);
    EXPECT_EQ(kiro::load_binary(bytes, 0xFFFE, *image).error, "image past FFFF");
}

}  // namespace
