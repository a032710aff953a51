// SPDX-License-Identifier: MIT
// The pseudo-terminal runner.
#include "support/terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace kiro_test {

// The parent keeps both sides open. Its hold on the slave lets the settings be read after the
// program has ended, and keeps reads of the master from failing at that point.
Terminal start_on_terminal(const std::vector<std::string>& arguments,
                           const std::string& output_path) {
    Terminal terminal;
    EXPECT_EQ(openpty(&terminal.master, &terminal.slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(tcgetattr(terminal.slave, &terminal.before), 0);
    std::vector<std::string> words = {KIRO_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only once words is complete, as growing it could move the strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    terminal.child = fork();
    if (terminal.child == 0) {
        // Only a session leader without a controlling terminal can acquire one, so this must
        // precede TIOCSCTTY.
        setsid();
        ioctl(terminal.slave, TIOCSCTTY, 0);
        dup2(terminal.slave, 0);
        dup2(terminal.slave, 1);
        if (!output_path.empty()) {
            const int fd = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
        }
        dup2(terminal.slave, 2);
        close(terminal.master);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return terminal;
}

// Waits at most 20 ms. Silence also gives true, so callers need a deadline of their own.
bool read_screen(Terminal& terminal) {
    pollfd waiting = {terminal.master, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) return true;
    char block[4096];
    const ssize_t count = read(terminal.master, block, sizeof block);
    if (count <= 0) return false;
    terminal.screen.append(block, static_cast<std::size_t>(count));
    return true;
}

// Searches everything gathered since the start: text split over two reads is found, but text shown
// earlier matches at once.
bool wait_for(Terminal& terminal, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (terminal.screen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !read_screen(terminal)) return false;
    }
    return true;
}

// The settings belong to the terminal, not to a process, so the program's change shows through the
// parent's slave descriptor.
bool wait_for_key_wait(int slave) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        termios now;
        if (tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON)) return true;
        usleep(2000);
    }
    return false;
}

// A failed assertion returns from here without typing, and the calling test continues unless it
// checks for that.
void press(const Terminal& terminal, const std::string& keys) {
    ASSERT_TRUE(wait_for_key_wait(terminal));
    ASSERT_EQ(write(terminal.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int finish(Terminal& terminal) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(terminal.child, &status, WNOHANG) == 0) {
        // Reading goes on during the wait, because a program blocked on a full terminal buffer
        // would never exit.
        read_screen(terminal);
        if (std::chrono::steady_clock::now() > deadline) {
            kill(terminal.child, SIGKILL);
            // Once the child is reaped here, the loop's next waitpid gives -1 rather than 0 and
            // leaves status alone, so the loop ends with 137 as the result.
            waitpid(terminal.child, &status, 0);
        }
    }
    // Collects what was still buffered at the exit. As read_screen gives true on silence too, the
    // poll without waiting ends the loop, and 1 MiB bounds it.
    while (read_screen(terminal) && terminal.screen.size() < (1 << 20)) {
        pollfd waiting = {terminal.master, POLLIN, 0};
        if (poll(&waiting, 1, 0) <= 0) break;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Compares member by member, since padding bytes could differ between equal settings.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Needs the slave still open, so call it before close_terminal; it works after finish as well.
bool settings_as_before(const Terminal& terminal) {
    termios now;
    return tcgetattr(terminal.slave, &now) == 0 && same_settings(terminal.before, now);
}

void close_terminal(Terminal& terminal) {
    close(terminal.master);
    close(terminal.slave);
}

}  // namespace kiro_test
