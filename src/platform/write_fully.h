// SPDX-License-Identifier: MIT
// Writing all of a buffer to a descriptor, through interruptions and a full non-blocking pipe.
#pragma once

#include <cstddef>

namespace kiro::platform {

// 0 when every byte is written, else the errno of the write that failed (EIO where a
// write makes no progress).
int write_fully(int fd, const char* data, std::size_t size);

}  // namespace kiro::platform
