// SPDX-License-Identifier: MIT
// A .sna snapshot: a 27-byte header of registers, then RAM 4000-FFFF. A 48K machine's PC is
// on its stack; a 128K one's follows the RAM, with the page at C000 and the other pages.
#include <algorithm>

#include "image/snapshot_registers.h"

namespace kiro::file_loaders {
namespace {

constexpr std::size_t header_size = 27;
constexpr std::size_t ram_size = 0xC000;
constexpr std::size_t size_48k = header_size + ram_size;  // 49179
constexpr std::size_t header_128k_end = size_48k + 4;
constexpr std::size_t page_size = 0x4000;

SnapshotRegisters header_state(Bytes file) {
    SnapshotRegisters s;
    s.i = file[0];
    s.hl2 = word_at(file, 1);
    s.de2 = word_at(file, 3);
    s.bc2 = word_at(file, 5);
    s.af2 = word_at(file, 7);
    s.hl = word_at(file, 9);
    s.de = word_at(file, 11);
    s.bc = word_at(file, 13);
    s.iy = word_at(file, 15);
    s.ix = word_at(file, 17);
    // IFF2 is bit 2 of this byte. iff1 keeps its -1, so the notes leave it out.
    s.iff2 = (file[19] >> 2) & 1;
    s.r = file[20];
    s.af = word_at(file, 21);
    s.sp = word_at(file, 23);
    s.im = file[25];
    s.border = file[26] & 7;
    return s;
}

}  // namespace

FileLoad load_sna(Bytes file, Image& image, FileContents& contents, SpectrumPages* pages) {
    if (file.size() < size_48k)
        return failure(file.size(), "cut short: a 48K snapshot has 49179 bytes");
    if (file[25] > 2) return failure(25, "interrupt mode " + decimal(file[25]));
    SnapshotRegisters state = header_state(file);
    place(file.subspan(header_size, ram_size), 0x4000, image);
    if (file.size() == size_48k) {
        // The PC is the word at SP, low byte first: 34 12 there gives 1234. With SP at FFFF its
        // high byte would lie past the end of memory.
        if (state.sp < 0x4000 || state.sp == 0xFFFF)
            return failure(23, "SP " + hex4(state.sp) + " lies outside RAM: the PC is not on it");
        state.pc =
            static_cast<std::uint16_t>(image.bytes[state.sp] | image.bytes[state.sp + 1] << 8);
        add_state(state, contents);
        return {};
    }
    if (file.size() < header_128k_end)
        return failure(file.size(), "cut short: a 128K snapshot's header ends at 49183");
    state.pc = word_at(file, size_48k);
    const unsigned paged = file[size_48k + 2] & 7;
    // The first 48K already holds the page at C000. If that is 5 or 2, only two different pages
    // are there and six follow, 147487 bytes in all; otherwise five follow, 131103 bytes.
    const std::size_t pages_left = paged == page_at_4000 || paged == page_at_8000 ? 6 : 5;
    const std::size_t size = header_128k_end + pages_left * page_size;
    if (file.size() < size)
        return failure(file.size(), "cut short: a 128K snapshot with page " + decimal(paged) +
                                        " at C000 has " + decimal(size) + " bytes");
    if (file.size() > size) return failure(size, "the file goes on past the snapshot's end");
    add_state(state, contents);
    if (pages == nullptr) return add_pages_note(paged, contents), FileLoad{};
    // 5, 2 and the paged one as the CPU sees them, then the others in order.
    pages->paged = paged;
    pages->bytes.assign(8 * page_size, 0);
    const auto copy = [&](unsigned page, std::size_t at) {
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), page_size,
                    pages->bytes.begin() + static_cast<std::ptrdiff_t>(page * page_size));
    };
    copy(page_at_4000, header_size);
    copy(page_at_8000, header_size + page_size);
    copy(paged, header_size + 2 * page_size);
    std::size_t at = header_128k_end;
    // Skips the pages that pages_left does not count, so `at` ends at the file's end. With page 0
    // at C000, page 1 comes from 49183 and page 3 from 65567.
    for (unsigned page = 0; page < 8; ++page) {
        if (page == page_at_4000 || page == page_at_8000 || page == paged) continue;
        copy(page, at);
        at += page_size;
    }
    return {};
}

}  // namespace kiro::file_loaders
