// SPDX-License-Identifier: MIT
// New files that are renamed over their target once written whole. A run ended by a signal
// (SIGTERM, SIGHUP, SIGINT, SIGPIPE and the others that end a program but for a fault)
// removes the ones it still holds, then ends as the signal ends it.
#pragma once

namespace kiro::platform {

// At most this many at once (an output and its symbol file).
inline constexpr int temporary_files_held = 2;

// Creates the file, which must not exist yet, for writing: the descriptor, or -1 (errno).
int create_temporary_file(const char* name);

// Renames it over `target`: false (errno) when it cannot, the file then still held.
bool rename_temporary_file(const char* name, const char* target);

void remove_temporary_file(const char* name);

}  // namespace kiro::platform
