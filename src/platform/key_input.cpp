// SPDX-License-Identifier: MIT
// Key reading: from the terminal through the system's own file, or byte by byte from a
// pipe or file.
#include "key_input.h"

#include "system.h"
#include "terminal_keys.h"

namespace kiro::platform {
namespace {

constexpr std::size_t block_size = 1 << 14;

int read_piped_key(KeyReader& keys) {
    if (keys.next == keys.filled) {
        const long count = system::read_bytes(keys.fd, keys.block.get(), block_size);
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
    if (!keys.block) keys.block.reset(new unsigned char[block_size]);  // filled before it is read
}

bool pipe_has_input(const KeyReader& keys) { return system::input_ready(keys.fd); }

int read_key_from_input(KeyReader& keys) {
    if (keys.pending_code >= 0) {
        const int code = keys.pending_code;
        keys.pending_code = -1;
        return code;
    }
    if (keys.input_ended) return ordinary_key;
    return keys.terminal ? read_terminal_key(keys) : read_piped_key(keys);
}

}  // namespace kiro::platform
