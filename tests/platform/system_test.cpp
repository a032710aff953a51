// SPDX-License-Identifier: MIT
// The system calls as every system must give them.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/system.h"

namespace kiro::platform {
namespace {

void open_pipe(int (&ends)[2]) {
#ifdef _WIN32
    ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
#else
    ASSERT_EQ(pipe(ends), 0);
    std::signal(SIGPIPE, SIG_IGN);  // as a parent may leave it: then the write's error
#endif
}

TEST(System, AWriteToAPipeWithoutReaderIsABrokenPipe) {
    int ends[2];
    open_pipe(ends);
    system::close_file(ends[0]);
    errno = 0;
    EXPECT_EQ(system::write_bytes(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    system::close_file(ends[1]);
}

}  // namespace
}  // namespace kiro::platform
