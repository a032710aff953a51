// SPDX-License-Identifier: MIT
// An MSX cartridge: the "AB" header, then INIT, STATEMENT, DEVICE and TEXT, each zero or
// an address in the cartridge's page, then six reserved bytes.
#include <array>

#include "image/file_loaders.h"

namespace kiro::file_loaders {
namespace {

// Loads a cartridge in two stages: the header is checked and a base address chosen before the
// image is touched, then the bytes are placed and the header is described in contents. The table
// of fields drives each pass over the four pointers, supplying their offsets, labels and whether
// they lead to code. Blocks are given by first and last address, both included.
constexpr std::size_t header_size = 16;

struct Field {
    std::size_t offset;
    // Needs its four-character prefix: failure messages cut it off, so ROM_INIT is reported as
    // INIT.
    std::string_view name;   // of the header's word
    std::string_view label;  // of its target
    // Whether the target is queued as code; TEXT gets a label only.
    bool entry;
};

constexpr std::array<Field, 4> fields = {{{2, "ROM_INIT", "INIT", true},
                                          {4, "ROM_STATEMENT", "STATEMENT", true},
                                          {6, "ROM_DEVICE", "DEVICE", true},
                                          {8, "ROM_TEXT", "TEXT", false}}};

// Expects a pointer already known to lie in 4000-BFFF: 7FFF gives 4000, 8010 gives 8000.
std::uint16_t page_of(std::uint16_t pointer) { return pointer >= 0x8000 ? 0x8000 : 0x4000; }

}  // namespace

FileLoad load_msx_rom(Bytes file, std::optional<std::uint16_t> origin, Image& image,
                      FileContents& contents) {
    // This minimum keeps every header read below in bounds; the offset reported is where the file
    // ends.
    if (file.size() < header_size)
        return failure(file.size(), "cut short: a cartridge header has 16 bytes");
    if (file[0] != 'A' || file[1] != 'B') return failure(0, "no \"AB\" cartridge header");
    std::uint16_t base = 0x4000;
    for (const Field& field : fields) {
        const std::uint16_t pointer = word_at(file, field.offset);
        if (pointer != 0 && (pointer < 0x4000 || pointer >= 0xC000))
            return failure(field.offset, std::string(field.name.substr(4)) + " " + hex4(pointer) +
                                             " lies outside 4000-BFFF");
    }
    // The first pointer that is not zero decides: INIT 0 and STATEMENT 8010 give base 8000. With
    // all four zero, base stays 4000.
    for (const Field& field : fields) {
        if (const std::uint16_t pointer = word_at(file, field.offset)) {
            base = page_of(pointer);
            break;
        }
    }
    // A given origin wins over the header's page, but the pointers are still taken as absolute
    // addresses.
    base = origin.value_or(base);
    if (!place(file, base, image).empty())
        return failure(image_size - base, "a cartridge of " + decimal(file.size()) + " bytes at " +
                                              hex4(base) + " passes FFFF");
    contents.labels.push_back({base, "ROM_ID"});
    contents.blocks.push_back(
        {{BlockKind::text, base, static_cast<std::uint16_t>(base + 1)}, "MSX cartridge header"});
    for (const Field& field : fields) {
        const auto at = static_cast<std::uint16_t>(base + field.offset);
        const std::uint16_t pointer = word_at(file, field.offset);
        contents.labels.push_back({at, std::string(field.name)});
        if (pointer == 0) continue;
        // Being in 4000-BFFF is not enough: in an otherwise empty image, 8 KiB at 4000 ends at
        // 5FFF, so INIT 6000 fails here. The test reads present, so it must follow place.
        if (!image.present[pointer])
            return failure(field.offset, std::string(field.name.substr(4)) + " " + hex4(pointer) +
                                             " lies outside the cartridge");
        contents.labels.push_back({pointer, std::string(field.label)});
        if (field.entry) contents.entries.push_back(pointer);
    }
    // TEXT points at BASIC text: a word table's entries would be traced as code.
    const bool text = word_at(file, 8) != 0;
    // At base 4000 the words run 4002-4009, or 4002-4007 when TEXT is set, with 4008-4009 then
    // marked as bytes.
    contents.blocks.push_back({{BlockKind::words, static_cast<std::uint16_t>(base + 2),
                                static_cast<std::uint16_t>(base + (text ? 7 : 9))},
                               {}});
    if (text)
        contents.blocks.push_back({{BlockKind::bytes, static_cast<std::uint16_t>(base + 8),
                                    static_cast<std::uint16_t>(base + 9)},
                                   {}});
    // The file has at least 16 bytes and was placed without passing FFFF, so base + 15 cannot
    // wrap.
    contents.labels.push_back({static_cast<std::uint16_t>(base + 10), "ROM_RESERVED"});
    contents.blocks.push_back({{BlockKind::bytes, static_cast<std::uint16_t>(base + 10),
                                static_cast<std::uint16_t>(base + 15)},
                               {}});
    return {};
}

}  // namespace kiro::file_loaders
