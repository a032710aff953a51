// SPDX-License-Identifier: MIT
// The only writer of file descriptors 1 and 2.
#include "standard_output.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "block_ring.h"
#include "output_buffer.h"
#include "system.h"

namespace kiro::platform {

namespace {

constexpr int output_fd = 1;

struct StandardOutput {
    int terminal = -1;  // not yet asked
    int overlap = -1;   // written on a thread: a file or pipe, no terminal; not yet asked
    std::unique_ptr<char[]> block;  // the listing's, until a writer thread takes it
    BlockRing* ring = nullptr;      // the writer thread, once a batch run has a full block
    // Where the output stands in its file (a count from 0 where it cannot be asked), for the
    // writer thread's blocks to end at a unit boundary.
    unsigned long long position = 0;
    OutputBuffer buffer;  // on output_fd
};
StandardOutput out;

// A text up to this size is copied into the buffer; a longer one is written as it stands.
constexpr std::size_t largest_copied = sizeof out.buffer.data / 4;

void write_error_line(std::string_view subject, int error) {
    std::string line = "kiro: ";
    line.append(subject).append(": ").append(std::strerror(error)).append("\n");
    [[maybe_unused]] const long ignored = system::write_bytes(2, line.data(), line.size());
}

// Lost output is never reported as success: the first failed write ends the program, with
// one line on standard error, before any more input is read or key awaited. On the writer
// thread too, where nothing else is cleaned up.
[[noreturn]] void end_on_write_error(int error) {
    write_error_line("write error", error);
    if (out.ring != nullptr) std::_Exit(1);
    std::exit(1);
}

void check_written(int error, std::size_t size) {
    if (error != 0) end_on_write_error(error);
    out.position += size;
}

}  // namespace

// Behind the output before it, where both go to one file.
void report_system_error(std::string_view subject, int error) {
    if (out.ring != nullptr) wait_until_written(*out.ring);
    write_error_line(subject, error);
}

bool output_is_terminal() {
    if (out.terminal < 0) out.terminal = system::is_terminal(output_fd) ? 1 : 0;
    return out.terminal == 1;
}

void flush_output() {
    if (out.ring != nullptr) wait_until_written(*out.ring);
    const std::size_t used = out.buffer.used;
    check_written(flush_buffer(out.buffer), used);
}

void write_closing_colour() {
    write_output("\x1b[37m");
    if (output_is_terminal()) write_output("\x1b[0m");  // attributes off
}

char* output_space(std::size_t size) {
    assert(size <= largest_copied);
    if (out.buffer.used + size > sizeof out.buffer.data) flush_output();
    return out.buffer.data + out.buffer.used;
}

void commit_output(std::size_t used) {
    out.buffer.used += used;
    if (out.terminal != 0 && output_is_terminal()) flush_output();
}

// A large text (a listing's block) goes out as it stands, without a copy.
void write_output(std::string_view text) {
    if (text.size() > largest_copied) {
        if (out.ring != nullptr) wait_until_written(*out.ring);
        const std::size_t size = out.buffer.used + text.size();
        return check_written(write_past_buffer(out.buffer, text), size);
    }
    std::memcpy(output_space(text.size()), text.data(), text.size());
    commit_output(text.size());
}

char* output_block() {
    if (!out.block) out.block = make_ring_block(output_block_size);
    return ring_block_data(out.block);
}

// Keys or output on a terminal are a person's: output is written at once before each wait,
// and a short run starts no thread.
char* write_block(char* block, std::size_t& used) {
    if (out.ring == nullptr) {
        // A device such as /dev/null takes a write at once: a thread would only cost.
        if (out.overlap < 0) {
            out.overlap =
                !output_is_terminal() && !system::is_terminal(0) && !system::is_device(output_fd);
        }
        if (used < output_write_unit || out.overlap == 0) {
            write_output({block, used});
            used = 0;
            return block;
        }
        flush_output();
        const long long position = system::write_position(output_fd);
        if (position >= 0) out.position = static_cast<unsigned long long>(position);
        out.ring = start_block_ring(output_fd, out.block, output_block_size, end_on_write_error);
        if (out.ring == nullptr) {  // no thread to be had: every block is written at once
            out.overlap = 0;
            write_output({block, used});
            used = 0;
            return block;
        }
    }
    if (out.buffer.used > 0) flush_output();
    // A file takes whole, aligned units much faster: the block goes up to the last unit
    // boundary, and what is past it begins the next one.
    const std::size_t past_boundary = (out.position + used) % output_write_unit;
    const std::size_t handed = past_boundary < used ? used - past_boundary : used;
    char* const next = hand_over_block(*out.ring, block, handed);
    out.position += handed;
    used -= handed;
    std::memcpy(next, block + handed, used);
    return next;
}

void end_program(int status) {
    flush_output();
    if (out.ring != nullptr) stop_block_ring(*out.ring);
    std::exit(status);
}

}  // namespace kiro::platform
