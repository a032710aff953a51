// SPDX-License-Identifier: MIT
// The system calls as every system must give them.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <string>

#include "platform/system.h"

namespace kiro::platform {
namespace {

// A void function, since ASSERT_EQ leaves by a plain return. ends[0] is the reading end and
// ends[1] the writing end.
void open_pipe(int (&ends)[2]) {
#ifdef _WIN32
    ASSERT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
#else
    ASSERT_EQ(pipe(ends), 0);
    // By default SIGPIPE would end the test process at the write, before errno could be checked.
    // The setting holds for the whole process.
    std::signal(SIGPIPE, SIG_IGN);  // as a parent may leave it: then the write's error
#endif
}

TEST(System, AWriteToAPipeWithoutReaderIsABrokenPipe) {
    int ends[2];
    open_pipe(ends);
    // With the only reading end closed, the write has no reader.
    system::close_file(ends[0]);
    errno = 0;
    EXPECT_EQ(system::write_bytes(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    system::close_file(ends[1]);
}

// A descriptor open for reading only, as the program leaves a closed standard output.
int read_only_null() {
#ifdef _WIN32
    return _open("NUL", _O_RDONLY);
#else
    return open("/dev/null", O_RDONLY);
#endif
}

TEST(System, AWriteToADescriptorOpenForReadingIsABadDescriptor) {
    const int fd = read_only_null();
    // Stops here on a failed open: writing to -1 gives EBADF too and would pass for the wrong
    // reason.
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(system::write_bytes(fd, "x", 1), -1);
    EXPECT_EQ(errno, EBADF);
    system::close_file(fd);
}

// The folder runs through the last separator, which it keeps, so that a file name can be appended:
// "src/out.asm" gives "src/", a bare name gives "".
TEST(System, FolderOfAName) {
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"out.asm", ""},       {"src/out.asm", "src/"}, {"/out.asm", "/"}, {"a/b/", "a/b/"},
#ifdef _WIN32
        {"a\\out.asm", "a\\"}, {"C:out.asm", "C:"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(system::folder_of(c.name), c.folder) << c.name;
}

TEST(System, WhatAnOutputNameStandsFor) {
#ifdef _WIN32
    const char* const device = "NUL";
#else
    const char* const device = "/dev/null";
#endif
    std::string path;
    int descriptor = -1;
    // Needs a working folder without a file of this name.
    EXPECT_EQ(system::output_path("no-such-output.asm", path, descriptor),
              system::PathKind::missing);
    EXPECT_EQ(path, "no-such-output.asm");
    EXPECT_EQ(system::output_path(device, path, descriptor), system::PathKind::other);
    // A directory counts as other, just as a device does.
    EXPECT_EQ(system::output_path(".", path, descriptor), system::PathKind::other);
}

}  // namespace
}  // namespace kiro::platform
