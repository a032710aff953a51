// SPDX-License-Identifier: MIT
// The system calls of the platform layer on Windows, through the C runtime's descriptors in
// binary mode: the text rules are the layer's own, as on every system.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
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

namespace {

// A failed write's reason as POSIX gives it.
int write_error(DWORD error, HANDLE handle) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
        case ERROR_ACCESS_DENIED: return EBADF;  // a handle not open for writing
        default: break;
    }
    // Under Wine a pipe without a reader may also fail as an invalid handle or parameter, by
    // the thread and the moment: on a pipe handle that is still ours, either is the reader
    // gone.
    if (GetFileType(handle) == FILE_TYPE_PIPE) return EPIPE;
    return error == ERROR_INVALID_HANDLE ? EBADF : EIO;
}

}  // namespace

// WriteFile itself, not the C runtime's _write: that calls a write cut short by a full disk
// an invalid argument, losing the count, and the next write's reason with it.
long write_bytes(int fd, const void* data, std::size_t size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(handle, data, chunk, &written, nullptr)) return static_cast<long>(written);
    errno = write_error(GetLastError(), handle);
    return -1;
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

std::string folder_of(const std::string& name) {
    const std::size_t separator = name.find_last_of("/\\:");
    return separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
}

namespace {

// The device that a name such as NUL, CON or COM1 (in any folder, with any extension) stands
// for, as the system takes it: "\\.\NUL"; empty for the name of a file.
std::wstring device_named(const std::wstring& wide) {
    wchar_t full[MAX_PATH];
    const DWORD size = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    if (size == 0 || size >= MAX_PATH || std::wcsncmp(full, L"\\\\.\\", 4) != 0) return {};
    return full + 4;
}

}  // namespace

// Links are the system's to follow here; a device's name is written as the device.
PathKind output_path(const char* name, std::string& path, int& descriptor) {
    path = name;
    descriptor = -1;
    const std::wstring wide = wide_name(name);
    if (wide.empty()) return PathKind::missing;
    if (!device_named(wide).empty()) return PathKind::other;
    struct _stat64 status;
    if (_wstat64(wide.c_str(), &status) != 0) return PathKind::missing;
    return (status.st_mode & _S_IFMT) == _S_IFREG ? PathKind::regular : PathKind::other;
}

// A read-only file is refused as on POSIX, and so is one with other hard links; the new
// file's permissions are the folder's, as Windows gives them.
int take_attributes(int, const char* target) {
    const HANDLE file = CreateFileW(wide_name(target).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;  // the rename will say what stands in its way
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known) return 0;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
    return information.nNumberOfLinks > 1 ? error_hard_links : 0;
}

int create_new_file(const char* name) {
    const std::wstring wide = wide_name(name);
    if (wide.empty()) return -1;
    return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int open_for_writing(const char* name) {
    const std::wstring wide = wide_name(name);
    if (wide.empty()) return -1;
    // The console's output, as CON gives it only to an open that asks for output alone;
    // without a console, the reason POSIX gives for /dev/tty without a terminal.
    const std::wstring device = device_named(wide);
    if (_wcsicmp(device.c_str(), L"CON") == 0) {
        const int fd = _wopen(L"CONOUT$", _O_WRONLY | _O_BINARY);
        if (fd < 0) errno = ENXIO;
        return fd;
    }
    struct _stat64 status;
    if (device.empty() && _wstat64(wide.c_str(), &status) == 0 &&
        (status.st_mode & _S_IFMT) == _S_IFDIR) {
        errno = EISDIR;
        return -1;
    }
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

bool descriptor_id(int fd, FileId& id) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &information))
        return false;
    id = {information.dwVolumeSerialNumber,
          (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
              information.nFileIndexLow};
    return true;
}

bool regular_file_id(int fd, FileId& id) {
    struct _stat64 status;
    return _fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG &&
           descriptor_id(fd, id);
}

bool name_id(const char* name, FileId& id) {
    const int fd = open_for_reading(name);
    if (fd < 0) return false;
    const bool known = descriptor_id(fd, id);
    _close(fd);
    return known;
}

bool same_file(int fd, int other_fd) {
    FileId one, other;
    return descriptor_id(fd, one) && descriptor_id(other_fd, other) && one == other;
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
