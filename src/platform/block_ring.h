// SPDX-License-Identifier: MIT
// A writer thread and a small ring of blocks: the caller fills one block while the thread
// writes the ones handed over before it, in order.
#pragma once

#include <cstddef>
#include <memory>

namespace kiro::platform {

struct BlockRing;

// A block for the ring, of block_size bytes to fill at ring_block_data, with room in front
// for the thread's own use.
std::unique_ptr<char[]> make_ring_block(std::size_t block_size);
char* ring_block_data(const std::unique_ptr<char[]>& block);

// Starts the thread, with `first` (a ring block) as the block being filled, taken from the
// caller; the others are made when first needed. A write that fails ends the program at once
// through `fail`, on the writer thread. Null, with `first` left to the caller, when no
// thread can be started.
BlockRing* start_block_ring(int fd, std::unique_ptr<char[]>& first, std::size_t block_size,
                            void (*fail)(int error));

// Hands over the block being filled, its first `used` bytes to be written, and gives the
// next one to fill, once the thread has written what that held.
char* hand_over_block(BlockRing& ring, char* block, std::size_t used);

// Waits until every block handed over is written, whole.
void wait_until_written(BlockRing& ring);

// Ends the thread once everything handed over is written.
void stop_block_ring(BlockRing& ring);

}  // namespace kiro::platform
