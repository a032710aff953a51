// SPDX-License-Identifier: MIT
// Keys from the Windows console: one key a wait, without echo and with Ctrl-C an ordinary
// code, the console's mode put back after every wait and when Ctrl-Break or closing the
// console ends the program meanwhile.
#include <windows.h>

#include "console_keys.h"
#include "terminal_keys.h"

namespace kiro::platform {
namespace {

HANDLE waiting_console = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;

BOOL WINAPI restore_on_break(DWORD) {
    if (waiting_console != INVALID_HANDLE_VALUE) SetConsoleMode(waiting_console, saved_mode);
    return FALSE;  // and then the default: the program ends
}

}  // namespace

int read_terminal_key(KeyReader& keys) {
    const HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
    if (!GetConsoleMode(console, &saved_mode)) {
        keys.input_ended = true;
        return ordinary_key;
    }
    waiting_console = console;
    SetConsoleCtrlHandler(restore_on_break, TRUE);
    SetConsoleMode(console,
                   saved_mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
    int code = -1;
    while (code < 0) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputW(console, &record, 1, &count) || count == 0) {
            keys.input_ended = true;
            code = ordinary_key;
            break;
        }
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        ConsoleKeyEvent event;
        event.key_down = key.bKeyDown != 0;
        event.virtual_key = key.wVirtualKeyCode;
        event.scan_code = key.wVirtualScanCode;
        event.character = key.uChar.UnicodeChar;
        code = console_key_code(event, keys.pending_code);
    }
    SetConsoleMode(console, saved_mode);
    SetConsoleCtrlHandler(restore_on_break, FALSE);
    waiting_console = INVALID_HANDLE_VALUE;
    return code;
}

}  // namespace kiro::platform
