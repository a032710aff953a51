// SPDX-License-Identifier: MIT
// The record line that nearly every file is made of, read without a search or a test per
// character: ':' and hex digits only, its line end where its count puts it, all of it in
// the file's block with nothing to drop. Any other line is left to read_record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listing/digit_pairs.h"
#include "listing/hex_record.h"
#include "platform/text_file.h"

namespace kiro::listing {

// Reads such a record, its data to data[0, count) and their digits in capitals to
// capitals[0, 2 * count), both with room for digit_step more; false, with the file as it
// was, for any other line. The fields are those read_record would give.
inline bool read_plain_record(platform::TextFile& file, HexRecord& record, std::uint8_t* data,
                              char* capitals) {
    constexpr std::size_t header_end = 9;  // ':' and the count, address and type fields
    const platform::CharactersAhead ahead = platform::look_ahead(file);
    if (ahead.plain < header_end || ahead.chars[0] != ':') return false;
    std::uint8_t header[4];
    if (!detail::convert_eight(ahead.chars + 1, header)) return false;
    const std::size_t data_end = header_end + 2 * std::size_t{header[0]};
    const std::size_t line_end = data_end + 2;  // behind the checksum's two characters
    if (line_end >= ahead.size || ahead.chars[data_end] == '\n' ||
        ahead.chars[data_end + 1] == '\n') {
        return false;
    }
    std::size_t passed = line_end + 1;
    if (ahead.chars[line_end] != '\n') {  // a carriage return before it is dropped
        if (ahead.chars[line_end] != '\r' || line_end + 1 >= ahead.size ||
            ahead.chars[line_end + 1] != '\n') {
            return false;
        }
        ++passed;
    }
    if (line_end > ahead.plain) return false;
    if (!convert_digit_pairs(ahead.chars + header_end, header[0], data, capitals)) return false;
    record.count = header[0];
    record.address = 256 * header[1] + header[2];
    record.type = header[3];
    record.line = {ahead.chars, line_end};
    platform::pass_over(file, passed);
    return true;
}

}  // namespace kiro::listing
