// SPDX-License-Identifier: MIT
// Key codes from standard input, one per wait: from the terminal without echo, or byte by
// byte from a pipe or file. Before a wait for a key that is not there yet, standard output
// is written out.
#pragma once

#include <cstddef>

namespace kiro {

inline constexpr int escape_key = 27;

struct KeyReader {
    int fd = 0;
    bool terminal = false;
    bool input_ended = false;  // later waits return at once
    int pending_code = -1;     // the second code of a cursor or function key
    std::size_t next = 0;
    std::size_t filled = 0;
    unsigned char block[1 << 14];
};

// fd no_keys: every wait goes on at once.
inline constexpr int no_keys = -1;
void open_key_reader(KeyReader& keys, int fd);

// Waits for one key code. A cursor or function key gives 0, then a second code at the next
// wait. Once input has ended, every wait gives an ordinary key at once.
int read_key(KeyReader& keys);

}  // namespace kiro
