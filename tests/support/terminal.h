// SPDX-License-Identifier: MIT
// Runs the built kiro binary on a pseudo-terminal: its screen, its key waits, its settings.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace kiro_test {

struct Terminal {
    int master = -1;
    int slave = -1;
    pid_t child = -1;
    std::string screen;
    termios before{};  // read before the program starts, so it cannot have changed them yet
};

// Starts kiro as a session leader with the terminal as its controlling terminal and its
// standard input, output and error; output_path, when given, takes standard output instead.
Terminal start_on_terminal(const std::vector<std::string>& arguments,
                           const std::string& output_path = {});

// Adds what the program wrote within a few milliseconds to the screen; false when its
// side of the terminal is gone.
bool read_screen(Terminal& terminal);

// Reads the screen until it holds `text`; false after a few seconds without it.
bool wait_for(Terminal& terminal, const std::string& text);

// The program is waiting for a key once its terminal is no longer canonical.
bool wait_for_key_wait(int slave);
inline bool wait_for_key_wait(const Terminal& terminal) {
    return wait_for_key_wait(terminal.slave);
}

// Waits for a key wait, then types the keys.
void press(const Terminal& terminal, const std::string& keys);

// Waits for the program to end (killing it after a few seconds); its exit status, or 128
// and the signal.
int finish(Terminal& terminal);

bool same_settings(const termios& a, const termios& b);

// Whether the terminal's settings are what they were before the program started.
bool settings_as_before(const Terminal& terminal);

// Five records of one instruction each (RET, NOP, HALT, DI, EI at 0100 to 0104): a key wait
// after each.
inline const std::string five_records =
    ":01010000C9FF\n:0101010000FF\n:0101020076FF\n:01010300F3FF\n:01010400FBFF\n:00000001FF\n";

// Closes both sides of the terminal.
void close_terminal(Terminal& terminal);

}  // namespace kiro_test
