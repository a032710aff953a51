// SPDX-License-Identifier: MIT
// The record reader.
#include "listing/hex_record.h"

namespace kiro {

RecordRead read_record(TextFile& file, RecordLine& kept, HexRecord& record) {
    std::string_view line;
    const LineRead read = read_line(file, kept.kept, line);
    if (read == LineRead::none) return RecordRead::end_of_file;
    // A blank line is no record either; testing it first keeps line[0] in range.
    if (line.empty() || line[0] != ':') return RecordRead::not_a_record;
    // Otherwise the next call would take the long line's tail for a new line.
    if (read == LineRead::cut) skip_rest_of_line(file);
    record.count = field_at(line, 1);
    // High byte first: ":03012000" gives 256 * 1 + 32 = 288, hex 0120.
    record.address = 256 * field_at(line, 3) + field_at(line, 5);
    record.type = field_at(line, 7);
    record.line = line;
    return RecordRead::record;
}

}  // namespace kiro
