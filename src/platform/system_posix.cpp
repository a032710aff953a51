// SPDX-License-Identifier: MIT
// The system calls of the platform layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "system.h"

namespace kiro::system {

long read_bytes(int fd, void* buffer, std::size_t size) {
    ssize_t count;
    do {
        count = read(fd, buffer, size);
    } while (count < 0 && errno == EINTR);
    return count;
}

long write_bytes(int fd, const void* data, std::size_t size) { return write(fd, data, size); }

bool wait_until_writable(int fd) {
    pollfd writable = {fd, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&writable, 1, -1);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool is_terminal(int fd) { return isatty(fd) != 0; }

int open_for_reading(const char* name) {
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

void close_file(int fd) { close(fd); }

PathKind path_kind(const char* name) {
    struct stat status;
    if (stat(name, &status) != 0) return PathKind::missing;
    return S_ISREG(status.st_mode) ? PathKind::regular : PathKind::other;
}

int create_new_file(const char* name) {
    return open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int open_for_writing(const char* name) { return open(name, O_WRONLY | O_CLOEXEC); }

bool replace_file(const char* from, const char* to) { return rename(from, to) == 0; }

void remove_file(const char* name) { unlink(name); }

int process_id() { return static_cast<int>(getpid()); }

}  // namespace kiro::system
