// SPDX-License-Identifier: MIT
// What the Spectrum snapshots share: the CPU's registers, written as notes, with the PC as
// the entry point where it lies in RAM; and the 128K machine's pages seen from the CPU.
#pragma once

#include <cstdint>

#include "image/file_loaders.h"

namespace kiro::file_loaders {

struct SnapshotRegisters {
    std::uint16_t af = 0, bc = 0, de = 0, hl = 0, ix = 0, iy = 0, sp = 0, pc = 0;
    std::uint16_t af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
    std::uint8_t i = 0, r = 0, im = 0, border = 0;
    int iff1 = -1;  // -1 where the format does not keep it
    int iff2 = 0;
};

void add_state(const SnapshotRegisters& state, FileContents& contents);

// RAM pages 5, 2 and paged, seen at 4000, 8000 and C000.
inline constexpr std::uint8_t page_at_4000 = 5;
inline constexpr std::uint8_t page_at_8000 = 2;

// The note of a 128K snapshot seen as the CPU sees it: which page is at C000, which pages
// are not in the image.
void add_pages_note(unsigned paged, FileContents& contents);

}  // namespace kiro::file_loaders
