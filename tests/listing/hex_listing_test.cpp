// SPDX-License-Identifier: MIT
// File mode from outside: Intel HEX files, start addresses and piped keys, compared byte
// for byte. A key wait is seen through Escape: where the Escape lands shows where it was.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace kiro_test {
namespace {

RunResult list(const std::string& content, const std::vector<std::string>& extra = {},
               const std::string& keys = "") {
    static int files = 0;
    std::vector<std::string> arguments = {
        temporary_file("listing" + std::to_string(++files) + ".hex", content)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return run_kiro(arguments, keys);
}

void expect_listing(const RunResult& result, const std::string& lines, int status = 0) {
    EXPECT_EQ(result.out, "\n" + lines);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.err, "");
}

const std::string worked_example =
    ":05010000003E05013482\n:0801050012DD210020CB27C907\n:00000001FF\n";

TEST(HexListing, WorkedExampleFromTheStart) {
    expect_listing(list(worked_example),
                   " 00100 : 00       : NOP    \n"
                   " 00101 : 3E05     : LD    A,05 \n"
                   " 00103 : 013412   : LD    BC,1234 \n"
                   " 00106 : DD210020 : LD    IX,2000 \n"
                   " 0010A : CB27     : SLA   A \n"
                   " 0010C : C9       : RET \n");
}

TEST(HexListing, WorkedExampleFromAStartInsideTheFirstRecord) {
    expect_listing(list(worked_example, {"$0103"}),
                   " 00103 : 013412   : LD    BC,1234 \n"
                   " 00106 : DD210020 : LD    IX,2000 \n"
                   " 0010A : CB27     : SLA   A \n"
                   " 0010C : C9       : RET \n");
}

const std::string split_jump = ":040100003E01C300F9\n:02010400017682\n:00000001FF\n";

TEST(HexListing, InstructionsRunAcrossRecordsAndStartAddressesArmTheState) {
    const struct {
        std::string start;
        std::string keys;
        std::string lines;
    } cases[] = {
        {"$0000", "",
         " 00100 : 3E01     : LD    A,01 \n 00102 : C30001   : JP    0100 \n"
         " 00105 : 76       : HALT \n"},
        // The unfinished jump is not printed when Escape ends the listing.
        {"$0000", "\x1b", " 00100 : 3E01     : LD    A,01 \n"},
        // A record that only arms the state and prints nothing still waits for a key.
        {"$0102", "\x1b", ""},
        {"$0102", "", " 00102 : C30001   : JP    0100 \n 00105 : 76       : HALT \n"},
        // A skipped record waits for nothing: the Escape reaches the second record's wait.
        {"$0105", "\x1b", " 00105 : 76       : HALT \n"},
        {"$0200", "\x1b", ""},
        // Ctrl-C and the two codes of a cursor key are ordinary keys.
        {"$0000", "\x03",
         " 00100 : 3E01     : LD    A,01 \n 00102 : C30001   : JP    0100 \n"
         " 00105 : 76       : HALT \n"},
        {"$0000", std::string("\0H", 2),
         " 00100 : 3E01     : LD    A,01 \n"
         " 00102 : C30001   : JP    0100 \n 00105 : 76       : HALT \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + " keys " + std::to_string(c.keys.size()));
        expect_listing(list(split_jump, {c.start}, c.keys), c.lines);
    }
}

TEST(HexListing, APrefixAtTheEndOfARecordIsCompletedByTheNext) {
    const std::string file = ":01010000CB33\n:0101010027D6\n";
    expect_listing(list(file), " 00100 : CB27     : SLA   A \n");
    expect_listing(list(file, {}, "\x1b"), "");
}

TEST(HexListing, AnEmptyRecordAboveTheStartSwitchesToListing) {
    expect_listing(list(":00020000FE\n:01005000C9E6\n", {"$0100"}), " 00050 : C9       : RET \n");
    expect_listing(list(":01005000C9E6\n", {"$0100"}), "");
}

TEST(HexListing, StartAddressIsParsedFromTheSecondArgument) {
    const std::string file =
        ":0100000000FF\n:01120400C900\n:01123400C900\n:01800000C900\n"
        ":01FFFF00C900\n:00000001FF\n";
    const std::string at_0000 = " 00000 : 00       : NOP    \n",
                      at_1204 = " 01204 : C9       : RET \n",
                      at_1234 = " 01234 : C9       : RET \n",
                      at_8000 = " 08000 : C9       : RET \n",
                      at_ffff = " 0FFFF : C9       : RET \n";
    const std::string everything = at_0000 + at_1204 + at_1234 + at_8000 + at_ffff;
    const struct {
        std::vector<std::string> extra;
        std::string lines;
    } cases[] = {
        {{}, everything},
        {{"$1234"}, at_1234 + at_8000 + at_ffff},
        {{"$12345"}, at_1234 + at_8000 + at_ffff},
        {{"$12G4"}, at_1204 + at_1234 + at_8000 + at_ffff},
        {{"$ffff"}, at_ffff},
        {{"$FFFF"}, at_ffff},
        {{"$8000"}, at_8000 + at_ffff},
        {{"$123"}, everything},
        {{"1234"}, everything},
        {{"$"}, everything},
        {{"$1234", "extra"}, everything},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.empty() ? "(none)" : c.extra[0]);
        expect_listing(list(file, c.extra), c.lines);
    }
}

TEST(HexListing, AddressesWrapAtTheTopOfMemory) {
    expect_listing(list(":05FFFE000000013412B7\n", {"$FFFE"}),
                   " 0FFFE : 00       : NOP    \n 0FFFF : 00       : NOP    \n"
                   " 00000 : 013412   : LD    BC,1234 \n");
}

TEST(HexListing, RecordsBelowTheStartListOnceListingHasBegun) {
    expect_listing(list(":0180000000FF\n:01010000C9FF\n", {"$8000"}),
                   " 08000 : 00       : NOP    \n 00100 : C9       : RET \n");
}

TEST(HexListing, MeetingTheStartAgainDropsTheUnfinishedInstruction) {
    expect_listing(list(":0201000000C3FF\n:0101000076FF\n", {"$0100"}),
                   " 00100 : 00       : NOP    \n 00100 : 76       : HALT \n");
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
                       " 00100 : C9       : RET \nFile Format Error\n", 1);
    }
}

TEST(HexListing, AnEndOfFileRecordFirstListsNothing) {
    expect_listing(list(":00000001FF\n:01010000C9FF\n"), "");
    expect_listing(list(""), "");
}

}  // namespace
}  // namespace kiro_test
