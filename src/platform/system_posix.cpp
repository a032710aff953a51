// SPDX-License-Identifier: MIT
// The system calls of the platform layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system.h"

namespace kiro::platform::system {

namespace {

// Serves reads, writes and the readiness check alike: a timeout of -1 waits without limit, 0 only
// looks. A signal restarts the poll with the full timeout.
bool wait_for(int fd, short events, int timeout_ms) {
    pollfd waiting = {fd, events, 0};
    int ready;
    do {
        ready = poll(&waiting, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // poll also counts a descriptor that has hung up or failed, so true means that the next call
    // returns at once, not that there is data.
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

// poll passes over a negative descriptor and would report nothing ready; a read of it fails at
// once, which counts as ready.
bool input_ready(int fd) { return fd < 0 || wait_for(fd, POLLIN, 0); }

// One plain write: unlike read_bytes it neither retries EINTR nor waits on EAGAIN, so the caller
// handles both, and short counts too.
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
    // A directory opens for reading without an error, so only the type tells. errno is set after
    // close, which may change it.
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

void close_file(int fd) { close(fd); }

std::string folder_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    // The separator stays, so that a name can be appended directly: "a/b.txt" gives "a/", and "/x"
    // gives "/".
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

namespace {

// The descriptor that a name in /proc/self/fd (or /dev/fd, its usual link) stands for, or
// -1: its links lead to the file that the descriptor has open, which is not to be replaced.
int descriptor_named(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string number = slash == std::string::npos ? path : path.substr(slash + 1);
    // Nine digits at most keep the number within an int for atoi below.
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    char folder[PATH_MAX], own[PATH_MAX];
    const std::string named = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (realpath(named.c_str(), folder) == nullptr) return -1;
    // realpath turns "self" into the process's number on both sides, so /dev/fd/3 matches where
    // /dev/fd links to /proc/self/fd; the plain comparison serves a system where /dev/fd is a
    // folder of its own.
    const bool descriptors =
        (realpath("/proc/self/fd", own) != nullptr && std::strcmp(folder, own) == 0) ||
        std::strcmp(folder, "/dev/fd") == 0;
    return descriptors ? std::atoi(number.c_str()) : -1;
}

}  // namespace

PathKind output_path(const char* name, std::string& path, int& descriptor) {
    path = name;
    for (int link = 0; link < 40; ++link) {
        // Tested before each link is followed: /dev/stdout leads to /proc/self/fd/1, which must
        // give descriptor 1 and not the file behind it.
        descriptor = descriptor_named(path);
        if (descriptor >= 0) return PathKind::descriptor;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0) return PathKind::missing;
        if (!S_ISLNK(status.st_mode))
            return S_ISREG(status.st_mode) ? PathKind::regular : PathKind::other;
        char next[PATH_MAX];
        const ssize_t size = readlink(path.c_str(), next, sizeof next);
        // readlink cuts a long target without an error, so a full buffer may hold only part of a
        // name.
        if (size <= 0 || static_cast<std::size_t>(size) == sizeof next) return PathKind::other;
        // A relative target counts from the link's own folder: "out/latest" pointing to "v2.txt"
        // becomes "out/v2.txt".
        path = next[0] == '/' ? std::string(next, static_cast<std::size_t>(size))
                              : folder_of(path).append(next, static_cast<std::size_t>(size));
    }
    return PathKind::other;  // a loop of links: the open says so
}

// The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
int take_attributes(int fd, const char* target) {
    struct stat status;
    if (stat(target, &status) != 0) return errno;
    // A rename asks for rights on the folder alone, so without this test a write-protected target
    // would be replaced.
    if (faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0) return errno;
    if (status.st_nlink > 1) return error_hard_links;
    if ((status.st_uid != geteuid() || status.st_gid != getegid()) &&
        fchown(fd, status.st_uid, status.st_gid) != 0)
        return error_owner;
    // fchmod is not subject to the umask, so the mode arrives whole.
    return fchmod(fd, status.st_mode & 07777) == 0 ? 0 : errno;
}

int create_new_file(const char* name) {
    // O_EXCL also refuses a symbolic link, even one that leads nowhere.
    return open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int open_for_writing(const char* name) { return open(name, O_WRONLY | O_CLOEXEC); }

bool replace_file(const char* from, const char* to) { return rename(from, to) == 0; }

void remove_file(const char* name) { unlink(name); }

int process_id() { return static_cast<int>(getpid()); }

namespace {
FileId id_of(const struct stat& status) {
    return {static_cast<unsigned long long>(status.st_dev),
            static_cast<unsigned long long>(status.st_ino)};
}
}  // namespace

bool name_id(const char* name, FileId& id) {
    struct stat status;
    // stat follows links, so a link and its target have one identity.
    if (stat(name, &status) != 0) return false;
    id = id_of(status);
    return true;
}

bool descriptor_id(int fd, FileId& id) {
    struct stat status;
    if (fstat(fd, &status) != 0) return false;
    id = id_of(status);
    return true;
}

bool regular_file_id(int fd, FileId& id) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    id = id_of(status);
    return true;
}

bool same_file(int fd, int other_fd) {
    FileId one, other;
    return descriptor_id(fd, one) && descriptor_id(other_fd, other) && one == other;
}

namespace {
void* run_thread(void* thread) {
    const Thread& started = *static_cast<Thread*>(thread);
    started.run(started.context);
    return nullptr;
}
}  // namespace

bool start_thread(Thread& thread, void (*run)(void* context), void* context) {
    // Both fields are set before the thread exists, as it may read them at once.
    thread.run = run;
    thread.context = context;
    pthread_t id;
    if (pthread_create(&id, nullptr, run_thread, &thread) != 0) return false;
    // The handle's bytes are copied in and out, so pthread_t may be of any type that fits.
    static_assert(sizeof id <= sizeof thread.handle);
    std::memcpy(thread.handle, &id, sizeof id);
    return true;
}

// Only for a thread that start_thread began, and once: the join releases it.
void join_thread(Thread& thread) {
    pthread_t id;
    std::memcpy(&id, thread.handle, sizeof id);
    pthread_join(id, nullptr);
}

}  // namespace kiro::platform::system
