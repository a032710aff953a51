// SPDX-License-Identifier: MIT
// The system calls of the platform layer on Windows, through the C runtime's descriptors in
// binary mode: the text rules are the layer's own, as on every system.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "system.h"

namespace kiro::platform::system {

long read_bytes(int fd, void* buffer, std::size_t size) {
    const unsigned chunk = size > 0x40000000 ? 0x40000000 : static_cast<unsigned>(size);
    return _read(fd, buffer, chunk);
}

bool input_ready(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE) return true;
    DWORD available = 0;
    // A pipe whose writer has gone fails here, and its read returns at once.
    return !PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0;
}

long long write_position(int fd) {
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK
               ? _lseeki64(fd, 0, SEEK_CUR)
               : -1;
}

long write_bytes(int fd, const void* data, std::size_t size) {
    const unsigned chunk = size > 0x40000000 ? 0x40000000 : static_cast<unsigned>(size);
    const int written = _write(fd, data, chunk);
    // The C runtime calls a pipe without a reader an invalid argument, and under Wine such
    // a write may also fail as an invalid handle, by the thread and the moment: on a pipe
    // handle that is still ours, either is the reader gone.
    if (written < 0) {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        const bool our_pipe =
            handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE;
        const bool pipe_gone = _doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE ||
                               _doserrno == ERROR_PIPE_NOT_CONNECTED;
        if (pipe_gone || (our_pipe && (errno == EINVAL || errno == EBADF))) errno = EPIPE;
    }
    return written;
}

bool wait_until_writable(int) { return false; }  // a Windows descriptor never says EAGAIN

bool is_terminal(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool is_device(int fd) {
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_CHAR;
}

namespace {

// The name as UTF-8 (as the command line was converted) in its wide form, so that every
// name the console can pass opens.
std::wstring wide_name(const char* name) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
    return wide;
}

}  // namespace

int open_for_reading(const char* name) {
    const std::wstring wide = wide_name(name);
    if (wide.empty()) return -1;
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return -1;
    struct _stat64 status;
    if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) == _S_IFDIR) {
        _close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

void close_file(int fd) { _close(fd); }

PathKind path_kind(const char* name) {
    const std::wstring wide = wide_name(name);
    struct _stat64 status;
    if (wide.empty() || _wstat64(wide.c_str(), &status) != 0) return PathKind::missing;
    return (status.st_mode & _S_IFMT) == _S_IFREG ? PathKind::regular : PathKind::other;
}

int create_new_file(const char* name) {
    const std::wstring wide = wide_name(name);
    if (wide.empty()) return -1;
    return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int open_for_writing(const char* name) {
    const std::wstring wide = wide_name(name);
    if (wide.empty()) return -1;
    return _wopen(wide.c_str(), _O_WRONLY | _O_BINARY);
}

bool replace_file(const char* from, const char* to) {
    const std::wstring wide_from = wide_name(from);
    const std::wstring wide_to = wide_name(to);
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = EACCES;
    return false;
}

void remove_file(const char* name) {
    const std::wstring wide = wide_name(name);
    if (!wide.empty()) _wunlink(wide.c_str());
}

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

bool same_file(int fd, int other_fd) {
    BY_HANDLE_FILE_INFORMATION one, other;
    return GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &one) &&
           GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(other_fd)), &other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

namespace {
DWORD WINAPI run_thread(LPVOID thread) {
    const Thread& started = *static_cast<Thread*>(thread);
    started.run(started.context);
    return 0;
}
}  // namespace

bool start_thread(Thread& thread, void (*run)(void* context), void* context) {
    thread.run = run;
    thread.context = context;
    HANDLE handle = CreateThread(nullptr, 0, run_thread, &thread, 0, nullptr);
    if (handle == nullptr) return false;
    std::memcpy(thread.handle, &handle, sizeof handle);
    return true;
}

void join_thread(Thread& thread) {
    HANDLE handle;
    std::memcpy(&handle, thread.handle, sizeof handle);
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
}

}  // namespace kiro::platform::system
