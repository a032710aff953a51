// SPDX-License-Identifier: MIT
// The buffered writer's writes.
#include "output_buffer.h"

#include "write_fully.h"

namespace kiro::platform {

namespace {

// Gives the first error again on every later call, so a caller may check any one of them.
int write_out(OutputBuffer& output, const char* data, std::size_t size) {
    if (output.collected != nullptr) {
        output.collected->append(data, size);
    } else if (output.error == 0 && size > 0) {
        output.error = write_fully(output.fd, data, size);
    }
    return output.error;
}

}  // namespace

int flush_buffer(OutputBuffer& output) {
    const std::size_t used = output.used;
    // Emptied even if the write fails: those bytes are not tried again.
    output.used = 0;
    return write_out(output, output.data, used);
}

int write_past_buffer(OutputBuffer& output, std::string_view text) {
    // Its result can go unread: after a failure write_out skips the text and returns that error.
    flush_buffer(output);
    return write_out(output, text.data(), text.size());
}

}  // namespace kiro::platform
