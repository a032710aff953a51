// The only writer of file descriptors 1 and 2.
#include "standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kiro {

detail::StandardOutput detail::standard_output;

namespace {

constexpr int output_fd = 1;

detail::StandardOutput& out = detail::standard_output;

void write_all(const char* data, std::size_t size) {
    while (size > 0 && out.write_error == 0) {
        const ssize_t written = write(output_fd, data, size);
        if (written == 0) out.write_error = EIO;  // no progress: stop rather than spin
        if (written < 0 && errno != EINTR) out.write_error = errno;
        if (written <= 0) continue;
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
    if (text.size() > sizeof out.buffer) {
        flush_output();
        return write_all(text.data(), text.size());
    }
    std::memcpy(output_space(text.size()), text.data(), text.size());
    commit_output(text.size());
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
