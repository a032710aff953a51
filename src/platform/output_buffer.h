// SPDX-License-Identifier: MIT
// The one buffered writer of both programs: text gathered in a large buffer and written to a
// descriptor (or kept in a string) when the buffer fills or is flushed. The caller decides
// what a failed write means: kiro ends at once, kiro-disasm finishes and reports it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kiro::platform {

struct OutputBuffer {
    int fd = 1;                        // standard output, unless set
    int error = 0;                     // the first failed write's errno; later ones are skipped
    std::string* collected = nullptr;  // where set, the output goes here and not to fd
    std::size_t used = 0;
    char data[1 << 16];
};

// Writes what the buffer holds: 0, or the errno of the first write that failed.
int flush_buffer(OutputBuffer& output);

// Writes the buffer and then `text` as it stands, without a copy.
int write_past_buffer(OutputBuffer& output, std::string_view text);

// Room for `size` characters (at most the buffer's size) at the buffer's end, flushing it
// first where they do not fit; the caller then adds to `used` what it wrote there.
inline char* buffer_room(OutputBuffer& output, std::size_t size) {
    if (output.used + size > sizeof output.data) flush_buffer(output);
    return output.data + output.used;
}

inline void put(OutputBuffer& output, std::string_view text) {
    if (text.size() > sizeof output.data / 4) {
        write_past_buffer(output, text);
        return;
    }
    char* const room = buffer_room(output, text.size());
    for (std::size_t k = 0; k < text.size(); ++k) room[k] = text[k];
    output.used += text.size();
}

}  // namespace kiro::platform
