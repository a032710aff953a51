// SPDX-License-Identifier: MIT
// Key codes from standard input, one per wait: from the terminal without echo, or byte by
// byte from a pipe or file.
#pragma once

#include <cstddef>
#include <memory>

namespace kiro::platform {

inline constexpr int escape_key = 27;
// Given for every wait once input has ended: any code but Escape would do; this is Enter.
inline constexpr int ordinary_key = '\r';

struct KeyReader {
    int fd = 0;
    bool terminal = false;
    bool input_ended = false;  // later waits return at once
    int pending_code = -1;     // the second code of a cursor or function key
    std::size_t next = 0;
    std::size_t filled = 0;
    std::unique_ptr<unsigned char[]> block;  // 16 KiB, from the first open on
};

// fd no_keys: every wait goes on at once.
inline constexpr int no_keys = -1;
void open_key_reader(KeyReader& keys, int fd);

bool pipe_has_input(const KeyReader& keys);

// Whether read_key would wait: on a terminal always (a person is there), from a pipe while
// no key is there yet. Inline: it is asked at every wait.
inline bool key_read_would_wait(const KeyReader& keys) {
    if (keys.pending_code >= 0 || keys.input_ended) return false;
    return keys.terminal || (keys.next == keys.filled && !pipe_has_input(keys));
}

int read_key_from_input(KeyReader& keys);

// Waits for one key code. A cursor or function key gives 0, then a second code at the next
// wait. Once input has ended, every wait gives ordinary_key at once; inline, as a batch run
// asks at every record.
inline int read_key(KeyReader& keys) {
    if (keys.input_ended && keys.pending_code < 0) return ordinary_key;
    return read_key_from_input(keys);
}

}  // namespace kiro::platform
