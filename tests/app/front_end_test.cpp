// SPDX-License-Identifier: MIT
// The command line from outside where the golden cases (tests/cli) cannot reach: output that
// cannot be written, in every mode. Lost output is never reported as success.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace kiro_test {
namespace {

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
            run.output_path = "/dev/full";
        }
        const RunResult result = run_kiro(run);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
    }
}

}  // namespace
}  // namespace kiro_test
