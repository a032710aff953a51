// SPDX-License-Identifier: MIT
// Console key events as DOS key codes.
#include "console_keys.h"

namespace kiro::platform {
namespace {

// Shift, Ctrl, Alt, the Windows and the lock keys: they change other keys, and are none.
bool is_modifier(std::uint16_t virtual_key) {
    switch (virtual_key) {
        case 0x10:  // Shift
        case 0x11:  // Ctrl
        case 0x12:  // Alt
        case 0x14:  // Caps Lock
        case 0x5B:  // left Windows key
        case 0x5C:  // right Windows key
        case 0x90:  // Num Lock
        case 0x91:  // Scroll Lock
            return true;
        default: return virtual_key >= 0xA0 && virtual_key <= 0xA5;  // left and right forms
    }
}

}  // namespace

int console_key_code(const ConsoleKeyEvent& event, int& second_code) {
    second_code = -1;
    if (!event.key_down || is_modifier(event.virtual_key)) return -1;
    if (event.virtual_key == 0x1B) return 27;  // Escape, whether or not a character comes with it
    if (event.character != 0) return event.character < 256 ? event.character : '?';
    second_code = event.scan_code;
    return 0;
}

}  // namespace kiro::platform
