// SPDX-License-Identifier: MIT
// The Intel HEX walk: listing state, one walk over each record's bytes that carries an
// unfinished instruction into the next record, and the listing line.
#include "listing/hex_listing.h"

#include <bit>
#include <cstring>

#include "decoder/hex_text.h"
#include "decoder/lookup.h"
#include "platform/standard_output.h"

namespace kiro {
namespace {

enum class ListingState { idle, armed, listing };

// Every field that is read lies in the first 9 + 2 * 255 characters of a record line.
constexpr std::size_t kept_line_length = 9 + 2 * 255;

constexpr int format_error = 2;

// A field past the end of the line's text reads as 0.
int field_at(std::string_view line, std::size_t position) {
    return position < line.size()
               ? lookup::hex_pair_value({line.data() + position, line.size() - position})
               : 0;
}

// Columns of a listing line: " 00100 : 3E01     : LD    A,01 \n".
constexpr std::size_t address_column = 2;  // behind " 0": four digits, the low 16 bits
constexpr std::size_t bytes_column = 9;    // behind " : ": eight characters
constexpr std::size_t text_column = 19;    // behind " :"
constexpr std::size_t longest_listing_line = text_column + InstructionText::capacity + 2;

// The listing line of the `length` bytes at `bytes`, built in place in standard output's
// buffer. Four bytes are always readable at `bytes`; those past the length are not shown.
inline void print_listing_line(std::int32_t address, const std::uint8_t* bytes, int length) {
    char* line = output_space(longest_listing_line);
    std::memcpy(line, " 0", 2);
    std::memcpy(line + address_column,
                format_byte_hex(static_cast<std::uint8_t>(address >> 8)).data(), 2);
    std::memcpy(line + address_column + 2,
                format_byte_hex(static_cast<std::uint8_t>(address)).data(), 2);
    std::memcpy(line + bytes_column - 3, " : ", 3);
    std::uint8_t code[4];  // the bytes it has; those it does not are 0
    if constexpr (std::endian::native == std::endian::little) {  // one masked load
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        word &= lookup::instruction_byte_masks[length];
        std::memcpy(code, &word, 4);
    } else {
        for (int k = 0; k < 4; ++k) code[k] = k < length ? bytes[k] : 0;
    }
    for (int k = 0; k < 4; ++k) {
        std::memcpy(line + bytes_column + 2 * k, format_byte_hex(code[k]).data(), 2);
    }
    std::memcpy(line + bytes_column + 2 * length, "        ", 8);  // blanks over the rest
    std::memcpy(line + text_column - 2, " :", 2);
    const std::size_t text_length =
        lookup::write_instruction_text(line + text_column, code[0], code[1], code[2], code[3]);
    std::memcpy(line + text_column + text_length, " \n", 2);
    commit_output(text_column + text_length + 2);
}

// Data byte k stands at 9 + 2k. A line that holds all of them is read without a test per
// digit; a short one reads its missing digits as 0.
void read_data_bytes(std::string_view line, int count, std::uint8_t* data) {
    const auto first = static_cast<std::size_t>(9);
    if (first + 2 * static_cast<std::size_t>(count) <= line.size()) {
        const char* digits = line.data() + first;
        for (int k = 0; k < count; ++k, digits += 2) {
            data[k] = static_cast<std::uint8_t>(lookup::hex_pair_value({digits, 2}));
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        data[k] =
            static_cast<std::uint8_t>(field_at(line, first + 2 * static_cast<std::size_t>(k)));
    }
}

// The walk's bytes: the unfinished instruction carried over from earlier records (at most
// three bytes), then the record's data, then three zero bytes to read past the end.
struct WalkBytes {
    std::uint8_t bytes[3 + 255 + 3];
    std::size_t carried = 0;           // bytes of the unfinished instruction, at the front
    std::int32_t carried_address = 0;  // the address of its opcode
};

// Prints every instruction that lies whole in walk.bytes[from, limit); gives where the first
// one that does not begins. An instruction begins at `from`, and record byte k stands at
// carried + k with the address record_address + k.
std::size_t print_instructions(const WalkBytes& walk, std::size_t from, std::size_t limit,
                               std::int32_t record_address) {
    std::size_t at = from;
    while (at < limit) {
        const std::uint8_t* bytes = walk.bytes + at;
        int length = lookup::unprefixed_length(bytes[0]);
        if (length < 0) {
            if (at + 1 >= limit) break;  // the byte after the prefix is still to come
            length = lookup::prefixed_length(bytes[0], bytes[1]);
        }
        if (at + static_cast<std::size_t>(length) > limit) break;
        const std::int32_t address =
            at < walk.carried ? walk.carried_address
                              : record_address + static_cast<std::int32_t>(at - walk.carried);
        print_listing_line(address, bytes, length);
        at += static_cast<std::size_t>(length);
    }
    return at;
}

}  // namespace

int list_hex_records(TextFile& file, KeyReader& keys, std::uint16_t start_address) {
    const std::int32_t start = start_address;
    ListingState state = ListingState::idle;
    static WalkBytes walk;  // static: with the line kept below, more than a small stack holds
    walk.carried = 0;
    char kept[kept_line_length];
    for (;;) {
        std::string_view line;
        const LineRead read = read_line(file, kept, line);
        if (read == LineRead::none) return 0;
        if (line.empty() || line[0] != ':') return format_error;
        if (read == LineRead::cut) skip_rest_of_line(file);

        const int count = field_at(line, 1);
        const std::int32_t address = 256 * field_at(line, 3) + field_at(line, 5);
        const std::int32_t end = address + count - 1;
        if (end >= start && state != ListingState::listing) state = ListingState::armed;
        if (state == ListingState::armed && address >= start) state = ListingState::listing;
        if (field_at(line, 7) != 0) return 0;  // end-of-file and every other record type
        if (count == 0 || state == ListingState::idle) continue;

        read_data_bytes(line, count, walk.bytes + walk.carried);
        const std::size_t total = walk.carried + static_cast<std::size_t>(count);
        std::memset(walk.bytes + total, 0, 3);
        std::size_t at = 0;
        // The start address, where a record holds it, starts an instruction: one unfinished
        // there is dropped, and bytes before it are skipped unless the listing has begun.
        const std::int32_t start_index = start - address;
        if (start_index >= 0 && start_index < count) {
            const std::size_t start_at = walk.carried + static_cast<std::size_t>(start_index);
            if (state == ListingState::listing) print_instructions(walk, 0, start_at, address);
            state = ListingState::listing;
            at = start_at;
        }
        at = print_instructions(walk, at, total, address);
        // What is left is the start of an instruction that the next walked record completes.
        if (at < total && at >= walk.carried) {
            walk.carried_address = address + static_cast<std::int32_t>(at - walk.carried);
        }
        walk.carried = total - at;
        std::memmove(walk.bytes, walk.bytes + at, walk.carried);
        if (read_key(keys) == escape_key) return 0;
    }
}

}  // namespace kiro
