// SPDX-License-Identifier: MIT
// The listing: records read, walked and listed, a key awaited after each walked record.
#include "listing/hex_listing.h"

#include "listing/hex_record.h"
#include "listing/plain_record.h"
#include "listing/walk.h"
#include "platform/key_input.h"

namespace kiro::listing {

ListingEnd list_hex_records(platform::TextFile& file, std::uint16_t start_address,
                            ListingSink& sink, KeyWait wait) {
    Walk walk;
    begin_walk(walk, start_address);
    RecordLine line;
    HexRecord record;
    for (;;) {
        if (!read_plain_record(file, record, record_data(walk), record_digits(walk))) {
            const RecordRead read = read_record(file, line, record);
            if (read == RecordRead::end_of_file) return ListingEnd::finished;
            if (read == RecordRead::not_a_record) return ListingEnd::not_a_record;
            read_data(record, record_data(walk), record_digits(walk));
        }
        if (record.type != 0)
            return ListingEnd::finished;  // end-of-file and every other record type
        if (walk_record(walk, record, sink) &&
            wait.next_key(wait.context) == platform::escape_key) {
            return ListingEnd::finished;
        }
    }
}

}  // namespace kiro::listing
