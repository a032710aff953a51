// SPDX-License-Identifier: MIT
// The command line from outside where the golden cases (tests/cli) cannot reach: the start
// address's every form, and output that cannot be written, in every mode. Lost output is
// never reported as success.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace kiro_test {
namespace {

// Runs the program as a child process and compares its output, status and error text with tables
// of cases. The first test lists a small hex file whose one-byte instructions lie at chosen
// addresses, so the lines that remain show which start address was read. The second makes standard
// output fail and expects status 1 with one exact message.
TEST(CommandLine, TheStartAddressIsParsedFromTheSecondArgument) {
    const std::string path =
        temporary_file("start-address.hex",
                       ":0100000000FF\n:01120400C900\n:01123400C900\n:01800000C900\n"
                       ":01FFFF00C900\n:00000001FF\n");
    const std::string at_0000 = " 00000 : 00       : NOP    \n",
                      at_1204 = " 01204 : C9       : RET \n",
                      at_1234 = " 01234 : C9       : RET \n",
                      at_8000 = " 08000 : C9       : RET \n",
                      at_ffff = " 0FFFF : C9       : RET \n";
    const std::string everything = at_0000 + at_1204 + at_1234 + at_8000 + at_ffff;
    // A start address is "$" and four hex digits, in either case. Digits after the fourth are
    // ignored, so $12345 starts at 1234, and G counts as 0, so $12G4 starts at 1204. With fewer
    // digits or no "$" the whole file is listed.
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
        {{0x1234, "extra"}, everything},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.empty() ? "(none)" : c.extra[0]);
        // The file goes first, which makes the case's word the second argument.
        std::vector<std::string> arguments = {path};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const RunResult result = spawn_kiro(arguments);
        EXPECT_EQ(result.out, "\n" + c.lines);
        EXPECT_EQ(result.status, 0);
    }
}

// Two failures are tried: a full device, and a standard output that is closed before the program
// writes. Both must give the same status and differ only in the system's error text.
TEST(Output, AFailedWriteEndsWithStatusOneAndOneLineOnStandardError) {
    const std::string file = temporary_file("write-error.hex", ":01010000C9FF\n");
    const std::string full = "kiro: write error: No space left on device\n";
    const std::string closed = "kiro: write error: Bad file descriptor\n";
    const struct {
        std::vector<std::string> arguments;
        bool close_output;
        std::string err;
    } cases[] = {
        {{"-D"}, false, full}, {{"-L", "C9"}, false, full}, {{}, false, full},  // usage box
        {{file}, false, full}, {{"-D"}, true, closed},      {{file}, true, closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(usage box)" : c.arguments[0]);
        KiroRun run;
        run.arguments = c.arguments;
        if (c.close_output) {
            run.close_output = true;
        } else {
            // On Linux each write to this device fails with "No space left on device", so no disk
            // has to be filled.
            run.output_path = "/dev/full";
        }
        const RunResult result = spawn_kiro(run);
        EXPECT_EQ(result.status, 1);
        // Compared whole, so a second line or a repeated message fails the test too.
        EXPECT_EQ(result.err, c.err);
    }
}

}  // namespace
}  // namespace kiro_test
