// SPDX-License-Identifier: MIT
// The code under test writes to standard output; nobody reads it while fuzzing.
#pragma once

#include <fcntl.h>
#include <unistd.h>

inline void discard_standard_output() {
    const int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, 1);
    close(null_device);
}
