// SPDX-License-Identifier: MIT
// Whole inputs and safe outputs, on the platform layer's system calls.
#include "disasm/files.h"

#include <cerrno>

#include "platform/system.h"
#include "platform/write_fully.h"

namespace kiro::disasm {

int read_whole_file(const char* name, std::string& content) {
    const bool standard_input = std::string_view(name) == "-";
    const int fd = standard_input ? 0 : platform::system::open_for_reading(name);
    if (fd < 0) return errno != 0 ? errno : ENOENT;
    char block[1 << 16];
    int error = 0;
    for (;;) {
        const long count = platform::system::read_bytes(fd, block, sizeof block);
        if (count == 0) break;
        if (count < 0) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        content.append(block, static_cast<std::size_t>(count));
    }
    if (!standard_input) platform::system::close_file(fd);
    return error;
}

int open_output(Output& output, const char* name) {
    if (name == nullptr) {
        output.fd = 1;
        return 0;
    }
    output.target = name;
    if (platform::system::path_kind(name) == platform::system::PathKind::other) {
        output.fd = platform::system::open_for_writing(name);
        return output.fd < 0 ? errno : 0;
    }
    // A name of our own in the target's folder, so that the rename stays on one file system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        output.temporary = output.target + ".kiro-disasm-" +
                           std::to_string(platform::system::process_id()) + "-" +
                           std::to_string(attempt);
        output.fd = platform::system::create_new_file(output.temporary.c_str());
        if (output.fd >= 0) return 0;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    output.temporary.clear();
    return error;
}

void flush(Output& output) {
    if (output.collected != nullptr) {
        output.collected->append(output.buffer, output.used);
        output.used = 0;
        return;
    }
    if (output.error == 0 && output.used > 0)
        output.error = platform::write_fully(output.fd, output.buffer, output.used);
    output.used = 0;
}

int finish_output(Output& output) {
    flush(output);
    int error = output.error;
    if (output.fd > 1) platform::system::close_file(output.fd);
    output.fd = -1;
    if (error == 0 && !output.temporary.empty() &&
        !platform::system::replace_file(output.temporary.c_str(), output.target.c_str()))
        error = errno;
    if (error != 0) abandon_output(output);
    output.temporary.clear();
    return error;
}

void abandon_output(Output& output) {
    if (output.fd > 1) platform::system::close_file(output.fd);
    output.fd = -1;
    if (!output.temporary.empty()) platform::system::remove_file(output.temporary.c_str());
    output.temporary.clear();
}

}  // namespace kiro::disasm
