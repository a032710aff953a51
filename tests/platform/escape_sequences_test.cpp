// SPDX-License-Identifier: MIT
// A terminal's escape sequences, the bytes after ESC as they arrive, to DOS second codes.
#include <gtest/gtest.h>

#include <string>

#include "platform/escape_sequences.h"

namespace kiro::platform {
namespace {

TEST(EscapeSequences, EachKeysSequenceGivesItsDosCode) {
    const struct {
        std::string after_escape;
        int code;
    } cases[] = {
        {"[A", 72},                         // cursor up
        {"[B", 80},                         // cursor down
        {"[C", 77},                         // cursor right
        {"[D", 75},                         // cursor left
        {"OA", 72},                         // cursor up, application mode
        {"[H", 71},                         // Home
        {"[F", 79},                         // End
        {"[1~", 71},                        // Home, VT form
        {"[4~", 79},                        // End, VT form
        {"[2~", 82},                        // Insert
        {"[3~", 83},                        // Delete
        {"[5~", 73},                        // Page Up
        {"[6~", 81},                        // Page Down
        {"OP", 59},                         // F1
        {"OS", 62},                         // F4
        {"[15~", 63},                       // F5
        {"[21~", 68},                       // F10
        {"[23~", 133},                      // F11
        {"[24~", 134},                      // F12
        {"[1;5A", 72},                      // Ctrl-cursor up: the first parameter counts
        {"[Z", 'Z'},                        // unknown: its final byte
        {"[99~", '~'},                      // an unknown number: its final byte
        {"x", 'x'},                         // Alt-x
        {"[", '['},                         // cut short: its first byte
        {"[1;", '['},                       // cut short
        {"[" + std::string(16, '1'), '['},  // too long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after_escape);
        EXPECT_EQ(sequence_code(c.after_escape), c.code);
    }
}

TEST(EscapeSequences, ASequenceIsCompleteAtItsFinalByte) {
    for (const std::string sequence : {"[", "[1", "[1;", "[15", "O"}) {
        EXPECT_FALSE(sequence_complete(sequence)) << sequence;
    }
    for (const std::string sequence : {"x", "[A", "[15~", "OP", "[1;5A"}) {
        EXPECT_TRUE(sequence_complete(sequence)) << sequence;
    }
    EXPECT_TRUE(sequence_complete("[" + std::string(16, '1')));
}

}  // namespace
}  // namespace kiro::platform
