// SPDX-License-Identifier: MIT
// kiro-disasm's run called again in the same process, as the web module calls it: each run
// sees its own input only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/run.h"
#include "support/run_program.h"

namespace {

// Puts "-o" and the output path ahead of the caller's arguments, runs the program in this process
// and returns what the file then holds. The insertion comes before the c_str() calls because it
// may move the strings, which would leave the pointers in words dangling. A non-zero status fails
// the test, but the file is still read.
std::string run_to_file(std::vector<std::string> arguments, const std::string& output) {
    arguments.insert(arguments.begin(), {"-o", output});
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    EXPECT_EQ(kiro::disasm::run(words), 0);
    return kiro_test::read_file(output);
}

TEST(DisasmRunAgain, LaterRunsKeepNothingOfEarlierInputs) {
    const std::string wide = kiro_test::temporary_file("wide.bin", std::string("\x3E\x01\xC9", 3));
    const std::string narrow = kiro_test::temporary_file("narrow.bin", "\xC9");
    const std::string hex = kiro_test::temporary_file("gap.hex", ":01000200C934\n:00000001FF\n");
    const std::string output = kiro_test::temporary_file("again.asm", "");
    const std::string rebuild =
        "\n; The image again, byte for byte:\n;   pasmo again.asm again.bin";
    run_to_file({wide}, output);
    EXPECT_EQ(run_to_file({"-g", "1", narrow}, output),
              "; kiro-disasm: " + narrow + rebuild + "\n\tORG 0001h\n\tRET\n");
    // Places 3E 01 C9 at 0000 to 0002. The hex record after it sets only 0002, so bytes kept from
    // this run would show up as code before ORG 0002h.
    run_to_file({"-g", "0", wide}, output);
    EXPECT_EQ(run_to_file({hex}, output),
              "; kiro-disasm: " + hex + rebuild + "\n\tORG 0002h\n\tRET\n");
}

}  // namespace
