// SPDX-License-Identifier: MIT
// File mode on a real pseudo-terminal: keys without echo, a cursor key as two codes,
// Escape, and the terminal's settings the same afterwards as before.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>

#include <cstring>
#include <string>

#include "support/run_program.h"
#include "support/terminal.h"

namespace kiro_test {
namespace {

TEST(TerminalKeys, AKeyACursorKeyAndEscape) {
    const std::string file = temporary_file("terminal.hex", five_records);
    Terminal terminal = start_on_terminal({file});

    ASSERT_TRUE(wait_for(terminal, " 00100 : C9       : RET \r\n"));
    press(terminal, "x");
    ASSERT_TRUE(wait_for(terminal, " 00101 : 00       : NOP    \r\n"));
    press(terminal, "\x1b[A");  // cursor up: two codes, so two waits
    ASSERT_TRUE(wait_for(terminal, " 00103 : F3       : DI \r\n"));
    press(terminal, "\x1b");
    EXPECT_EQ(finish(terminal), 0);

    EXPECT_EQ(terminal.screen.find("EI"), std::string::npos);  // Escape ended the listing
    EXPECT_EQ(terminal.screen.find('x'), std::string::npos);   // no echo
    EXPECT_TRUE(settings_as_before(terminal));
    close_terminal(terminal);
}

TEST(TerminalKeys, TwoEscapesInOneBurstAreTwoPressesOfEscape) {
    Terminal terminal = start_on_terminal({temporary_file("burst.hex", five_records)});
    press(terminal, "\x1b\x1b");
    EXPECT_EQ(finish(terminal), 0);
    EXPECT_EQ(terminal.screen.find("NOP"), std::string::npos);
    EXPECT_TRUE(settings_as_before(terminal));
    close_terminal(terminal);
}

TEST(TerminalKeys, ASignalDuringAWaitRestoresTheSettingsFirst) {
    const std::string file = temporary_file("terminal-signal.hex", five_records);
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                    SIGABRT, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF}) {
        Terminal terminal = start_on_terminal({file});
        ASSERT_TRUE(wait_for(terminal, "RET"));
        ASSERT_TRUE(wait_for_key_wait(terminal));
        kill(terminal.child, signal_number);
        EXPECT_EQ(finish(terminal), 128 + signal_number);
        EXPECT_TRUE(settings_as_before(terminal)) << strsignal(signal_number);
        close_terminal(terminal);
    }
}

TEST(TerminalColours, UsageBoxAndDemoResetTheColoursOnATerminal) {
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"-D"}}) {
        Terminal terminal = start_on_terminal(arguments);
        const int status = finish(terminal);
        EXPECT_EQ(status, arguments.empty() ? 1 : 0);
        EXPECT_TRUE(terminal.screen.ends_with("\x1b[37m\x1b[0m")) << terminal.screen;
        close_terminal(terminal);
    }
}

}  // namespace
}  // namespace kiro_test
