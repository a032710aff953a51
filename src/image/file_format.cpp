// SPDX-License-Identifier: MIT
// Naming, telling and loading a file's format: the hook from which each loader is called.
#include <algorithm>
#include <array>
#include <cctype>

#include "image/file_loaders.h"

namespace kiro {
namespace {

// Ties a format's value to its name, guesses a file's format, and hands the file to the loader for
// it. Names go both ways through this table by position, so its order must be that of FileFormat's
// values. Detection trusts the extension first and looks at the bytes only when none matches. The
// helpers at the end spell numbers for failure messages and write blocks into the image.
constexpr std::array<std::string_view, 7> format_names = {"binary", "ihex", "com", "msxrom",
                                                          "sna",    "z80",  "tap"};

// Only the path's side is lowered, so extension must be given in lower case: "GAME.SNA" matches
// ".sna". A path that is nothing but the extension does not match.
bool has_extension(std::string_view path, std::string_view extension) {
    if (path.size() <= extension.size()) return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// An "AB" header whose INIT, STATEMENT, DEVICE and TEXT are zero or lie in 4000-BFFF.
bool looks_like_msx_rom(std::span<const std::uint8_t> bytes) {
    // The size test comes first because word_at checks no bounds.
    if (bytes.size() < 16 || bytes[0] != 'A' || bytes[1] != 'B') return false;
    for (std::size_t at = 2; at < 10; at += 2) {
        const std::uint16_t pointer = file_loaders::word_at(bytes, at);
        if (pointer != 0 && (pointer < 0x4000 || pointer >= 0xC000)) return false;
    }
    return true;
}

}  // namespace

std::optional<FileFormat> file_format_named(std::string_view name) {
    for (std::size_t k = 0; k < format_names.size(); ++k)
        if (format_names[k] == name) return static_cast<FileFormat>(k);
    return std::nullopt;
}

std::string_view file_format_name(FileFormat format) {
    // The value indexes the table unchecked, so it must be below 7.
    return format_names[static_cast<std::size_t>(format)];
}

FileFormat detect_file_format(std::span<const std::uint8_t> bytes, std::string_view path) {
    if (has_extension(path, ".sna")) return FileFormat::sna;
    if (has_extension(path, ".z80")) return FileFormat::z80;
    if (has_extension(path, ".tap")) return FileFormat::tap;
    if (has_extension(path, ".com")) return FileFormat::com;
    // Text is tried before the cartridge header, and an empty file passes neither test, so it
    // falls through to binary.
    if (looks_like_intel_hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        return FileFormat::intel_hex;
    if (looks_like_msx_rom(bytes)) return FileFormat::msxrom;
    return FileFormat::binary;
}

// Only binary and msxrom use origin; for binary a missing one means 0.
FileLoad load_file(FileFormat format, std::span<const std::uint8_t> file,
                   std::optional<std::uint16_t> origin, Image& image, FileContents& contents) {
    using namespace file_loaders;
    switch (format) {
        case FileFormat::binary:
        case FileFormat::intel_hex: {
            const LoadResult result =
                format == FileFormat::binary
                    ? load_binary(file, origin.value_or(0), image)
                    : load_intel_hex({reinterpret_cast<const char*>(file.data()), file.size()},
                                     image);
            // load_binary sets no start, so only a HEX start address record adds an entry here.
            if (result.start) contents.entries.push_back(*result.start);
            return {std::string(result.error), result.line, std::nullopt};
        }
        case FileFormat::com: return load_com(file, image, contents);
        case FileFormat::msxrom: return load_msx_rom(file, origin, image, contents);
        case FileFormat::sna: return load_sna(file, image, contents);
        case FileFormat::z80: return load_z80(file, image, contents);
        case FileFormat::tap: return load_tap(file, image, contents);
    }
    return {"unknown format", 0, std::nullopt};
}

namespace file_loaders {

// Only the low eight bits count, which lets hex4 pass its value whole for the second half: 1A2B
// gives "1A", then "2B".
std::string hex2(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

std::string hex4(unsigned value) { return hex2(value >> 8) + hex2(value); }

std::string decimal(std::size_t value) {
    std::string digits;
    // The body runs once even for 0, giving "0"; 205 puts 5, then 0, then 2 in front.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return digits;
}

// Checks every byte before writing the first, so a refused block leaves the image as it was. Bytes
// equal to those already present are accepted. An empty result means success.
std::string_view place(Bytes bytes, std::uint32_t address, Image& image) {
    if (address + bytes.size() > image_size) return "past FFFF";
    for (std::size_t k = 0; k < bytes.size(); ++k)
        if (image.present[address + k] && image.bytes[address + k] != bytes[k])
            return "over other bytes of an earlier block";
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        image.bytes[address + k] = bytes[k];
        image.present[address + k] = 1;
    }
    return {};
}

}  // namespace file_loaders
}  // namespace kiro
