// SPDX-License-Identifier: MIT
// The writer thread and its ring of blocks.
#include "block_ring.h"

#include <cassert>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "system.h"
#include "write_fully.h"

namespace kiro::platform {

namespace {

// Enough to ride out an uneven disk or reader, and so many that the block the caller fills
// next was written out long ago: it has left the writer's core's cache by then, and the
// caller's stores to it do not wait on that core. With 4 blocks a run to a file took twice
// as long here, with 16 about the floor's time; 32 and 64 gained nothing more.
constexpr std::size_t ring_blocks = 16;
// A file takes whole pages much faster than writes that begin or end inside one: the
// thread writes up to a page boundary and keeps the rest, in front of the next block.
constexpr std::size_t page = 4096;

}  // namespace

struct BlockRing {
    int fd = 1;
    std::size_t block_size = 0;
    void (*fail)(int error) = nullptr;
    // Each block has a page of room in front, for the part of a page that the one before
    // left over.
    std::unique_ptr<char[]> blocks[ring_blocks];
    std::size_t filling = 0;  // the caller's block
    system::Thread thread;

    // The thread's own: what it has not written yet of the blocks it took, and where in its
    // page the first of it lands (unknown once the caller has written on its own).
    char rest[page];
    std::size_t rest_size = 0;
    std::size_t page_offset = 0;
    bool offset_known = false;

    std::mutex lock;
    std::condition_variable handed_over;  // to the thread: a block, all out, or the end
    std::condition_variable written;      // to the caller: a block is free, or all is out
    // Guarded by lock: the blocks handed over and not yet written are first, first + 1, ...
    std::size_t used[ring_blocks] = {};
    std::size_t first = 0;
    std::size_t queued = 0;
    bool all_out = false;  // asked for: the rest written too
    bool ending = false;
};

std::unique_ptr<char[]> make_ring_block(std::size_t block_size) {
    return std::unique_ptr<char[]>(new char[page + block_size]);  // filled before it is read
}

char* ring_block_data(const std::unique_ptr<char[]>& block) { return block.get() + page; }

namespace {

void write_or_fail(const BlockRing& ring, const char* data, std::size_t size) {
    // Nothing after a lost write is worth formatting: the run ends here, at once.
    if (const int error = write_fully(ring.fd, data, size)) ring.fail(error);
}

// The rest and the block as one, up to the last page boundary in it; the new rest after.
void write_block_pages(BlockRing& ring, char* data, std::size_t size) {
    if (!ring.offset_known) {
        const long long position = system::write_position(ring.fd);
        ring.page_offset = position < 0 ? 0 : static_cast<std::size_t>(position % page);
        ring.offset_known = true;
    }
    char* const start = data - ring.rest_size;
    std::memcpy(start, ring.rest, ring.rest_size);
    const std::size_t total = ring.rest_size + size;
    const std::size_t end_offset = (ring.page_offset + total) % page;
    const std::size_t whole = total > end_offset ? total - end_offset : 0;
    write_or_fail(ring, start, whole);
    ring.rest_size = total - whole;
    std::memcpy(ring.rest, start + whole, ring.rest_size);
    ring.page_offset = (ring.page_offset + whole) % page;
}

void write_blocks(void* context) {
    BlockRing& ring = *static_cast<BlockRing*>(context);
    std::unique_lock<std::mutex> held(ring.lock);
    for (;;) {
        ring.handed_over.wait(held, [&] { return ring.queued > 0 || ring.all_out || ring.ending; });
        if (ring.queued > 0) {
            char* const data = ring_block_data(ring.blocks[ring.first]);
            const std::size_t size = ring.used[ring.first];
            held.unlock();
            write_block_pages(ring, data, size);
            held.lock();
            ring.first = (ring.first + 1) % ring_blocks;
            --ring.queued;
        } else if (ring.all_out) {
            held.unlock();
            write_or_fail(ring, ring.rest, ring.rest_size);
            ring.rest_size = 0;
            ring.offset_known = false;
            held.lock();
            ring.all_out = false;
        } else {
            return;
        }
        ring.written.notify_one();
    }
}

}  // namespace

BlockRing* start_block_ring(int fd, std::unique_ptr<char[]>& first, std::size_t block_size,
                            void (*fail)(int error)) {
    // Never destroyed once started: the program may end on either thread while the other
    // still runs.
    auto* ring = new BlockRing;
    ring->fd = fd;
    ring->block_size = block_size;
    ring->fail = fail;
    ring->blocks[0] = std::move(first);
    if (!system::start_thread(ring->thread, write_blocks, ring)) {
        first = std::move(ring->blocks[0]);
        delete ring;
        return nullptr;
    }
    return ring;
}

char* hand_over_block(BlockRing& ring, char* block, std::size_t used) {
    assert(block == ring_block_data(ring.blocks[ring.filling]));
    if (used == 0) return block;
    std::unique_lock<std::mutex> held(ring.lock);
    ring.used[ring.filling] = used;
    ++ring.queued;
    held.unlock();
    ring.handed_over.notify_one();
    ring.filling = (ring.filling + 1) % ring_blocks;
    // The next block is still queued only when every block is.
    held.lock();
    ring.written.wait(held, [&] { return ring.queued < ring_blocks; });
    held.unlock();
    std::unique_ptr<char[]>& next = ring.blocks[ring.filling];
    if (!next) next = make_ring_block(ring.block_size);
    return ring_block_data(next);
}

void wait_until_written(BlockRing& ring) {
    std::unique_lock<std::mutex> held(ring.lock);
    ring.all_out = true;
    ring.handed_over.notify_one();
    ring.written.wait(held, [&] { return ring.queued == 0 && !ring.all_out; });
}

void stop_block_ring(BlockRing& ring) {
    {
        const std::lock_guard<std::mutex> held(ring.lock);
        ring.ending = true;
    }
    ring.handed_over.notify_one();
    system::join_thread(ring.thread);
}

}  // namespace kiro::platform
