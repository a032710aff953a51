// SPDX-License-Identifier: MIT
// The writer thread and its ring of blocks.
#include "block_ring.h"

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "write_fully.h"

namespace kiro {

namespace {

// Enough to ride out an uneven disk or reader without holding much memory.
constexpr std::size_t ring_blocks = 4;

}  // namespace

struct BlockRing {
    int fd = 1;
    std::size_t block_size = 0;
    void (*fail)(int error) = nullptr;
    std::unique_ptr<char[]> blocks[ring_blocks];
    std::size_t filling = 0;  // the caller's block
    std::thread thread;

    std::mutex lock;
    std::condition_variable handed_over;  // to the thread: a block to write, or the end
    std::condition_variable written;      // to the caller: a block is free again
    // Guarded by lock: the blocks handed over and not yet written are first, first + 1, ...
    std::size_t used[ring_blocks] = {};
    std::size_t first = 0;
    std::size_t queued = 0;
    bool ending = false;
};

namespace {

void write_blocks(BlockRing& ring) {
    std::unique_lock<std::mutex> held(ring.lock);
    for (;;) {
        ring.handed_over.wait(held, [&] { return ring.queued > 0 || ring.ending; });
        if (ring.queued == 0) return;
        const char* data = ring.blocks[ring.first].get();
        const std::size_t size = ring.used[ring.first];
        held.unlock();
        // Nothing after a lost write is worth formatting: the run ends here, at once.
        if (const int error = write_fully(ring.fd, data, size)) ring.fail(error);
        held.lock();
        ring.first = (ring.first + 1) % ring_blocks;
        --ring.queued;
        ring.written.notify_one();
    }
}

}  // namespace

BlockRing& start_block_ring(int fd, std::unique_ptr<char[]> first, std::size_t block_size,
                            void (*fail)(int error)) {
    // Never destroyed: the program may end on any thread while the other still runs.
    BlockRing& ring = *new BlockRing;
    ring.fd = fd;
    ring.block_size = block_size;
    ring.fail = fail;
    ring.blocks[0] = std::move(first);
    ring.thread = std::thread(write_blocks, std::ref(ring));
    return ring;
}

char* hand_over_block(BlockRing& ring, char* block, std::size_t used) {
    assert(block == ring.blocks[ring.filling].get());
    if (used == 0) return block;
    std::unique_lock<std::mutex> held(ring.lock);
    ring.used[ring.filling] = used;
    ++ring.queued;
    ring.handed_over.notify_one();
    ring.filling = (ring.filling + 1) % ring_blocks;
    // The next block is still queued only when every block is.
    ring.written.wait(held, [&] { return ring.queued < ring_blocks; });
    held.unlock();
    std::unique_ptr<char[]>& next = ring.blocks[ring.filling];
    if (!next) next.reset(new char[ring.block_size]);  // filled before it is written
    return next.get();
}

void wait_until_written(BlockRing& ring) {
    std::unique_lock<std::mutex> held(ring.lock);
    ring.written.wait(held, [&] { return ring.queued == 0; });
}

void stop_block_ring(BlockRing& ring) {
    {
        const std::lock_guard<std::mutex> held(ring.lock);
        ring.ending = true;
    }
    ring.handed_over.notify_one();
    ring.thread.join();
}

}  // namespace kiro
