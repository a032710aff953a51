// The only writer of file descriptors 1 and 2.
#include "standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kiro {
namespace {

constexpr int output_fd = 1;

struct StandardOutput {
    int terminal = -1;  // not yet asked
    int write_error = 0;
    std::size_t used = 0;
    char buffer[1 << 16];
};
StandardOutput out;

void write_all(const char* data, std::size_t size) {
    while (size > 0 && out.write_error == 0) {
        const ssize_t written = write(output_fd, data, size);
        if (written < 0) {
            if (errno != EINTR) out.write_error = errno;
            continue;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace

bool output_is_terminal() {
    if (out.terminal < 0) out.terminal = isatty(output_fd) ? 1 : 0;
    return out.terminal == 1;
}

void flush_output() {
    write_all(out.buffer, out.used);
    out.used = 0;
}

void write_output(std::string_view text) {
    if (out.used + text.size() > sizeof out.buffer) {
        flush_output();
        if (text.size() > sizeof out.buffer) return write_all(text.data(), text.size());
    }
    std::memcpy(out.buffer + out.used, text.data(), text.size());
    out.used += text.size();
    if (output_is_terminal()) flush_output();
}

char* output_space(std::size_t size) {
    if (out.used + size > sizeof out.buffer) flush_output();
    return out.buffer + out.used;
}

void commit_output(std::size_t used) {
    out.used += used;
    if (output_is_terminal()) flush_output();
}

void end_program(int status) {
    flush_output();
    if (out.write_error != 0) {
        char line[160] = "kiro: write error: ";
        std::strncat(line, std::strerror(out.write_error), sizeof line - std::strlen(line) - 2);
        std::strcat(line, "\n");
        [[maybe_unused]] const ssize_t ignored = write(2, line, std::strlen(line));
        status = 1;
    }
    std::exit(status);
}

}  // namespace kiro
