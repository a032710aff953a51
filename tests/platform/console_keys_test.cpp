// SPDX-License-Identifier: MIT
// Windows console key events, as recorded from a console, to DOS key codes.
#include <gtest/gtest.h>

#include "platform/console_keys.h"

namespace kiro::platform {
namespace {

TEST(ConsoleKeys, RecordedEventsGiveTheDosCodes) {
    const struct {
        ConsoleKeyEvent event;
        int code, second;
    } cases[] = {
        {{true, 0x41, 0x1E, 'a'}, 'a', -1},      // a letter
        {{true, 0x1B, 0x01, 27}, 27, -1},        // Escape
        {{true, 0x1B, 0x01, 0}, 27, -1},         // Escape without its character, as Wine has it
        {{true, 0x43, 0x2E, 3}, 3, -1},          // Ctrl-C: an ordinary code
        {{true, 0x0D, 0x1C, '\r'}, '\r', -1},    // Enter
        {{true, 0x26, 0x48, 0}, 0, 72},          // cursor up: 0, then its scan code
        {{true, 0x28, 0x50, 0}, 0, 80},          // cursor down
        {{true, 0x70, 0x3B, 0}, 0, 59},          // F1
        {{true, 0x2E, 0x53, 0}, 0, 83},          // Delete
        {{true, 0x41, 0x1E, 0x00E9}, 0xE9, -1},  // a character of the upper half
        {{true, 0x41, 0x1E, 0x20AC}, '?', -1},   // one no single byte holds
        {{false, 0x41, 0x1E, 'a'}, -1, -1},      // a key released
        {{true, 0x10, 0x2A, 0}, -1, -1},         // Shift alone
        {{true, 0xA2, 0x1D, 0}, -1, -1},         // left Ctrl alone
        {{true, 0x12, 0x38, 0}, -1, -1},         // Alt alone
        {{true, 0x14, 0x3A, 0}, -1, -1},         // Caps Lock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.virtual_key);
        int second = 99;
        EXPECT_EQ(console_key_code(c.event, second), c.code);
        EXPECT_EQ(second, c.second);
    }
}

}  // namespace
}  // namespace kiro::platform
