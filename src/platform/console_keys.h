// SPDX-License-Identifier: MIT
// A Windows console's key events as the key codes of the DOS console: a character is its
// code; a cursor or function key is 0, then its scan code (72 for cursor up, 59 for F1).
// Plain data, so that it is tested on every system.
#pragma once

#include <cstdint>

namespace kiro::platform {

struct ConsoleKeyEvent {
    bool key_down = false;
    std::uint16_t virtual_key = 0;  // the key's Windows virtual-key code
    std::uint16_t scan_code = 0;    // the keyboard's scan code, as DOS numbered the keys
    std::uint16_t character = 0;    // the character typed, 0 for none
};

// The first key code of the event, or -1 for an event that is no key press of its own (a
// key released, a Shift, Ctrl, Alt or lock key alone). second_code is set to the scan code
// for a key without a character, and to -1 otherwise.
int console_key_code(const ConsoleKeyEvent& event, int& second_code);

}  // namespace kiro::platform
