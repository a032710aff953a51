// SPDX-License-Identifier: MIT
// Whole inputs, on the platform layer's system calls.
#include "disasm/files.h"

#include <cerrno>

#include "platform/system.h"

namespace kiro::disasm {

// Reads a named file, or descriptor 0 for "-", by appending blocks to content until the end, a
// failed read or one byte past limit. That extra byte tells a longer input from one that just
// fits, and a descriptor opened here is closed on success and read failure alike.
int read_whole_file(const char* name, std::string& content, std::size_t limit,
                    platform::system::FileId& id) {
    const bool standard_input = std::string_view(name) == "-";
    const int fd = standard_input ? 0 : platform::system::open_for_reading(name);
    if (fd < 0) return errno != 0 ? errno : ENOENT;
    if (!platform::system::descriptor_id(fd, id)) id = {};
    char block[1 << 16];
    int error = 0;
    while (content.size() <= limit) {
        const std::size_t room = limit - content.size();
        // With 10 bytes of room it asks for 11.
        const long count =
            platform::system::read_bytes(fd, block, room < sizeof block ? room + 1 : sizeof block);
        if (count == 0) break;
        if (count < 0) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        content.append(block, static_cast<std::size_t>(count));
    }
    if (!standard_input) platform::system::close_file(fd);
    return error;
}

}  // namespace kiro::disasm
