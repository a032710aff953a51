// SPDX-License-Identifier: MIT
// A .tap tape: blocks of a 2-byte length, a flag byte (00 header, FF data), the bytes and
// an XOR checksum. A 17-byte header (type, 10-character name, length, two parameters) goes
// before its data; a code block's first parameter is its address.
#include <array>
#include <map>
#include <set>

#include "image/file_loaders.h"

namespace kiro::file_loaders {
namespace {

constexpr std::size_t header_block = 19;  // flag, 17 bytes, checksum
constexpr std::uint16_t screen_start = 0x4000;
constexpr std::uint16_t screen_size = 6912;
constexpr std::array<std::string_view, 4> type_names = {"program", "number array",
                                                        "character array", "code"};

struct Header {
    std::size_t offset = 0;  // of the block
    std::uint8_t type = 0;
    std::string name;  // as the tape spells it, trailing blanks dropped
    std::uint16_t length = 0;
    std::uint16_t start = 0;  // code: its address; a program: its autostart line
};

// The name in quotes, each character that is not printable ASCII (or is a quote) as '.'.
std::string quoted(std::string_view text) {
    std::string shown = "'";
    for (const char c : text) shown += c >= 0x20 && c < 0x7F && c != '\'' ? c : '.';
    return shown += '\'';
}

// The labels given so far: one an address, each name once.
struct Names {
    std::set<std::string> taken;
    std::map<std::string, unsigned> next_suffix;
    std::vector<bool> labelled = std::vector<bool>(image_size);
};

// A label from the tape's name: letters, digits and '_', made unique among the labels.
void add_label(std::string_view name, std::uint16_t address, Names& names, FileContents& contents) {
    if (names.labelled[address]) return;
    std::string label;
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') label = "_";
    for (const char c : name) {
        const bool word =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        label += word ? c : '_';
    }
    while (!label.empty() && label.back() == '_') label.pop_back();
    if (label.empty() || label == "_") return;
    std::string unique = label;
    for (unsigned& k = names.next_suffix.try_emplace(label, 2).first->second;
         names.taken.count(unique) != 0; ++k)
        unique = label + "_" + decimal(k);
    names.taken.insert(unique);
    names.labelled[address] = true;
    contents.labels.push_back({address, std::move(unique)});
}

std::string byte_count(std::size_t count) {
    return decimal(count) + (count == 1 ? " byte" : " bytes");
}

std::string range_text(std::uint16_t first, std::size_t length) {
    return hex4(first) + "-" + hex4(static_cast<unsigned>(first + length - 1));
}

FileLoad use_data(const Header& header, Bytes data, Image& image, Names& names,
                  FileContents& contents) {
    const std::string name = quoted(header.name);
    if (header.type != 3) {
        std::string note =
            std::string(type_names[header.type]) + " " + name + ", " + byte_count(data.size());
        if (header.type == 0 && header.start < 0x8000)
            note += ", autostart line " + decimal(header.start);
        contents.notes.push_back(note + ": not disassembled");
        return {};
    }
    if (data.empty()) return {};
    const std::string_view reason = place(data, header.start, image);
    if (!reason.empty())
        return failure(header.offset,
                       "code " + name + " at " + hex4(header.start) + " " + std::string(reason));
    contents.notes.push_back("code " + name + " at " + range_text(header.start, data.size()));
    add_label(header.name, header.start, names, contents);
    // A loading screen: pixels and attributes, never code.
    if (header.start == screen_start && data.size() == screen_size)
        contents.blocks.push_back(
            {{BlockKind::bytes, screen_start, screen_start + screen_size - 1}, "screen"});
    return {};
}

}  // namespace

FileLoad load_tap(Bytes file, Image& image, FileContents& contents) {
    std::optional<Header> header;
    Names names;
    for (std::size_t at = 0; at < file.size();) {
        if (file.size() - at < 2) return failure(at, "cut short: a block's length");
        const std::size_t length = word_at(file, at);
        if (length < 2) return failure(at, "a block too short for its flag and checksum");
        if (file.size() - at - 2 < length)
            return failure(file.size(), "cut short: the block at " + decimal(at) + " has " +
                                            decimal(length) + " bytes");
        const Bytes block = file.subspan(at + 2, length);
        std::uint8_t sum = 0;
        for (const std::uint8_t byte : block) sum ^= byte;
        if (sum != 0) return failure(at, "checksum does not match");
        const std::uint8_t flag = block[0];
        const Bytes data = block.subspan(1, length - 2);
        if (header) {
            if (flag == 0)
                return failure(at, "a header where the data of the header at " +
                                       decimal(header->offset) + " should be");
            if (data.size() != header->length)
                return failure(at, "a data block of " + decimal(data.size()) +
                                       " bytes where its header says " + decimal(header->length));
            if (FileLoad used = use_data(*header, data, image, names, contents); !used.ok())
                return used;
            header.reset();
        } else if (flag == 0 && length == header_block) {
            if (block[1] > 3)
                return failure(at + 3, "a header of unknown type " + decimal(block[1]));
            std::string_view name(reinterpret_cast<const char*>(block.data() + 2), 10);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            header =
                Header{at, block[1], std::string(name), word_at(block, 12), word_at(block, 14)};
        } else {
            contents.notes.push_back("headerless block at " + decimal(at) + ", flag " + hex2(flag) +
                                     ", " + byte_count(data.size()) + ": not disassembled");
        }
        at += 2 + length;
    }
    if (header)
        return failure(file.size(), "cut short: the header at " + decimal(header->offset) +
                                        " has no data block");
    return {};
}

}  // namespace kiro::file_loaders
