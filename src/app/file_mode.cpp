// SPDX-License-Identifier: MIT
// File mode: the file opened and listed to standard output with keys from standard input,
// and its errors reported.
#include "app/fail.h"
#include "app/modes.h"
#include "listing/hex_listing.h"
#include "listing/listing_line.h"
#include "platform/key_input.h"
#include "platform/standard_output.h"

namespace kiro {
namespace {

// A block is taken once it holds a unit, so that little is past the unit boundary and moves
// on to the next block; what moves still leaves room for a record.
constexpr std::size_t sink_size = output_write_unit + record_lines_room;
static_assert(sink_size <= output_block_size);

struct FileRun {
    KeyReader keys;
    ListingSink sink;
    bool output_on_terminal = false;
};

// A full block: what the output takes whole goes, the rest stays in the sink.
void write_lines(ListingSink& sink) {
    sink.buffer = {write_block(sink.buffer.data(), sink.used), sink_size};
}

// Every line listed so far.
void write_all_lines(ListingSink& sink) {
    write_output({sink.buffer.data(), sink.used});
    sink.used = 0;
}

// Everything listed so far is out before a wait that would block: on the screen for a person
// at the terminal, and for a front end that answers through a pipe what it has seen. Keys
// already there (a batch run's) leave the output in its buffers, unless it is a terminal.
int next_key(void* context) {
    FileRun& run = *static_cast<FileRun*>(context);
    if (run.output_on_terminal || key_read_would_wait(run.keys)) {
        write_all_lines(run.sink);
        flush_output();
    }
    return read_key(run.keys);
}

}  // namespace

void list_hex_file(const char* file_name, std::uint16_t start_address) {
    TextFile file;
    if (!open_text_file(file, file_name)) fail(ErrorCode::file_error);
    FileRun run;
    // Records piped in as standard input (kiro /dev/stdin) are no keys.
    open_key_reader(run.keys, is_same_file(file, 0) ? no_keys : 0);
    run.sink = {{output_block(), sink_size}, 0, write_lines, nullptr};
    run.output_on_terminal = output_is_terminal();
    const std::optional<ErrorCode> error =
        list_hex_records(file, start_address, run.sink, {next_key, &run});
    write_all_lines(run.sink);
    const int read_error = file.read_error;
    close_text_file(file);
    if (read_error != 0) {
        report_system_error(file_name, read_error);
        fail(ErrorCode::file_error);
    }
    if (error) fail(*error);
}

}  // namespace kiro
