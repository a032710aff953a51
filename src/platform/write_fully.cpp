// SPDX-License-Identifier: MIT
// Writing all of a buffer to a descriptor.
#include "write_fully.h"

#include <cerrno>

#include "system.h"

namespace kiro::platform {

int write_fully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const long written = system::write_bytes(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0) {
            return EIO;  // no progress: stop rather than spin
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A parent may hand over a non-blocking descriptor; wait until it takes more.
            if (!system::wait_until_writable(fd)) return errno;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace kiro::platform
