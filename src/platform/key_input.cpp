// SPDX-License-Identifier: MIT
// Key reading: from the terminal through the system's own file, or byte by byte from a
// pipe or file.
#include "key_input.h"

#include "standard_output.h"
#include "system.h"
#include "terminal_keys.h"

namespace kiro {
namespace {

int read_piped_key(KeyReader& keys) {
    if (keys.next == keys.filled) {
        // A front end that pipes both ways answers what it sees: before a read that would
        // wait, it sees everything so far. Keys already there leave the output buffered.
        if (!system::input_ready(keys.fd)) flush_output();
        const long count = system::read_bytes(keys.fd, keys.block, sizeof keys.block);
        if (count <= 0) {
            keys.input_ended = true;
            return ordinary_key;
        }
        keys.next = 0;
        keys.filled = static_cast<std::size_t>(count);
    }
    return keys.block[keys.next++];
}

}  // namespace

void open_key_reader(KeyReader& keys, int fd) {
    keys.fd = fd;
    keys.terminal = system::is_terminal(fd);
    keys.input_ended = false;
    keys.pending_code = -1;
    keys.next = keys.filled = 0;
}

int read_key(KeyReader& keys) {
    if (keys.pending_code >= 0) {
        const int code = keys.pending_code;
        keys.pending_code = -1;
        return code;
    }
    if (keys.input_ended) return ordinary_key;
    return keys.terminal ? read_terminal_key(keys) : read_piped_key(keys);
}

}  // namespace kiro
