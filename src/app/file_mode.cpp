// SPDX-License-Identifier: MIT
// File mode: the file opened and listed to standard output with keys from standard input,
// and its errors reported.
#include "app/fail.h"
#include "app/modes.h"
#include "listing/hex_listing.h"
#include "listing/listing_line.h"
#include "platform/key_input.h"
#include "platform/standard_output.h"

namespace kiro::app {
namespace {

// A block is taken once it holds a unit, so that little is past the unit boundary and moves
// on to the next block; what moves still leaves room for a record.
constexpr std::size_t sink_size = platform::output_write_unit + listing::record_lines_room;
static_assert(sink_size <= platform::output_block_size);

struct FileRun {
    platform::KeyReader keys;
    listing::ListingSink sink;
    bool output_on_terminal = false;
};

// A full block: what the output takes whole goes, the rest stays in the sink.
void write_lines(listing::ListingSink& sink) {
    sink.buffer = {platform::write_block(sink.buffer.data(), sink.used), sink_size};
}

// Every line listed so far.
void write_all_lines(listing::ListingSink& sink) {
    platform::write_output({sink.buffer.data(), sink.used});
    sink.used = 0;
}

// Everything listed so far is out before a wait that would block: on the screen for a person
// at the terminal, and for a front end that answers through a pipe what it has seen. Keys
// already there (a batch run's) leave the output in its buffers, unless it is a terminal.
int next_key(void* context) {
    FileRun& run = *static_cast<FileRun*>(context);
    if (run.output_on_terminal || platform::key_read_would_wait(run.keys)) {
        write_all_lines(run.sink);
        platform::flush_output();
    }
    return platform::read_key(run.keys);
}

}  // namespace

void list_hex_file(const char* file_name, std::uint16_t start_address) {
    platform::TextFile file;
    if (!platform::open_text_file(file, file_name)) fail(ErrorCode::file_error);
    FileRun run;
    // Records piped in as standard input (kiro /dev/stdin) are no keys.
    platform::open_key_reader(run.keys, platform::is_same_file(file, 0) ? platform::no_keys : 0);
    run.sink = {{platform::output_block(), sink_size}, 0, write_lines, nullptr};
    run.output_on_terminal = platform::output_is_terminal();
    const listing::ListingEnd end =
        listing::list_hex_records(file, start_address, run.sink, {next_key, &run});
    write_all_lines(run.sink);
    const int read_error = file.read_error;
    platform::close_text_file(file);
    if (read_error != 0) {
        platform::report_system_error(file_name, read_error);
        fail(ErrorCode::file_error);
    }
    if (end == listing::ListingEnd::not_a_record) fail(ErrorCode::format_error);
}

}  // namespace kiro::app
