// SPDX-License-Identifier: MIT
// The loaders of the container formats, one file each, and what they share: reading
// little-endian fields inside the file's bounds, placing bytes, spelling hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kiro/file_formats.h"

namespace kiro::file_loaders {

using Bytes = std::span<const std::uint8_t>;

FileLoad load_com(Bytes file, Image& image, FileContents& contents);
FileLoad load_msx_rom(Bytes file, std::optional<std::uint16_t> origin, Image& image,
                      FileContents& contents);
// A 128K Spectrum's eight RAM pages of 16 KiB, in page order, and the one paged at C000.
struct SpectrumPages {
    std::vector<std::uint8_t> bytes;  // empty but for a 128K snapshot
    unsigned paged = 0;
};

// With pages, a 128K snapshot's every page goes there too.
FileLoad load_sna(Bytes file, Image& image, FileContents& contents, SpectrumPages* pages = nullptr);
FileLoad load_z80(Bytes file, Image& image, FileContents& contents, SpectrumPages* pages = nullptr);
FileLoad load_tap(Bytes file, Image& image, FileContents& contents);

// Intel HEX whose addresses may pass FFFF (extended address records), into bytes and present
// (1 where a record gave the byte), grown as far as the highest address and never past limit.
LoadResult load_long_intel_hex(std::string_view text, std::vector<std::uint8_t>& bytes,
                               std::vector<std::uint8_t>& present, std::size_t limit);

inline FileLoad failure(std::size_t offset, std::string reason) {
    return {std::move(reason), 0, offset};
}

inline std::uint16_t word_at(Bytes file, std::size_t at) {
    return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

std::string hex2(unsigned value);
std::string hex4(unsigned value);
std::string decimal(std::size_t value);  // std::to_string would export its helpers

// The bytes at address on; the reason where they pass FFFF or give an address other bytes
// than it holds already.
std::string_view place(Bytes bytes, std::uint32_t address, Image& image);

}  // namespace kiro::file_loaders
