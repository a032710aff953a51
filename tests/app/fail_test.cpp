// SPDX-License-Identifier: MIT
// The error reporter's messages, for every code, in-process: standard output is pointed at
// standard error inside the death test, where GoogleTest reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/fail.h"

namespace kiro::app {
namespace {

TEST(FailDeathTest, EveryCodeHasItsMessageAndStatusOne) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {1, "^File error\n$"},
        {2, "^File Format Error\n$"},
        {0, "^Error\n$"},  // outside the table
        {3, "^Can't Analisis this File\n$"},
        {7, "^Error\n$"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                dup2(2, 1);
                app::fail(static_cast<ErrorCode>(c.code));
            },
            testing::ExitedWithCode(1), c.message)
            << c.code;
    }
}

}  // namespace
}  // namespace kiro::app
