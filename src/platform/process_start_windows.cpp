// SPDX-License-Identifier: MIT
// Standard descriptors and the console at start-up on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "process_start.h"

namespace kiro::platform {
namespace {

HANDLE output_console = INVALID_HANDLE_VALUE;
DWORD saved_output_mode = 0;

void restore_output_console() { SetConsoleMode(output_console, saved_output_mode); }

// Closed: no handle, or (as Wine gives a closed descriptor) a file that no read takes; a read
// of no bytes never waits on a file.
bool closed(int fd) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1 || handle == -2) return true;
    if (fd != 0 || GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK) return false;
    char unused;
    DWORD read = 0;
    return !ReadFile(reinterpret_cast<HANDLE>(handle), &unused, 0, &read, nullptr);
}

}  // namespace

void prepare_process() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (closed(fd)) {
            // As on POSIX: standard output goes on read-only, so that writing is an error.
            const int opened = _open("NUL", fd == 2 ? _O_WRONLY : _O_RDONLY);
            if (opened >= 0 && opened != fd) {
                _dup2(opened, fd);
                _close(opened);
            }
        }
        _setmode(fd, _O_BINARY);  // the bytes exactly: no carriage return added or dropped
    }
    // On a console, the colour sequences take effect for the run.
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    if (GetConsoleMode(console, &saved_output_mode) &&
        SetConsoleMode(console, saved_output_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        output_console = console;
        std::atexit(restore_output_console);
    }
}

}  // namespace kiro::platform
