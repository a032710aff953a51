// SPDX-License-Identifier: MIT
// Intel HEX records read from a text file: the fields as the listing reads them, each pair of
// hex digits with hex_pair_value, a field past the end of the line's text as 0.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decoder/lookup.h"
#include "platform/text_file.h"

namespace kiro::listing {

struct HexRecord {
    int count = 0;             // data bytes, 0 to 255
    std::int32_t address = 0;  // 0 to FFFF
    int type = 0;              // 0 for data
    std::string_view line;     // the record's text, valid until the next read
};

// Every field that is read lies in the first 9 + 2 * 255 characters of a record line.
struct RecordLine {
    char kept[9 + 2 * 255];
};

enum class RecordRead { end_of_file, record, not_a_record };

// A field past the end of the line's text reads as 0.
inline int field_at(std::string_view line, std::size_t position) {
    return position < line.size()
               ? lookup::hex_pair_value({line.data() + position, line.size() - position})
               : 0;
}

// The record's data bytes into data[0, record.count); digits missing from a short line
// count as 0. Data byte k stands at 9 + 2k; a line that holds all of them is read without a
// test per digit. The exact path: plain_record.h reads nearly every record faster.
inline void read_data_bytes(const HexRecord& record, std::uint8_t* data) {
    constexpr std::size_t first = 9;
    const std::string_view line = record.line;
    const int count = record.count;  // a local: the bytes written could alias the record
    if (first + 2 * static_cast<std::size_t>(count) <= line.size()) {
        const char* digits = line.data() + first;
        for (int k = 0; k < count; ++k, digits += 2) {
            if constexpr (std::endian::native == std::endian::little) {  // one load a pair
                std::uint16_t pair;
                std::memcpy(&pair, digits, 2);
                data[k] = kiro::detail::pair_values[pair];
            } else {
                data[k] = static_cast<std::uint8_t>(lookup::hex_pair_value({digits, 2}));
            }
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        data[k] =
            static_cast<std::uint8_t>(field_at(line, first + 2 * static_cast<std::size_t>(k)));
    }
}

// The record's data bytes, as read_data_bytes reads them, and their digits in capitals.
inline void read_data(const HexRecord& record, std::uint8_t* data, char* capitals) {
    read_data_bytes(record, data);
    for (int k = 0; k < record.count; ++k) {
        std::memcpy(capitals + 2 * k, kiro::detail::format_byte_hex(data[k]).data(), 2);
    }
}

// Reads the next line as a record; the rest of a line longer than RecordLine is passed over.
// The line goes straight into the record: a copy of it as a whole, read back at once, would
// stall the processor at every record.
inline RecordRead read_record(platform::TextFile& file, RecordLine& kept, HexRecord& record) {
    const platform::LineRead read = platform::read_line(file, kept.kept, record.line);
    const std::string_view line = record.line;
    if (read == platform::LineRead::none) return RecordRead::end_of_file;
    if (line.empty() || line[0] != ':') return RecordRead::not_a_record;
    if (read == platform::LineRead::cut) platform::skip_rest_of_line(file);
    record.count = field_at(line, 1);
    record.address = 256 * field_at(line, 3) + field_at(line, 5);
    record.type = field_at(line, 7);
    return RecordRead::record;
}

}  // namespace kiro::listing
