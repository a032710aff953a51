// SPDX-License-Identifier: MIT
// The buffered writer: order kept across texts that go past the buffer, and the first write
// error kept, later writes skipped.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/output_buffer.h"
#include "platform/system.h"

namespace kiro::platform {
namespace {

TEST(OutputBuffer, TextsInOrderWhetherBufferedOrWrittenPastIt) {
    std::string collected;
    const auto output = std::make_unique<OutputBuffer>();
    output->collected = &collected;
    const std::string large(sizeof output->data / 2, 'L');    // written past the buffer
    const std::string filling(sizeof output->data - 3, 'f');  // fills it to the brim
    std::string expected;
    for (const std::string& text :
         {std::string("head "), large, std::string("mid "), filling, std::string("tail")}) {
        put(*output, text);
        expected += text;
    }
    EXPECT_EQ(flush_buffer(*output), 0);
    EXPECT_EQ(collected, expected);
    EXPECT_EQ(output->used, 0u);
}

TEST(OutputBuffer, TheFirstErrorIsKept) {
#ifdef _WIN32
    const int fd = _open("NUL", _O_RDONLY);
#else
    const int fd = open("/dev/null", O_RDONLY);
#endif
    ASSERT_GE(fd, 0);
    const auto output = std::make_unique<OutputBuffer>();
    output->fd = fd;
    put(*output, "lost");
    EXPECT_EQ(flush_buffer(*output), EBADF);
    put(*output, "skipped");
    EXPECT_EQ(flush_buffer(*output), EBADF);
    EXPECT_EQ(write_past_buffer(*output, "skipped too"), EBADF);
    system::close_file(fd);
}

}  // namespace
}  // namespace kiro::platform
