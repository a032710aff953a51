// SPDX-License-Identifier: MIT
// The system calls of the platform layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "system.h"

namespace kiro::platform::system {

namespace {

bool wait_for(int fd, short events, int timeout_ms) {
    pollfd waiting = {fd, events, 0};
    int ready;
    do {
        ready = poll(&waiting, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

// A parent may leave standard input non-blocking: EAGAIN is no end of input.
long read_bytes(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = read(fd, buffer, size);
        if (count >= 0) return count;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!wait_for(fd, POLLIN, -1)) return -1;
    }
}

bool input_ready(int fd) { return fd < 0 || wait_for(fd, POLLIN, 0); }

long write_bytes(int fd, const void* data, std::size_t size) { return write(fd, data, size); }

long long write_position(int fd) { return lseek(fd, 0, SEEK_CUR); }

bool wait_until_writable(int fd) { return wait_for(fd, POLLOUT, -1); }

bool is_terminal(int fd) { return isatty(fd) != 0; }

bool is_device(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
}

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

bool same_file(int fd, int other_fd) {
    struct stat one, other;
    return fstat(fd, &one) == 0 && fstat(other_fd, &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

namespace {
void* run_thread(void* thread) {
    const Thread& started = *static_cast<Thread*>(thread);
    started.run(started.context);
    return nullptr;
}
}  // namespace

bool start_thread(Thread& thread, void (*run)(void* context), void* context) {
    thread.run = run;
    thread.context = context;
    pthread_t id;
    if (pthread_create(&id, nullptr, run_thread, &thread) != 0) return false;
    static_assert(sizeof id <= sizeof thread.handle);
    std::memcpy(thread.handle, &id, sizeof id);
    return true;
}

void join_thread(Thread& thread) {
    pthread_t id;
    std::memcpy(&id, thread.handle, sizeof id);
    pthread_join(id, nullptr);
}

}  // namespace kiro::platform::system
