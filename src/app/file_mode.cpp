// SPDX-License-Identifier: MIT
// File mode: the file opened, listed, and its errors reported.
#include "app/entry.h"
#include "app/fail.h"
#include "listing/hex_listing.h"
#include "platform/standard_output.h"

namespace kiro {
namespace {

constexpr int file_error = 1;

}  // namespace

void list_hex_file(const char* file_name, std::uint16_t start_address) {
    // Static: the blocks are too large for a small stack (ulimit -s).
    static TextFile file;
    if (!open_text_file(file, file_name)) fail(file_error);
    static KeyReader keys;
    // Records piped in as standard input (kiro /dev/stdin) are no keys.
    open_key_reader(keys, is_same_file(file, 0) ? no_keys : 0);
    const int error = list_hex_records(file, keys, start_address);
    const int read_error = file.read_error;
    close_text_file(file);
    if (read_error != 0) {
        report_system_error(file_name, read_error);
        fail(file_error);
    }
    if (error != 0) fail(error);
}

}  // namespace kiro
