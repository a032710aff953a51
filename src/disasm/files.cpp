// SPDX-License-Identifier: MIT
// Whole inputs and safe outputs, on the platform layer's system calls.
#include "disasm/files.h"

#include <cerrno>

#include "platform/system.h"
#include "platform/write_fully.h"

namespace kiro::disasm {

int read_whole_file(const char* name, std::string& content, std::size_t limit) {
    const bool standard_input = std::string_view(name) == "-";
    const int fd = standard_input ? 0 : system::open_for_reading(name);
    if (fd < 0) return errno != 0 ? errno : ENOENT;
    char block[1 << 16];
    int error = 0;
    while (content.size() <= limit) {
        const std::size_t room = limit - content.size();
        const long count =
            system::read_bytes(fd, block, room < sizeof block ? room + 1 : sizeof block);
        if (count == 0) break;
        if (count < 0) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        content.append(block, static_cast<std::size_t>(count));
    }
    if (!standard_input) system::close_file(fd);
    return error;
}

int open_output(Output& output, const char* name) {
    if (name == nullptr) {
        output.fd = 1;
        return 0;
    }
    output.target = name;
    if (system::path_kind(name) == system::PathKind::other) {
        output.fd = system::open_for_writing(name);
        return output.fd < 0 ? errno : 0;
    }
    // A name of our own in the target's folder, so that the rename stays on one file system.
    for (int attempt = 0; attempt < 100; ++attempt) {
        output.temporary = output.target + ".kiro-disasm-" + std::to_string(system::process_id()) +
                           "-" + std::to_string(attempt);
        output.fd = system::create_new_file(output.temporary.c_str());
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
        output.error = write_fully(output.fd, output.buffer, output.used);
    output.used = 0;
}

int finish_output(Output& output) {
    flush(output);
    int error = output.error;
    if (output.fd > 1) system::close_file(output.fd);
    output.fd = -1;
    if (error == 0 && !output.temporary.empty() &&
        !system::replace_file(output.temporary.c_str(), output.target.c_str()))
        error = errno;
    if (error != 0) abandon_output(output);
    output.temporary.clear();
    return error;
}

void abandon_output(Output& output) {
    if (output.fd > 1) system::close_file(output.fd);
    output.fd = -1;
    if (!output.temporary.empty()) system::remove_file(output.temporary.c_str());
    output.temporary.clear();
}

}  // namespace kiro::disasm
