// SPDX-License-Identifier: MIT
// The listing in-process: Intel HEX files, start addresses and keys, compared byte for byte.
// A key wait is seen through Escape: where the Escape lands shows where it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "listing/list_in_process.h"

namespace kiro_test {
namespace {

using kiro::listing::ListingEnd;

void expect_listing(const Listed& listed, const std::string& lines,
                    ListingEnd end = ListingEnd::finished) {
    EXPECT_EQ(listed.lines, lines);
    EXPECT_EQ(listed.end, end);
}

// The worked example, from the start and from 0103, is a golden case (tests/cli).

const std::string split_jump = ":040100003E01C300F9\n:02010400017682\n:00000001FF\n";

TEST(HexListing, InstructionsRunAcrossRecordsAndTheStartBeginsTheListing) {
    const struct {
        std::uint16_t start;
        std::string keys;
        std::string lines;
    } cases[] = {
        {0x0000, "",
         " 00100 : 3E01     : LD    A,01 \n 00102 : C30001   : JP    0100 \n"
         " 00105 : 76       : HALT \n"},
        // The unfinished jump is not printed when Escape ends the listing.
        {0x0000, "\x1b", " 00100 : 3E01     : LD    A,01 \n"},
        // A record that holds the start and lists nothing still waits for a key.
        {0x0102, "\x1b", ""},
        {0x0102, "", " 00102 : C30001   : JP    0100 \n 00105 : 76       : HALT \n"},
        // A skipped record waits for nothing: the Escape reaches the second record's wait.
        {0x0105, "\x1b", " 00105 : 76       : HALT \n"},
        {0x0200, "\x1b", ""},
        // Ctrl-C and the two codes of a cursor key are ordinary keys.
        {0x0000, "\x03",
         " 00100 : 3E01     : LD    A,01 \n 00102 : C30001   : JP    0100 \n"
         " 00105 : 76       : HALT \n"},
        {0x0000, std::string("\0H", 2),
         " 00100 : 3E01     : LD    A,01 \n"
         " 00102 : C30001   : JP    0100 \n 00105 : 76       : HALT \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " keys " + std::to_string(c.keys.size()));
        expect_listing(list(split_jump, c.start, c.keys), c.lines);
    }
}

TEST(HexListing, APrefixAtTheEndOfARecordIsCompletedByTheNext) {
    const std::string file = ":01010000CB33\n:0101010027D6\n";
    expect_listing(list(file), " 00100 : CB27     : SLA   A \n");
    expect_listing(list(file, 0, "\x1b"), "");
}

TEST(HexListing, AnEmptyRecordAboveTheStartSwitchesToListing) {
    expect_listing(list(":00020000FE\n:01005000C9E6\n", 0x0100), " 00050 : C9       : RET \n");
    // It walks nothing and so waits for no key: the Escape reaches the RET's wait.
    expect_listing(list(":00020000FE\n:01005000C9E6\n", 0x0100, "\x1b"),
                   " 00050 : C9       : RET \n");
    expect_listing(list(":01005000C9E6\n", 0x0100), "");
}

TEST(HexListing, AddressesWrapAtTheTopOfMemory) {
    expect_listing(list(":05FFFE000000013412B7\n", 0xFFFE),
                   " 0FFFE : 00       : NOP    \n 0FFFF : 00       : NOP    \n"
                   " 00000 : 013412   : LD    BC,1234 \n");
}

TEST(HexListing, RecordsBelowTheStartListOnceListingHasBegun) {
    expect_listing(list(":0180000000FF\n:01010000C9FF\n", 0x8000),
                   " 08000 : 00       : NOP    \n 00100 : C9       : RET \n");
}

TEST(HexListing, MeetingTheStartAgainDropsTheUnfinishedInstruction) {
    expect_listing(list(":0201000000C3FF\n:0101000076FF\n", 0x0100),
                   " 00100 : 00       : NOP    \n 00100 : 76       : HALT \n");
}

// A record that ends just below the start, once the listing has begun, holds no start: its
// unfinished instruction goes on into the next record.
TEST(HexListing, ARecordEndingJustBelowTheStartCarriesItsInstructionOn) {
    expect_listing(list(":0101020000FF\n:0201000000C3FF\n:020200003412FF\n", 0x0102),
                   " 00102 : 00       : NOP    \n 00100 : 00       : NOP    \n"
                   " 00101 : C33412   : JP    1234 \n");
}

TEST(HexListing, TextModeReadingDropsCarriageReturnsAndStopsAtCtrlZ) {
    expect_listing(list(":01010000C9FF\r\n:01010100\r76FF\r\n\x1aNot a record\n"),
                   " 00100 : C9       : RET \n 00101 : 76       : HALT \n");
    expect_listing(list(":01010000C9FF\n:0101010076FF"),
                   " 00100 : C9       : RET \n 00101 : 76       : HALT \n");
}

TEST(HexListing, DigitsOfEitherCaseAndWrongChecksumsAreRead) {
    expect_listing(list(":03010000dd7e05ff\n:0101030076\n"),
                   " 00100 : DD7E05   : LD    A,(IX+05) \n 00103 : 76       : HALT \n");
}

TEST(HexListing, DigitsMissingFromAShortLineCountAsZero) {
    expect_listing(list(":03010000C9\n"),
                   " 00100 : C9       : RET \n 00101 : 00       : NOP    \n"
                   " 00102 : 00       : NOP    \n");
    expect_listing(list(":01\n"), " 00000 : 00       : NOP    \n");
}

TEST(HexListing, AnyOtherRecordTypeEndsTheListingQuietly) {
    expect_listing(list(":020000040000FA\n:01010000C9FF\n"), "");
    expect_listing(list(":00000001FF\nanything\n"), "");
    expect_listing(list(":01010000C9FF\n:0101010276FF\n:0101020000FF\n"),
                   " 00100 : C9       : RET \n");
}

std::string long_record(int count, const std::string& tail) {
    static const char digits[] = "0123456789ABCDEF";
    std::string line = ":";
    line += digits[count / 16];
    line += digits[count % 16];
    line += "100000";
    for (int k = 0; k < count; k += 2) line += "3E01";
    return line + tail + "\n";
}

std::string long_record_lines(int count) {
    std::string lines;
    char line[64];
    for (int k = 0; k < count; k += 2) {
        std::snprintf(line, sizeof line, " 0%04X : 3E01     : LD    A,01 \n", 0x1000 + k);
        lines += line;
    }
    return lines;
}

TEST(HexListing, LongRecordsListWhole) {
    for (const int count : {122, 200, 254}) {
        SCOPED_TRACE(count);
        expect_listing(list(long_record(count, "00") + ":00000001FF\n"), long_record_lines(count));
    }
    // Characters past every field that is read are passed over, however many.
    expect_listing(list(long_record(254, std::string(100000, '7')) + ":0100000076FF\n"),
                   long_record_lines(254) + " 00000 : 76       : HALT \n");
}

TEST(HexListing, ALineThatIsNotARecordStopsWithAFormatError) {
    for (const std::string& bad : {std::string("\n"), std::string(" :0100000000FF\n"),
                                   std::string("0100000000FF\n"), std::string("\0", 1)}) {
        SCOPED_TRACE(bad);
        expect_listing(list(":01010000C9FF\n" + bad + ":0101010076FF\n"),
                       " 00100 : C9       : RET \n", ListingEnd::not_a_record);
    }
}

TEST(HexListing, AnEndOfFileRecordFirstListsNothing) {
    expect_listing(list(":00000001FF\n:01010000C9FF\n"), "");
    expect_listing(list(""), "");
}

}  // namespace
}  // namespace kiro_test
