// SPDX-License-Identifier: MIT
// The command line from outside: exact standard output and exit status of the binary.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace kiro_test {
namespace {

const std::string usage_box = "\n" + escape +
                              "[47m"
                              "-------- Z80 Dis Assembler version 1.01 ---------\n"
                              "   kiro: Z80 machine code as Zilog assembler     \n"
                              "                                                 \n"
                              "  Usage => KIRO [-L/-D/FILENAME] [CODE/$(ADDR)]  \n"
                              "    -L : One Line  Disassemble (CODE)            \n"
                              "    -D : Demo Samp Disassemble (TEST)            \n"
                              "  FILE : Hex File  Disassemble (ADDR:[ESC]=Quit) \n"
                              "-------------------------------------------------\n" +
                              escape + "[37m";

const std::string demo = "\n" + escape +
                         "[36m-Demo Sample Dis Assemble-\n\n"
                         " LD    C,80\n LD    A,C\n AND   B\n JP    Z,2709\n LD    A,01\n"
                         " OR    0C\n LD    (F002),A\n AND   01\n OR    0E\n LD    (F002),A\n"
                         " RRC   C\n LD    A,C\n AND   80\n JP    Z,2702\n LD    A,(7000)\n"
                         " AND   80\n JP    Z,271D\n RET\n" +
                         escape + "[37m";

TEST(Usage, NoArgumentOrAnUnknownOptionGivesTheBoxAndStatusOne) {
    const std::vector<std::vector<std::string>> calls = {{},     {"-"},      {"-x"},
                                                         {"-F"}, {"--help"}, {"-", "C9"}};
    for (const auto& arguments : calls) {
        const RunResult result = run_kiro(arguments);
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
        EXPECT_EQ(result.out, usage_box);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
    }
}

TEST(Demo, EveryDemoSpellingPrintsTheSameEighteenLines) {
    for (const std::string option : {"-D", "-d", "-Demo", "-dx"}) {
        const RunResult result = run_kiro({option, "ignored"});
        EXPECT_EQ(result.out, demo) << option;
        EXPECT_EQ(result.status, 0);
    }
}

TEST(OneLine, WalksTheCodeStringInstructionByInstruction) {
    const struct {
        std::vector<std::string> arguments;
        std::string lines;
    } cases[] = {
        {{"-L"}, ""},
        {{"-L", ""}, ""},
        {{"-L", "C9C9"}, " RET\n RET\n"},
        {{"-Line", "3E01"}, " LD    A,01\n"},
        {{"-l", "3E01", "extra"}, " LD    A,01\n"},
        {{"-L", "3E"}, " LD    A,00\n"},   // missing bytes count as 0
        {{"-L", "3E1"}, " LD    A,10\n"},  // a lone digit is the high digit
        {{"-L", "003"}, " NOP   \n JR    NC,0002\n"},
        {{"-L", "0"}, " NOP   \n"},
        {{"-L", "CB"}, " RLC   B\n"},
        {{"-L", "ED4B3412"}, " LD    BC,(1234)\n"},
        {{"-L", "3EZZ"}, " LD    A,00\n"},
        {{"-L", "0e80"}, " LD    C,80\n"},
        {{"-L", "0E80"}, " LD    C,80\n"},
        {{"-L", "CB3000"}, " ????  ????\n NOP   \n"},
        {{"-L", "DDDD21"}, " ????  ????\n LD    HL,0000\n"},
        {{"-L", "DDCB0536"}, " ????  ????\n"},
        {{"-L", "CB46ED44DD360580FDCBFF7E"},
         " BIT   0,(HL)\n NEG\n LD    (IX+05),80\n BIT   7,(IY+FF)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "(none)");
        const RunResult result = run_kiro(c.arguments);
        EXPECT_EQ(result.out, "\n" + c.lines);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(OneLine, EveryByteValueInACodeStringIsHandled) {
    std::string code;
    for (int byte = 1; byte < 256; ++byte) code += static_cast<char>(byte);
    const RunResult result = run_kiro({"-L", code});
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.timed_out);
}

TEST(Output, AFailedWriteEndsWithStatusOneAndOneLineOnStandardError) {
    for (const auto& arguments : {std::vector<std::string>{"-D"}, {"-L", "C9"}}) {
        KiroRun run;
        run.arguments = arguments;
        run.output_path = "/dev/full";
        const RunResult full = run_kiro(run);
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "kiro: write error: No space left on device\n");
    }
    KiroRun closed;
    closed.arguments = {"-D"};
    closed.close_output = true;
    const RunResult result = run_kiro(closed);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kiro: write error: Bad file descriptor\n");
}

TEST(Output, TheUsageBoxKeepsStatusOneWhenItsWriteFails) {
    KiroRun run;
    run.output_path = "/dev/full";
    EXPECT_EQ(run_kiro(run).status, 1);
}

}  // namespace
}  // namespace kiro_test
