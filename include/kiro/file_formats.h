// SPDX-License-Identifier: MIT
// The files Z80 programs come in: Intel HEX, a binary at an origin, a CP/M program, an MSX
// cartridge, ZX Spectrum snapshots (.sna, .z80) and tapes (.tap). A file's format is named,
// or told from its signature and, where it has none, its name's extension; loading gives
// the memory image and what the format says besides: entry points, names, header words and
// notes for the source's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/api.h"
#include "kiro/image.h"

namespace kiro {

enum class FileFormat : std::uint8_t { binary, intel_hex, com, msxrom, sna, z80, tap };

struct FileLabel {
    std::uint16_t address = 0;
    std::string name;  // letters, digits and '_', not beginning with a digit
};

struct FileBlock {
    Block block;
    std::string comment;
};

// What a format says beside its bytes.
struct FileContents {
    std::vector<std::uint16_t> entries;  // each inside the image
    std::vector<FileLabel> labels;
    std::vector<FileBlock> blocks;   // the format's own header
    std::vector<std::string> notes;  // lines for the source's header comment, printable ASCII
};

// Success, or the reason of the first error and where: a line of Intel HEX (from 1), or an
// offset into the file (from 0); neither for the file as a whole.
struct FileLoad {
    std::string error;
    std::uint32_t line = 0;
    std::optional<std::size_t> offset;

    bool ok() const { return error.empty(); }
};

// "binary", "ihex", "com", "msxrom", "sna", "z80" or "tap".
KIRO_API std::optional<FileFormat> file_format_named(std::string_view name);
KIRO_API std::string_view file_format_name(FileFormat format);

// Intel HEX and MSX cartridges (an "AB" header whose pointers lie in 4000-BFFF or are zero)
// by their contents; .com, .sna, .z80 and .tap by the extension of path (any case); the
// rest is a binary.
KIRO_API FileFormat detect_file_format(std::span<const std::uint8_t> bytes, std::string_view path);

// Loads file into image (which should be empty) as format. origin places a binary, and an
// MSX cartridge where its header's page would not; the other formats place themselves.
// binary: at origin (default 0). intel_hex: as load_intel_hex; its start is an entry.
// com: at 0100, entry 0100.
// msxrom: at the page of INIT (4000 or 8000; without INIT, of the first other pointer;
//   4000 where all are zero); INIT, STATEMENT and DEVICE entries where not zero; the
//   header's fields labelled and written as words.
// sna: 48K (RAM at 4000-FFFF, the PC on the stack) or 128K (PC in the header); z80:
//   versions 1 to 3, compressed or not, 48K or 128K. A 128K machine's memory as its CPU
//   sees it: pages 5, 2 and the one paged at C000; the notes name the pages left out. The
//   PC is the entry where it lies in RAM; the registers are notes.
// tap: each code block at its header's address, labelled with its header's name, a loading
//   screen (6912 bytes at 4000) as bytes; other blocks are notes.
KIRO_API FileLoad load_file(FileFormat format, std::span<const std::uint8_t> file,
                            std::optional<std::uint16_t> origin, Image& image,
                            FileContents& contents);

}  // namespace kiro
