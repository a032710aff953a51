// SPDX-License-Identifier: MIT
// Standard descriptors and signals at start-up.
#include "process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace kiro::platform {

void prepare_process() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Standard output goes on read-only, so that a closed one is still a write error
        // rather than output silently thrown away.
        const int opened = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) close(opened);  // the lowest free one is fd
    }
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kiro::platform
