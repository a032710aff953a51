// File mode on a real pseudo-terminal: keys without echo, a cursor key as two codes,
// Escape, and the terminal's settings the same afterwards as before.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "support/run_program.h"

namespace kiro_test {
namespace {

struct Terminal {
    int master = -1;
    int slave = -1;
    pid_t child = -1;
    std::string screen;
    termios before{};  // read before the program starts, so it cannot have changed them yet
};

Terminal start_on_terminal(const std::vector<std::string>& arguments) {
    Terminal terminal;
    EXPECT_EQ(openpty(&terminal.master, &terminal.slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(tcgetattr(terminal.slave, &terminal.before), 0);
    std::vector<std::string> words = {KIRO_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    terminal.child = fork();
    if (terminal.child == 0) {
        setsid();
        ioctl(terminal.slave, TIOCSCTTY, 0);
        dup2(terminal.slave, 0);
        dup2(terminal.slave, 1);
        dup2(terminal.slave, 2);
        close(terminal.master);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return terminal;
}

// Adds what the program wrote within a few milliseconds to the screen; false when its
// side of the terminal is gone.
bool read_screen(Terminal& terminal) {
    pollfd waiting = {terminal.master, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) return true;
    char block[4096];
    const ssize_t count = read(terminal.master, block, sizeof block);
    if (count <= 0) return false;
    terminal.screen.append(block, static_cast<std::size_t>(count));
    return true;
}

// Reads the screen until it holds `text`; false after a few seconds without it.
bool wait_for(Terminal& terminal, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (terminal.screen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !read_screen(terminal)) return false;
    }
    return true;
}

// The child is waiting for a key once its terminal is no longer canonical.
bool wait_for_key_wait(const Terminal& terminal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        termios now;
        if (tcgetattr(terminal.slave, &now) == 0 && !(now.c_lflag & ICANON)) return true;
        usleep(2000);
    }
    return false;
}

void press(const Terminal& terminal, const std::string& keys) {
    ASSERT_TRUE(wait_for_key_wait(terminal));
    ASSERT_EQ(write(terminal.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int finish(Terminal& terminal) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(terminal.child, &status, WNOHANG) == 0) {
        read_screen(terminal);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(terminal.child, SIGKILL);
            waitpid(terminal.child, &status, 0);
        }
    }
    while (read_screen(terminal) && terminal.screen.size() < (1 << 20)) {
        pollfd waiting = {terminal.master, POLLIN, 0};
        if (poll(&waiting, 1, 0) <= 0) break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

const std::string five_records =
    ":01010000C9FF\n:0101010000FF\n:0101020076FF\n:01010300F3FF\n:01010400FBFF\n:00000001FF\n";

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
    termios after;
    ASSERT_EQ(tcgetattr(terminal.slave, &after), 0);
    EXPECT_TRUE(same_settings(terminal.before, after));
    close(terminal.master);
    close(terminal.slave);
}

TEST(TerminalKeys, ASignalDuringAWaitRestoresTheSettingsFirst) {
    const std::string file = temporary_file("terminal-signal.hex", five_records);
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        Terminal terminal = start_on_terminal({file});
        ASSERT_TRUE(wait_for(terminal, "RET"));
        ASSERT_TRUE(wait_for_key_wait(terminal));
        kill(terminal.child, signal_number);
        EXPECT_EQ(finish(terminal), 128 + signal_number);
        termios after;
        ASSERT_EQ(tcgetattr(terminal.slave, &after), 0);
        EXPECT_TRUE(same_settings(terminal.before, after)) << signal_number;
        close(terminal.master);
        close(terminal.slave);
    }
}

TEST(TerminalColours, UsageBoxAndDemoResetTheColoursOnATerminal) {
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"-D"}}) {
        Terminal terminal = start_on_terminal(arguments);
        const int status = finish(terminal);
        EXPECT_EQ(status, arguments.empty() ? 1 : 0);
        EXPECT_TRUE(terminal.screen.ends_with("\x1b[37m\x1b[0m")) << terminal.screen;
        close(terminal.master);
        close(terminal.slave);
    }
}

}  // namespace
}  // namespace kiro_test
