// SPDX-License-Identifier: MIT
// Loading an image: Intel HEX records one line at a time, or a binary at an origin.
#include <array>

#include "decoder/hex_text.h"
#include "image/file_loaders.h"
#include "kiro/image.h"

namespace kiro {
namespace {

constexpr std::size_t longest_record = 255;

bool blank(std::string_view line) {
    for (const char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// The text a HEX file's records are read from: a UTF-8 byte-order mark before it is passed
// over, and the first Ctrl-Z ends it, as DOS tools end their files.
std::string_view record_text(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text.substr(0, text.find('\x1A'));
}

// The next line of text, taken off it; a line ends in LF, CR LF or a CR alone.
std::string_view next_line(std::string_view& text) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    std::size_t rest = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text[end] == '\r' && rest < text.size() &&
        text[rest] == '\n')
        ++rest;
    text.remove_prefix(rest);
    return line;
}

struct Record {
    std::uint8_t count = 0;
    std::uint16_t offset = 0;
    std::uint8_t type = 0;
    std::array<std::uint8_t, longest_record> data{};
};

// The record of a trimmed line, or the reason it is none.
std::string_view parse_record(std::string_view line, Record& record) {
    if (line.empty() || line.front() != ':') return "not an Intel HEX record";
    line.remove_prefix(1);
    if (line.size() % 2 != 0) return "odd number of hex digits";
    std::array<std::uint8_t, longest_record + 5> bytes{};
    const std::size_t size = line.size() / 2;
    if (size < 5) return "record too short";
    if (size > bytes.size()) return "record too long";
    unsigned sum = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const int high = detail::hex_digit(line[2 * k]);
        const int low = detail::hex_digit(line[2 * k + 1]);
        if (high < 0 || low < 0) return "not a hex digit";
        bytes[k] = static_cast<std::uint8_t>(high * 16 + low);
        sum += bytes[k];
    }
    record.count = bytes[0];
    if (size != record.count + 5u) return "record length differs from its count";
    if ((sum & 0xFF) != 0) return "checksum does not match";
    record.offset = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    record.type = bytes[3];
    for (std::size_t k = 0; k < record.count; ++k) record.data[k] = bytes[4 + k];
    return {};
}

std::uint32_t big_endian(const Record& record) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < record.count; ++k) value = value << 8 | record.data[k];
    return value;
}

// Reads the records of text, handing each data record's bytes and their 32-bit address to
// place, which gives the reason where they cannot be placed.
template <typename Place>
LoadResult read_records(std::string_view text, std::size_t longest_text, Place place) {
    LoadResult result;
    if (text.size() > longest_text) {
        result.error = "longer than 2 MiB";
        return result;
    }
    std::uint32_t base = 0;  // from the extended address records
    Record record;
    text = record_text(text);
    for (std::uint32_t line_number = 1; !text.empty(); ++line_number) {
        const std::string_view line = next_line(text);
        if (blank(line)) continue;
        const auto fail = [&](std::string_view reason) {
            result.error = reason;
            result.line = line_number;
            return result;
        };
        if (const std::string_view reason = parse_record(trimmed(line), record); !reason.empty())
            return fail(reason);
        switch (record.type) {
            case 0x00:
                // In 64 bits: base FFFF0000 and offset FFFF would wrap 32.
                if (const std::string_view reason =
                        place(std::uint64_t{base} + record.offset,
                              std::span(record.data.data(), record.count));
                    !reason.empty())
                    return fail(reason);
                break;
            case 0x01: return result;
            case 0x02:
            case 0x04:
                if (record.count != 2) return fail("extended address record without two bytes");
                // Kept, and refused only when a data record would land past the end.
                base = big_endian(record) << (record.type == 0x02 ? 4 : 16);
                break;
            case 0x03:
            case 0x05: {
                if (record.count != 4) return fail("start address record without four bytes");
                const std::uint32_t value = big_endian(record);
                const std::uint32_t start =
                    record.type == 0x03 ? (value >> 16) * 16 + (value & 0xFFFF) : value;
                if (start >= image_size) return fail("start address past FFFF");
                if (result.start && *result.start != start)
                    return fail("a second start address, other than the first");
                result.start = static_cast<std::uint16_t>(start);
                break;
            }
            default: return fail("unknown record type");
        }
    }
    return result;
}

// Places bytes at first in bytes and present, each limit long.
std::string_view place_record(std::uint64_t first, std::span<const std::uint8_t> data,
                              std::uint8_t* bytes, std::uint8_t* present, std::size_t limit,
                              std::string_view past) {
    if (first + data.size() > limit) return past;
    for (std::size_t k = 0; k < data.size(); ++k)
        if (present[first + k] && bytes[first + k] != data[k])
            return "overlaps an earlier record with other bytes";
    for (std::size_t k = 0; k < data.size(); ++k) {
        bytes[first + k] = data[k];
        present[first + k] = 1;
    }
    return {};
}

}  // namespace

bool looks_like_intel_hex(std::string_view text) {
    bool any = false;
    Record record;
    for (text = record_text(text); !text.empty();) {
        const std::string_view line = trimmed(next_line(text));
        if (line.empty()) continue;
        if (line.front() != ':') return false;
        any = true;
        // The reader ends at the end-of-file record: what follows it is never looked at.
        if (parse_record(line, record).empty() && record.type == 0x01) break;
    }
    return any;
}

LoadResult load_intel_hex(std::string_view text, Image& image) {
    return read_records(text, longest_intel_hex,
                        [&](std::uint64_t first, std::span<const std::uint8_t> data) {
                            return place_record(first, data, image.bytes, image.present, image_size,
                                                "address past FFFF");
                        });
}

namespace file_loaders {

LoadResult load_long_intel_hex(std::string_view text, std::vector<std::uint8_t>& bytes,
                               std::vector<std::uint8_t>& present, std::size_t limit) {
    return read_records(
        text, text.size(), [&](std::uint64_t first, std::span<const std::uint8_t> data) {
            if (first + data.size() <= limit && first + data.size() > bytes.size()) {
                bytes.resize(static_cast<std::size_t>(first + data.size()));
                present.resize(bytes.size());
            }
            return place_record(first, data, bytes.data(), present.data(), limit,
                                "address past the longest image");
        });
}

}  // namespace file_loaders

LoadResult load_binary(std::span<const std::uint8_t> bytes, std::uint16_t origin, Image& image) {
    LoadResult result;
    if (bytes.size() > image_size - origin) {
        result.error = "image past FFFF";
        return result;
    }
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        image.bytes[origin + k] = bytes[k];
        image.present[origin + k] = 1;
    }
    return result;
}

}  // namespace kiro
