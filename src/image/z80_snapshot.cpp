// SPDX-License-Identifier: MIT
// A .z80 snapshot. Version 1: a 30-byte header with the PC, then 48K of RAM, compressed
// or not. Versions 2 and 3: PC 0 there, then a header of 23, 54 or 55 more bytes with the
// PC and the machine, then pages of 16K, each with its length and number. Compressed data
// writes a run of n bytes b as ED ED n b.
#include <array>

#include "image/snapshot_registers.h"

namespace kiro::file_loaders {
namespace {

// Loads a .z80 file in two ways that share header_state and expand. A PC other than 0 in the first
// header sends load_z80 to load_version_1, which fills 48K in one go; otherwise it walks the page
// blocks, puts those the CPU sees into the image and, if the caller passed pages, keeps a 128K
// machine's eight as well. Each path adds the registers last, so a load that fails leaves no notes
// or entry point behind.
constexpr std::size_t v1_header_size = 30;
constexpr std::size_t page_size = 0x4000;

SnapshotRegisters header_state(Bytes file) {
    SnapshotRegisters s;
    // FF counts as 1, which means bit 7 of R set, border 0 and no compression.
    const std::uint8_t flags = file[12] == 0xFF ? 1 : file[12];
    // A comes first in the file and F second, so A is shifted into the high byte here.
    s.af = static_cast<std::uint16_t>(file[0] << 8 | file[1]);
    s.bc = word_at(file, 2);
    s.hl = word_at(file, 4);
    s.pc = word_at(file, 6);
    s.sp = word_at(file, 8);
    s.i = file[10];
    // Bit 7 of R is kept in the flags: 05 with flag bit 0 set gives 85.
    s.r = static_cast<std::uint8_t>((file[11] & 0x7F) | (flags & 1) << 7);
    s.border = (flags >> 1) & 7;
    s.de = word_at(file, 13);
    s.bc2 = word_at(file, 15);
    s.de2 = word_at(file, 17);
    s.hl2 = word_at(file, 19);
    s.af2 = static_cast<std::uint16_t>(file[21] << 8 | file[22]);
    s.iy = word_at(file, 23);
    s.ix = word_at(file, 25);
    s.iff1 = file[27] != 0;
    s.iff2 = file[28] != 0;
    s.im = file[29] & 3;
    return s;
}

// An empty error means success. Offsets count from the start of the input, so callers add where
// that input begins in the file.
struct Expanded {
    std::size_t used = 0;  // bytes of the input
    std::string_view error;
    std::size_t error_at = 0;  // in the input
};

// Fills out from the runs of in; an error where in ends first or a run passes out's end.
Expanded expand(Bytes in, std::span<std::uint8_t> out) {
    std::size_t i = 0;
    std::size_t o = 0;
    // Stops when out is full, not when in is used up. A caller that cares about leftover input has
    // to compare `used` with the input's size.
    while (o < out.size()) {
        if (i >= in.size()) return {i, "cut short: in compressed data", i};
        // ED ED 05 00 writes five zeros and takes four bytes of input. A single ED, even as the
        // last byte, is copied as it is.
        if (in[i] == 0xED && i + 1 < in.size() && in[i + 1] == 0xED) {
            if (i + 4 > in.size()) return {i, "cut short: in compressed data", in.size()};
            const std::size_t count = in[i + 2];
            // Checked before writing, so a run cannot pass the end of out. A count of 0 would
            // write nothing and is refused.
            if (count == 0 || count > out.size() - o)
                return {
                    i,
                    count == 0 ? "a run of no bytes" : "a run past the end of the memory it fills",
                    i};
            for (std::size_t k = 0; k < count; ++k) out[o++] = in[i + 3];
            i += 4;
        } else {
            out[o++] = in[i++];
        }
    }
    return {i, {}, 0};
}

// The page seen at 4000, 8000 or C000 (slot 0, 1, 2).
unsigned page_in_slot(std::size_t slot, bool is_128k, unsigned paged) {
    // The file numbers a 128K machine's pages from 3, so with page 0 at C000 the slots hold 8, 5
    // and 3. Number 5 is thus the page at 8000 there, but the one at C000 on a 48K machine.
    constexpr std::array<unsigned, 3> pages_48k = {8, 4, 5};
    const std::array<unsigned, 3> pages_128k = {page_at_4000 + 3u, page_at_8000 + 3u, paged + 3};
    return is_128k ? pages_128k[slot] : pages_48k[slot];
}

// Whether a version 2 or 3 header's machine is a 48K (false) or 128K (true) Spectrum.
std::optional<bool> machine_is_128k(bool version_2, unsigned mode) {
    // The same number can mean different machines: 3 is a 128K in version 2 and a 48K in version
    // 3.
    if (version_2) {
        if (mode <= 1) return false;
        if (mode == 3 || mode == 4) return true;
        return std::nullopt;
    }
    if (mode <= 1 || mode == 3) return false;
    if ((mode >= 4 && mode <= 9) || mode == 12 || mode == 13) return true;
    return std::nullopt;
}

FileLoad load_version_1(Bytes file, const SnapshotRegisters& state, Image& image,
                        FileContents& contents) {
    const bool compressed = file[12] != 0xFF && (file[12] & 0x20);
    const Bytes data = file.subspan(v1_header_size);
    std::array<std::uint8_t, 3 * page_size> ram{};
    if (compressed) {
        // `used` is not compared here, so the end marker that follows version 1 data is left
        // unread.
        const Expanded expanded = expand(data, ram);
        if (!expanded.error.empty())
            return failure(v1_header_size + expanded.error_at, std::string(expanded.error));
    } else {
        if (data.size() < ram.size())
            return failure(file.size(), "cut short: 49152 bytes of RAM after the header");
        std::copy(data.begin(), data.begin() + ram.size(), ram.begin());
    }
    place(ram, 0x4000, image);
    add_state(state, contents);
    return {};
}

}  // namespace

FileLoad load_z80(Bytes file, Image& image, FileContents& contents, SpectrumPages* pages) {
    if (file.size() < v1_header_size)
        return failure(file.size(), "cut short: the header has 30 bytes");
    SnapshotRegisters state = header_state(file);
    if (state.pc != 0) return load_version_1(file, state, image, contents);

    if (file.size() < v1_header_size + 2)
        return failure(file.size(), "cut short: a version 2 or 3 header's length");
    const std::size_t extra = word_at(file, v1_header_size);
    if (extra != 23 && extra != 54 && extra != 55)
        return failure(v1_header_size, "a version 2 or 3 header of " + decimal(extra) +
                                           " more bytes, not 23, 54 or 55");
    // `extra` does not count its own two bytes, so the header ends at 55, 86 or 87.
    const std::size_t header_end = v1_header_size + 2 + extra;
    if (file.size() < header_end)
        return failure(file.size(), "cut short: the header has " + decimal(header_end) + " bytes");
    // Replaces the 0 that marked the version; the other registers stay as the first header gave
    // them.
    state.pc = word_at(file, 32);
    const unsigned mode = file[34];
    const std::optional<bool> is_128k = machine_is_128k(extra == 23, mode);
    if (!is_128k) return failure(34, "machine " + decimal(mode) + " is no 48K or 128K Spectrum");
    // A 48K header's modified hardware is a 16K machine: RAM at 4000 only.
    const std::size_t slots = !*is_128k && (file[37] & 0x80) ? 1 : 3;
    const unsigned paged = file[35] & 7;

    // `seen` follows the CPU's slots and `kept` the pages by number, since one page can fill two
    // slots.
    std::array<bool, 3> seen{};  // at 4000, 8000, C000
    std::array<bool, 8> kept{};  // of a 128K machine's pages
    std::array<std::uint8_t, page_size> page{};
    if (pages != nullptr && *is_128k) pages->bytes.assign(8 * page_size, 0);
    for (std::size_t at = header_end; at < file.size();) {
        if (file.size() - at < 3) return failure(at, "cut short: a page's 3-byte header");
        const std::size_t length = word_at(file, at);
        const unsigned number = file[at + 2];
        const bool stored = length == 0xFFFF;
        const std::size_t size = stored ? page_size : length;
        const std::size_t data = at + 3;
        if (file.size() - data < size)
            return failure(file.size(), "cut short: page " + decimal(number) + " has " +
                                            decimal(size) + " bytes");
        // Called only for a block that a slot or `pages` needs; others are stepped over by their
        // size. The buffer is reused, which works because a successful call fills all 16K.
        const auto expand_page = [&]() -> FileLoad {
            const Bytes bytes = file.subspan(data, size);
            if (stored) {
                std::copy(bytes.begin(), bytes.end(), page.begin());
                return {};
            }
            const Expanded expanded = expand(bytes, page);
            if (!expanded.error.empty())
                return failure(data + expanded.error_at, std::string(expanded.error));
            if (expanded.used != size)
                return failure(data + expanded.used,
                               "page " + decimal(number) + ": compressed data past its 16K");
            return {};
        };
        bool expanded = false;
        // There is no break after a match: with page 5 at C000, number 8 fills both 4000 and C000,
        // expanded once.
        for (std::size_t slot = 0; slot < slots; ++slot) {
            if (page_in_slot(slot, *is_128k, paged) != number) continue;
            if (seen[slot]) return failure(at + 2, "page " + decimal(number) + " twice");
            seen[slot] = true;
            if (!expanded)
                if (FileLoad failed = expand_page(); !failed.ok()) return failed;
            expanded = true;
            place(page, static_cast<std::uint32_t>((slot + 1) * page_size), image);
        }
        // Numbers 3 to 10 are pages 0 to 7. The range is tested first because number - 3 would
        // wrap below 3 and index outside `kept`.
        if (pages != nullptr && *is_128k && number >= 3 && number <= 10 && !kept[number - 3]) {
            if (!expanded)
                if (FileLoad failed = expand_page(); !failed.ok()) return failed;
            kept[number - 3] = true;
            std::copy(page.begin(), page.end(),
                      pages->bytes.begin() + static_cast<std::ptrdiff_t>((number - 3) * page_size));
        }
        at = data + size;
    }
    for (std::size_t slot = 0; slot < slots; ++slot)
        if (!seen[slot])
            return failure(file.size(), "cut short: page " +
                                            decimal(page_in_slot(slot, *is_128k, paged)) + " for " +
                                            hex4(static_cast<unsigned>((slot + 1) * page_size)) +
                                            " is missing");
    // The slots alone do not prove a 128K file complete: a caller that wants the pages needs all
    // eight.
    if (pages != nullptr && *is_128k)
        for (unsigned k = 0; k < kept.size(); ++k)
            if (!kept[k])
                return failure(file.size(), "cut short: page " + decimal(k + 3) + " is missing");
    add_state(state, contents);
    if (pages != nullptr)
        pages->paged = paged;
    else if (*is_128k)
        add_pages_note(paged, contents);
    return {};
}

}  // namespace kiro::file_loaders
