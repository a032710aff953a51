// SPDX-License-Identifier: MIT
// The few calls of the operating system that the platform layer is built on, one file per
// system (system_posix.cpp, system_windows.cpp); everything else in the layer is the same
// on every system.
#pragma once

#include <cstddef>
#include <string>

namespace kiro::platform::system {

// Reads up to `size` bytes: how many, 0 at the end, -1 with errno set on an error.
// Interruptions are retried, and a non-blocking descriptor is waited on until it has data.
long read_bytes(int fd, void* buffer, std::size_t size);

// Whether a read would return at once: data, the end or an error is there (a file always).
bool input_ready(int fd);

// Writes up to `size` bytes: how many, or -1 with errno set; EAGAIN where the descriptor is
// non-blocking and full, EPIPE where the reader has gone.
long write_bytes(int fd, const void* data, std::size_t size);

// Where the next write to the descriptor lands in its file, or -1 where it has no place (a
// pipe, a terminal, a device).
long long write_position(int fd);

// Waits until a non-blocking descriptor takes more; false on an error (errno set).
bool wait_until_writable(int fd);

// Whether the descriptor is a terminal (a console on Windows), for keys and colours.
bool is_terminal(int fd);

// Whether it is a device, such as /dev/null or a terminal, rather than a file or a pipe.
bool is_device(int fd);

// Opens a file for reading, its name as the command line gave it (UTF-8 on Windows): the
// descriptor, or -1 when it cannot be opened or is a directory. A FIFO's open waits for a
// writer.
int open_for_reading(const char* name);
void close_file(int fd);

// The folder part of a name, up to and with its last separator; "" for a name without one.
std::string folder_of(const std::string& name);

// What a name stands for, where the program would write it: `path` is set to the file
// itself, its symbolic links followed (a link that leads nowhere gives the missing file it
// names), and `descriptor` to the descriptor that a name such as /dev/stdout or
// /proc/self/fd/3 stands for.
enum class PathKind { missing, regular, descriptor, other };
PathKind output_path(const char* name, std::string& path, int& descriptor);

// Reasons beside the errno values for a file that cannot be replaced as it stands.
inline constexpr int error_hard_links = -1;  // other names of the file would keep the old one
inline constexpr int error_owner = -2;       // the user cannot give a new file its owner

// Gives the new file open on fd the mode and owner of `target`, which it is to replace: 0,
// or the reason it cannot (an errno, EACCES where the user may not write the target).
int take_attributes(int fd, const char* target);

// Creates the file, which must not exist yet, for writing: the descriptor, or -1 (errno).
int create_new_file(const char* name);

// Opens what exists, a device or a pipe, for writing: the descriptor, or -1 (errno).
int open_for_writing(const char* name);

// Renames from to to, replacing what to named: false (errno) when it cannot.
bool replace_file(const char* from, const char* to);
void remove_file(const char* name);

// A file's identity: the same for every name and descriptor of one file.
struct FileId {
    unsigned long long device = 0;
    unsigned long long index = 0;
};
bool name_id(const char* name, FileId& id);
bool descriptor_id(int fd, FileId& id);
// The identity of the file open on fd, where it is a regular file.
bool regular_file_id(int fd, FileId& id);
inline bool operator==(const FileId& one, const FileId& other) {
    return one.device == other.device && one.index == other.index;
}

int process_id();

// A thread running run(context): false when the system cannot start one (a limit on
// threads, or no memory), for the caller to go on without it. The Thread outlives the
// thread; join_thread waits for its end.
struct Thread {
    alignas(8) unsigned char handle[16];  // the system's own handle
    void (*run)(void* context) = nullptr;
    void* context = nullptr;
};
bool start_thread(Thread& thread, void (*run)(void* context), void* context);
void join_thread(Thread& thread);

// Whether two descriptors read the same file or pipe.
bool same_file(int fd, int other_fd);

}  // namespace kiro::platform::system
