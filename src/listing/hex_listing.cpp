// SPDX-License-Identifier: MIT
// The Intel HEX walk: listing state, the instruction in progress across records, and the
// listing line.
#include "listing/hex_listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "decoder/fast.h"
#include "decoder/hex_text.h"
#include "platform/standard_output.h"

namespace kiro {
namespace {

enum class ListingState { idle, armed, listing };

// Every field that is read lies in the first 9 + 2 * 255 characters of a record line.
constexpr std::size_t kept_line_length = 9 + 2 * 255;

constexpr int unfinished_analysis_error = 3;
constexpr int format_error = 2;

// The instruction in progress; it survives from one record to the next.
struct PendingInstruction {
    std::array<std::uint8_t, 4> bytes{};
    int length = 0;
    std::int32_t address = 0;
    // What the next data byte is: 0 an opcode, -1 the byte after a prefix, 3 the
    // second-to-last byte, 2 the last.
    std::int8_t pending = 0;
};

// A field past the end of the line's text reads as 0.
int field_at(std::string_view line, std::size_t position) {
    return position < line.size()
               ? fast::hex_pair_value({line.data() + position, line.size() - position})
               : 0;
}

constexpr std::size_t longest_listing_line = 19 + InstructionText::capacity + 2;  // with " \n"

// " 00100 : 3E01     : LD    A,01 \n": the address in five digits, the bytes in a field
// of eight characters, the text. Built in place with copies of fixed size.
void print_listing_line(const PendingInstruction& instruction) {
    char* line = output_space(longest_listing_line);
    const auto address = static_cast<std::uint16_t>(instruction.address);
    std::memcpy(line, " 0", 2);
    std::memcpy(line + 2, format_byte_hex(static_cast<std::uint8_t>(address >> 8)).data(), 2);
    std::memcpy(line + 4, format_byte_hex(static_cast<std::uint8_t>(address & 0xFF)).data(), 2);
    constexpr std::string_view separators = " :          :";  // around the bytes field
    // All four bytes, then blanks over those the instruction lacks (they are 0 here).
    for (int k = 0; k < 4; ++k) {
        std::memcpy(line + 9 + 2 * k, format_byte_hex(instruction.bytes[k]).data(), 2);
    }
    std::memcpy(line + 9 + 2 * instruction.length, "        ", 8);
    std::memcpy(line + 6, separators.data(), 3);
    std::memcpy(line + 17, separators.data() + 11, 2);
    const auto [op, b1, b2, b3] = instruction.bytes;
    constexpr std::size_t text_column = 19;
    const std::size_t length = fast::write_instruction_text(line + text_column, op, b1, b2, b3);
    std::memcpy(line + text_column + length, " \n", 2);
    commit_output(text_column + length + 2);
}

// Data byte k stands at 9 + 2k. A line that holds all of them is read without a test per
// digit; a short one reads its missing digits as 0.
void read_data_bytes(std::string_view line, int count, std::uint8_t* data) {
    const auto first = static_cast<std::size_t>(9);
    if (first + 2 * static_cast<std::size_t>(count) <= line.size()) {
        const char* digits = line.data() + first;
        for (int k = 0; k < count; ++k, digits += 2) {
            data[k] = static_cast<std::uint8_t>(fast::hex_pair_value({digits, 2}));
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        data[k] =
            static_cast<std::uint8_t>(field_at(line, first + 2 * static_cast<std::size_t>(k)));
    }
}

void print_and_finish(PendingInstruction& instruction) {
    print_listing_line(instruction);
    instruction.pending = 0;
}

// Takes one data byte; false when the pending count holds a value no rule provides for.
bool take_byte(PendingInstruction& instruction, ListingState state, std::int32_t address,
               std::uint8_t value) {
    switch (instruction.pending) {
        case -1:
            instruction.bytes[1] = value;
            instruction.length = fast::prefixed_length(instruction.bytes[0], value);
            instruction.pending = static_cast<std::int8_t>(instruction.length - 1);
            if (instruction.length == 2) print_and_finish(instruction);
            return true;
        case 0:
            if (state != ListingState::listing) return true;
            instruction.bytes = {value, 0, 0, 0};  // bytes it does not have stay 0
            instruction.address = address;
            instruction.length = fast::unprefixed_length(value);
            instruction.pending = static_cast<std::int8_t>(instruction.length);
            if (instruction.length == 1) print_and_finish(instruction);
            return true;
        case 3:
            instruction.bytes[instruction.length - 2] = value;
            instruction.pending = 2;
            return true;
        case 2:
            instruction.bytes[instruction.length - 1] = value;
            print_and_finish(instruction);
            return true;
        default: return false;
    }
}

// The instruction's bytes, those it lacks 0: on a little-endian host one load of four,
// masked.
std::array<std::uint8_t, 4> bytes_at(const std::uint8_t* data, int length) {
    std::array<std::uint8_t, 4> bytes{};
    if constexpr (std::endian::native == std::endian::little) {
        static constexpr std::uint32_t kept[5] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
        std::uint32_t word;
        std::memcpy(&word, data, 4);
        word &= kept[length];
        std::memcpy(bytes.data(), &word, 4);
    } else {
        std::copy_n(data, length, bytes.begin());
    }
    return bytes;
}

// The length of the instruction whose opcode is data byte k, when all its bytes are in
// this record; 0 when it runs on into the next one.
int whole_length_at(const std::uint8_t* data, int k, int count) {
    int length = fast::unprefixed_length(data[k]);
    if (length < 0) {
        if (k + 1 >= count) return 0;
        length = fast::prefixed_length(data[k], data[k + 1]);
    }
    return k + length <= count ? length : 0;
}

}  // namespace

int list_hex_records(TextFile& file, KeyReader& keys, std::uint16_t start_address) {
    const std::int32_t start = start_address;
    ListingState state = ListingState::idle;
    PendingInstruction instruction;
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

        std::uint8_t data[255 + 3];
        read_data_bytes(line, count, data);
        data[count] = data[count + 1] = data[count + 2] = 0;  // read, masked off, by bytes_at
        const std::int32_t start_index = start - address;  // the start address, within the record
        for (int k = 0; k < count;) {
            // An instruction that lies whole in the record is printed at once, unless the start
            // address falls past its opcode and drops it there.
            if (state == ListingState::listing && instruction.pending == 0) {
                const int length = whole_length_at(data, k, count);
                if (length > 0 && !(start_index > k && start_index < k + length)) {
                    instruction.address = address + k;
                    instruction.length = length;
                    instruction.bytes = bytes_at(data + k, length);
                    print_listing_line(instruction);
                    k += length;
                    continue;
                }
            }
            // Otherwise byte by byte, the instruction in progress carried across records.
            if (k == start_index) {
                instruction.pending = 0;  // an unfinished instruction is dropped
                state = ListingState::listing;
            }
            if (!take_byte(instruction, state, address + k, data[k])) {
                return unfinished_analysis_error;
            }
            ++k;
        }
        if (read_key(keys) == escape_key) return 0;
    }
}

}  // namespace kiro
