// SPDX-License-Identifier: MIT
// Key codes from a pipe (one byte a wait, and no waiting once input has ended) and from a
// terminal (escape sequences as two codes).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/key_input.h"

namespace kiro::platform {
namespace {

TEST(PipedKeys, EachByteIsOneKeyAndEndOfInputNeverWaits) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const std::string bytes = std::string("a\x1b\x03\0", 4) + "\xe0";
    ASSERT_EQ(write(pipe_ends[1], bytes.data(), bytes.size()), 5);
    close(pipe_ends[1]);
    KeyReader keys;
    open_key_reader(keys, pipe_ends[0]);
    EXPECT_EQ(read_key(keys), 'a');
    EXPECT_EQ(read_key(keys), escape_key);
    EXPECT_EQ(read_key(keys), 3);
    EXPECT_EQ(read_key(keys), 0);
    EXPECT_EQ(read_key(keys), 0xE0);
    for (int wait = 0; wait < 3; ++wait) EXPECT_NE(read_key(keys), escape_key);
    EXPECT_TRUE(keys.input_ended);
    close(pipe_ends[0]);
}

TEST(PipedKeys, ManyKeysArriveInOrderAcrossBlocks) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    std::string bytes(100000, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k % 251);
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < bytes.size())
            done += static_cast<std::size_t>(
                write(pipe_ends[1], bytes.data() + done, bytes.size() - done));
        close(pipe_ends[1]);
    });
    KeyReader keys;
    open_key_reader(keys, pipe_ends[0]);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        ASSERT_EQ(read_key(keys), static_cast<int>(k % 251));
    writer.join();
    EXPECT_FALSE(keys.input_ended);
    read_key(keys);
    EXPECT_TRUE(keys.input_ended);
    close(pipe_ends[0]);
}

// As some parents leave standard input: EAGAIN is no end of the keys.
TEST(PipedKeys, ANonBlockingPipeIsWaitedOn) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    fcntl(pipe_ends[0], F_SETFL, fcntl(pipe_ends[0], F_GETFL) | O_NONBLOCK);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(write(pipe_ends[1], "\x1b", 1), 1);
        close(pipe_ends[1]);
    });
    KeyReader keys;
    open_key_reader(keys, pipe_ends[0]);
    EXPECT_EQ(read_key(keys), escape_key);
    writer.join();
    EXPECT_FALSE(keys.input_ended);
    close(pipe_ends[0]);
}

TEST(PipedKeys, AClosedStandardInputCountsAsEnded) {
    KeyReader keys;
    open_key_reader(keys, -1);
    EXPECT_NE(read_key(keys), escape_key);
    EXPECT_TRUE(keys.input_ended);
}

// On a terminal (the reading side of a pseudo-terminal, the keys typed on the other): a
// cursor or function key gives 0, then its DOS scan code, which is never Escape. Every
// sequence's code is in escape_sequences_test.cpp; here, that each kind is read whole.
TEST(TerminalKeys, CursorAndFunctionKeysGiveZeroThenTheirScanCode) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    KeyReader keys;
    open_key_reader(keys, slave);
    const struct {
        const char* typed;
        int scan_code;
    } cases[] = {{"\x1b[A", 72}, {"\x1bOP", 59}, {"\x1b[1;5A", 72}, {"\x1b[24~", 134}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + 1);
        const std::string typed = c.typed;
        ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        EXPECT_EQ(read_key(keys), 0);
        EXPECT_EQ(read_key(keys), c.scan_code);
    }
    ASSERT_EQ(write(master, "x\x1b", 2), 2);
    EXPECT_EQ(read_key(keys), 'x');
    EXPECT_EQ(read_key(keys), escape_key);  // alone: Escape itself
    close(master);
    close(slave);
}

}  // namespace
}  // namespace kiro::platform
