// SPDX-License-Identifier: MIT
// A Z80 memory image: 64 KiB and a mark for each address that holds a byte, loaded from
// Intel HEX text or a binary at an origin. Loading never allocates and never exits: an
// error is a value with its line and reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kiro/api.h"

namespace kiro {

inline constexpr std::size_t image_size = 0x10000;

// The longest Intel HEX text that is read: a full image at its most verbose, each byte in a
// record of its own behind an extended address record, both ending in CR LF (2 MiB).
inline constexpr std::size_t longest_intel_hex = image_size * 32;

// 128 KiB: allocate it once (static, or on the heap), never on a small stack.
struct Image {
    std::uint8_t bytes[image_size] = {};
    std::uint8_t present[image_size] = {};  // 1 where the image holds a byte
};

// What a load gives: success, or the line (from 1; 0 for the input as a whole) and the
// reason of the first error. The image keeps what was loaded before it.
struct LoadResult {
    std::string_view error;  // empty on success, else a reason such as "checksum does not match"
    std::uint32_t line = 0;
    std::optional<std::uint16_t> start;  // from a start address record (types 03 and 05)

    constexpr bool ok() const { return error.empty(); }
};

// Records of types 00 and 01; 02 and 04 where every address stays within 16 bits; 03 and
// 05 as the start address. Checksums are checked; a record that gives an address other
// bytes than an earlier one is an error, the same bytes again are not. Lines may end in
// LF, CR LF or CR; blank lines are passed over; the end-of-file record ends the reading, and
// so does a Ctrl-Z; a UTF-8 byte-order mark at the start is passed over. A text longer than
// longest_intel_hex is an error.
KIRO_API LoadResult load_intel_hex(std::string_view text, Image& image);

// The bytes at origin on; an error where they would pass FFFF.
KIRO_API LoadResult load_binary(std::span<const std::uint8_t> bytes, std::uint16_t origin,
                                Image& image);

// Whether text reads as Intel HEX: at least one non-blank line, and every one a record
// (it begins with ':'), up to where load_intel_hex ends its reading.
KIRO_API bool looks_like_intel_hex(std::string_view text);

}  // namespace kiro
