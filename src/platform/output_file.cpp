// SPDX-License-Identifier: MIT
// Outputs that are replaced whole or left alone.
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "system.h"
#include "temporary_files.h"

namespace kiro::platform {

namespace {

// A short name of its own in the target's folder, whatever the target's length, so that the
// rename stays on one file system.
int create_beside(OutputFile& output) {
    // The process id keeps two programs writing in one folder apart; the number after it steps
    // past names already taken.
    const std::string prefix = system::folder_of(output.target)
                                   .append(".kiro-")
                                   .append(std::to_string(system::process_id()))
                                   .append("-");
    for (int attempt = 0; attempt < 100; ++attempt) {
        output.temporary = prefix;
        output.temporary.append(std::to_string(attempt));
        output.buffer.fd = create_temporary_file(output.temporary.c_str());
        if (output.buffer.fd >= 0) return 0;
        // Only a taken name is worth another try; any other error would meet the next number too.
        // With all 100 taken, EEXIST is returned.
        if (errno != EEXIST) break;
    }
    const int error = errno;
    // An empty name tells finish_output_file and abandon_output_file that there is nothing to
    // rename or remove.
    output.temporary.clear();
    // These errors concern the folder rather than the file, so output_failure names the folder for
    // them.
    output.folder_failed = error == EACCES || error == EPERM || error == EROFS;
    return error;
}

}  // namespace

int open_output_file(OutputFile& output, const char* name) {
    output.target.clear();
    output.temporary.clear();
    output.own_descriptor = false;
    output.folder_failed = false;
    output.buffer.used = 0;
    output.buffer.error = 0;
    output.buffer.fd = 1;
    if (name == nullptr || std::strcmp(name, "-") == 0) return 0;

    int descriptor = -1;
    const system::PathKind kind = system::output_path(name, output.target, descriptor);
    if (kind == system::PathKind::descriptor) {
        output.target.clear();
        output.buffer.fd = descriptor;
        // The id itself is not used: asking for it shows a closed descriptor now, before any
        // output is made.
        system::FileId open;
        return system::descriptor_id(descriptor, open) ? 0 : EBADF;
    }
    if (kind == system::PathKind::other) {
        output.buffer.fd = system::open_for_writing(output.target.c_str());
        output.own_descriptor = output.buffer.fd >= 0;
        return output.own_descriptor ? 0 : errno;
    }
    // On failure nothing is left to clean up: no descriptor is owned and the temporary name is
    // empty.
    if (const int error = create_beside(output)) return error;
    output.own_descriptor = true;
    if (kind == system::PathKind::regular) {
        // Done before any output is written, so that a file whose attributes cannot be kept is
        // refused at the start and stays as it was.
        if (const int error = system::take_attributes(output.buffer.fd, output.target.c_str())) {
            abandon_output_file(output);
            return error;
        }
    }
    return 0;
}

int finish_output_file(OutputFile& output) {
    // Includes the error of any earlier write, even if the buffer is empty now, so a file with a
    // part missing never replaces the target.
    int error = flush_buffer(output.buffer);
    if (output.own_descriptor) system::close_file(output.buffer.fd);
    // Cleared so that abandon_output_file, called below on an error, does not close the descriptor
    // a second time.
    output.own_descriptor = false;
    if (error == 0 && !output.temporary.empty() &&
        !rename_temporary_file(output.temporary.c_str(), output.target.c_str()))
        error = errno;
    if (error != 0) abandon_output_file(output);
    output.temporary.clear();
    return error;
}

// May follow a failed open or finish, or be called twice: each step is skipped once its field is
// cleared.
void abandon_output_file(OutputFile& output) {
    if (output.own_descriptor) system::close_file(output.buffer.fd);
    output.own_descriptor = false;
    if (!output.temporary.empty()) remove_temporary_file(output.temporary.c_str());
    output.temporary.clear();
}

std::string output_failure(const OutputFile& output, std::string_view name, int error) {
    // The two reasons of system.h are tested first, as strerror knows only errno values.
    const char* reason = error == system::error_hard_links
                             ? "has other hard links, which a replacement would part from it"
                         : error == system::error_owner
                             ? "owned by another user or group, which a replacement could not keep"
                             : std::strerror(error);
    if (!output.folder_failed) return std::string(name).append(": ").append(reason);
    // The target's folder, which is not the one in `name` where that is a link. For target /etc/x
    // and EACCES the text becomes "/etc: Permission denied (/etc/x is written there as a new
    // file)".
    const std::string beside = system::folder_of(output.target);
    std::string folder(beside.empty() ? std::string_view(".") : std::string_view(beside));
    // Without its last separator, but for a root ("/", "C:\") or a drive ("C:").
    if (folder.size() > 1 && folder.back() != ':' && folder[folder.size() - 2] != ':')
        folder.pop_back();
    return folder.append(": ").append(reason).append(" (").append(name).append(
        " is written there as a new file)");
}

}  // namespace kiro::platform
