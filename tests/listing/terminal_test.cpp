// SPDX-License-Identifier: MIT
// File mode on a real pseudo-terminal: keys without echo (Ctrl-Z too), a cursor key as two codes,
// Escape, and the terminal's settings the same afterwards as before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/terminal.h"

namespace kiro_test {
namespace {

// Ctrl-Z at a wait is a key like any other: it neither stops the program nor is echoed.
TEST(TerminalKeys, CtrlZACursorKeyAndEscape) {
    const std::string file = temporary_file("terminal.hex", five_records);
    Terminal terminal = start_on_terminal({file});

    ASSERT_TRUE(wait_for(terminal, " 00100 : C9       : RET \r\n"));
    press(terminal, "\x1a");
    ASSERT_TRUE(wait_for(terminal, " 00101 : 00       : NOP    \r\n"));
    press(terminal, "\x1b[A");  // cursor up: two codes, so two waits
    ASSERT_TRUE(wait_for(terminal, " 00103 : F3       : DI \r\n"));
    press(terminal, "\x1b");
    EXPECT_EQ(finish(terminal), 0);

    EXPECT_EQ(terminal.screen.find("EI"), std::string::npos);  // Escape ended the listing
    EXPECT_EQ(terminal.screen.find("^Z"), std::string::npos);  // no echo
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

// Every signal that ends a process by default, but SIGKILL, which cannot be caught, SIGXFSZ,
// which kiro ignores (a write past the limit is a write error), and the two below SIGRTMIN
// that the C library keeps for itself.
std::vector<int> default_fatal_signals() {
    std::vector<int> numbers;
    for (int number = 1; number <= SIGRTMAX; ++number) {
        if (number > 31 && number < SIGRTMIN) continue;
        switch (number) {
            case SIGKILL:
            case SIGXFSZ:
            case SIGSTOP:
            case SIGTSTP:
            case SIGTTIN:
            case SIGTTOU:
            case SIGCONT:
            case SIGCHLD:
            case SIGURG:
            case SIGWINCH: continue;
            default: numbers.push_back(number);
        }
    }
    return numbers;
}

TEST(TerminalKeys, ASignalDuringAWaitRestoresTheSettingsFirst) {
    const std::string file = temporary_file("terminal-signal.hex", five_records);
    const rlimit no_core = {0, 0};  // SIGSEGV and its kind would write one
    setrlimit(RLIMIT_CORE, &no_core);
    for (const int signal_number : default_fatal_signals()) {
        SCOPED_TRACE(strsignal(signal_number));
        Terminal terminal = start_on_terminal({file});
        ASSERT_TRUE(wait_for(terminal, "RET"));
        ASSERT_TRUE(wait_for_key_wait(terminal));
        kill(terminal.child, signal_number);
        EXPECT_EQ(finish(terminal), 128 + signal_number);
        EXPECT_TRUE(settings_as_before(terminal));
        close_terminal(terminal);
    }
}

// A signal may land at any moment of a wait, raw mode being entered or left included: no
// run may leave the settings changed. Half the signals go the moment the settings change,
// the others at random times around it.
TEST(TerminalKeys, SignalsAtRandomMomentsNeverLeaveTheTerminalRaw) {
    using Clock = std::chrono::steady_clock;
    const std::string file = temporary_file("terminal-stress.hex", five_records);
    std::mt19937 random(20261220);  // seeded: the same moments every run
    int left_raw = 0;
    Clock::duration until_raw = std::chrono::milliseconds(1);
    for (int run = 0; run < 1000; ++run) {
        Terminal terminal = start_on_terminal({file});
        const auto started = Clock::now();
        if (run % 2 == 0) {
            termios now;
            while (tcgetattr(terminal.slave, &now) == 0 && (now.c_lflag & ICANON) &&
                   Clock::now() - started < std::chrono::seconds(2)) {
            }
            until_raw = Clock::now() - started;
        } else {
            std::this_thread::sleep_until(started + until_raw * (random() % 200) / 100);
        }
        kill(terminal.child, run % 4 < 2 ? SIGTERM : SIGUSR1);
        waitpid(terminal.child, nullptr, 0);
        if (!settings_as_before(terminal)) ++left_raw;
        close_terminal(terminal);
    }
    EXPECT_EQ(left_raw, 0);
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
