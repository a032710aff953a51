// SPDX-License-Identifier: MIT
// Temporary files on Windows. A Ctrl-C there ends the program from a thread of its own while
// the file is still open, so that it cannot be removed: an interrupted run may leave it.
#include "system.h"
#include "temporary_files.h"

namespace kiro::platform {

int create_temporary_file(const char* name) { return system::create_new_file(name); }

bool rename_temporary_file(const char* name, const char* target) {
    return system::replace_file(name, target);
}

void remove_temporary_file(const char* name) { system::remove_file(name); }

}  // namespace kiro::platform
