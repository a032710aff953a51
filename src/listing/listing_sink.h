// SPDX-License-Identifier: MIT
// Where the listing's lines go: a buffer that the listing fills in place, and the caller's
// function that takes what it holds (standard output in the program, a string in a test).
#pragma once

#include <cassert>
#include <cstddef>
#include <span>

namespace kiro::listing {

struct ListingSink {
    std::span<char> buffer;
    std::size_t used = 0;
    // Takes buffer[0, used), or all of it but what it moves to the front of a new buffer,
    // with used set to that; afterwards at least a record's lines fit.
    void (*take)(ListingSink& sink) = nullptr;
    void* context = nullptr;  // the caller's, for take
};

// Room for a line of up to `size` characters; commit_line then keeps its first `used`.
inline char* line_space(ListingSink& sink, std::size_t size) {
    assert(size <= sink.buffer.size());
    if (sink.used + size > sink.buffer.size()) sink.take(sink);
    return sink.buffer.data() + sink.used;
}

inline void commit_line(ListingSink& sink, std::size_t used) { sink.used += used; }

inline void take_lines(ListingSink& sink) {
    if (sink.used > 0) sink.take(sink);
}

}  // namespace kiro::listing
