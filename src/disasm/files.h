// SPDX-License-Identifier: MIT
// Reading a whole input, and writing an output that never stays half-written: a regular
// file is written as a new file beside it and renamed over it at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kiro::disasm {

// The whole of the file ("-": standard input), or its first limit + 1 bytes where it is
// longer than limit (for the caller to refuse); 0, or the errno of the failure.
int read_whole_file(const char* name, std::string& content, std::size_t limit);

struct Output {
    int fd = -1;
    std::string target;                // "" for standard output
    std::string temporary;             // "" where the target is written directly
    int error = 0;                     // the first write's errno
    std::string* collected = nullptr;  // where set, the output goes here and not to fd
    std::size_t used = 0;
    char buffer[1 << 16];
};

// Standard output for name nullptr; else the file, replaced at the end when it is a
// regular file or missing, and written directly when it is a device, pipe or terminal.
// 0, or the errno of the failure.
int open_output(Output& output, const char* name);

inline void put(Output& output, std::string_view text);
void flush(Output& output);

// Writes what is left, closes and renames: 0, or the errno of the first failure (the new
// file is then removed).
int finish_output(Output& output);

// Removes the new file of an output that is not to be kept.
void abandon_output(Output& output);

inline void put(Output& output, std::string_view text) {
    if (output.used + text.size() > sizeof output.buffer) {
        flush(output);
        if (text.size() > sizeof output.buffer) {
            output.used = 0;
            for (const char c : text) {  // longer than the buffer: rare, a piece at a time
                if (output.used == sizeof output.buffer) flush(output);
                output.buffer[output.used++] = c;
            }
            return;
        }
    }
    for (std::size_t k = 0; k < text.size(); ++k) output.buffer[output.used + k] = text[k];
    output.used += text.size();
}

}  // namespace kiro::disasm
