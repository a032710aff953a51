// SPDX-License-Identifier: MIT
// An output that is never left half-written: a regular file (or a new one) is written as a
// new file in its folder and renamed over it at the end, with the old file's mode and owner;
// a device, pipe or terminal is written directly, and a descriptor's name (/dev/stdout)
// through the descriptor. Symbolic links are followed to the file they lead to.
#pragma once

#include <string>
#include <string_view>

#include "output_buffer.h"

namespace kiro::platform {

struct OutputFile {
    std::string target;     // the file itself, links followed; "" for a descriptor
    std::string temporary;  // "" where the target is written directly
    bool own_descriptor = false;
    bool folder_failed = false;  // the new file could not be made in the target's folder
    OutputBuffer buffer;
};

// Standard output for name nullptr or "-"; else the file, as above. 0, or the reason it
// cannot be written (an errno or one of system.h's own reasons).
int open_output_file(OutputFile& output, const char* name);

// Writes what is left, closes and renames: 0, or the reason of the first failure (the new
// file is then removed).
int finish_output_file(OutputFile& output);

// Removes the new file of an output that is not to be kept.
void abandon_output_file(OutputFile& output);

// "NAME: reason" for a failure of the output named `name` (as the command line gave it).
std::string output_failure(const OutputFile& output, std::string_view name, int error);

}  // namespace kiro::platform
