// SPDX-License-Identifier: MIT
// Random Intel HEX files with random start addresses, listed by the program and by a model
// of the walk written byte by byte, as the listing's rules state it (a pending count that
// says what the next data byte is); the two listings must be the same to the byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "kiro/decoder.h"
#include "support/run_program.h"

namespace kiro_test {
namespace {

struct Record {
    int count;
    int address;
    int type;
    std::vector<std::uint8_t> data;
};

std::string hex2(int value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
    return digits;
}

std::string listing_line(std::int32_t address, const std::uint8_t (&bytes)[4], int length) {
    std::string line = " 0";
    line += hex2(address >> 8);
    line += hex2(address);
    line += " : ";
    for (int k = 0; k < 4; ++k) line += k < length ? hex2(bytes[k]) : "  ";
    const kiro::InstructionText text = kiro::decode_instruction(
        bytes[0], length > 1 ? bytes[1] : 0, length > 2 ? bytes[2] : 0, length > 3 ? bytes[3] : 0);
    line += " :";
    line += text.view();
    line += " \n";
    return line;
}

// The walk, one data byte at a time.
std::string model_listing(const std::vector<Record>& records, std::int32_t start) {
    enum { idle, armed, listing } state = idle;
    int pending = 0, length = 0;
    std::int32_t instruction_address = 0;
    std::uint8_t bytes[4] = {};
    std::string out = "\n";
    for (const Record& record : records) {
        const std::int32_t end = record.address + record.count - 1;
        if (end >= start && state != listing) state = armed;
        if (state == armed && record.address >= start) state = listing;
        if (record.type != 0) break;
        if (record.count == 0 || state == idle) continue;
        for (int k = 0; k < record.count; ++k) {
            const std::int32_t address = record.address + k;
            const std::uint8_t value = record.data[k];
            if (address == start) {
                pending = 0;
                state = listing;
            }
            if (pending == -1) {
                bytes[1] = value;
                length = kiro::prefixed_length(bytes[0], value);
                pending = length - 1;
                if (length == 2) {
                    out += listing_line(instruction_address, bytes, 2);
                    pending = 0;
                }
            } else if (pending == 0) {
                if (state != listing) continue;
                bytes[0] = value;
                instruction_address = address;
                length = kiro::unprefixed_length(value);
                pending = length;
                if (length == 1) {
                    out += listing_line(instruction_address, bytes, 1);
                    pending = 0;
                }
            } else if (pending == 3) {
                bytes[length - 2] = value;
                pending = 2;
            } else {
                bytes[length - 1] = value;
                out += listing_line(instruction_address, bytes, length);
                pending = 0;
            }
        }
    }
    return out;
}

TEST(WalkDifferential, RandomFilesListAsTheByteByByteWalkDoes) {
    std::mt19937 random(12201980);  // seeded: the same files every run
    // Prefixes and long instructions often, so that instructions run across records.
    const std::uint8_t favourites[] = {0xCB, 0xDD, 0xED, 0xFD, 0x21, 0x36, 0xC3, 0x10, 0x00};
    const auto byte = [&] {
        return random() % 3 == 0 ? favourites[random() % std::size(favourites)]
                                 : static_cast<std::uint8_t>(random());
    };
    for (int file_number = 0; file_number < 300; ++file_number) {
        std::vector<Record> records;
        const int base = static_cast<int>(random() % 0x10000);
        const int start_kind = static_cast<int>(random() % 3);
        const int start = start_kind == 0   ? 0
                          : start_kind == 1 ? (base + static_cast<int>(random() % 300)) & 0xFFFF
                                            : static_cast<int>(random() % 0x10000);
        int address = base;
        const int record_count = 1 + static_cast<int>(random() % 12);
        for (int r = 0; r < record_count; ++r) {
            const int size_kind = static_cast<int>(random() % 4);
            const int count = size_kind == 0   ? static_cast<int>(random() % 4)
                              : size_kind == 1 ? 255
                                               : static_cast<int>(random() % 40);
            // Out of order now and then, often over the start address again.
            if (random() % 5 == 0) {
                address = random() % 2 == 0 ? (start - static_cast<int>(random() % 8)) & 0xFFFF
                                            : static_cast<int>(random() % 0x10000);
            }
            Record record{count, address, random() % 20 == 0 ? 1 : 0, {}};
            for (int k = 0; k < count; ++k) record.data.push_back(byte());
            records.push_back(record);
            address = (address + count) & 0xFFFF;
        }
        std::string file;
        for (const Record& record : records) {
            file += ':';
            file += hex2(record.count);
            file += hex2(record.address >> 8);
            file += hex2(record.address);
            file += hex2(record.type);
            for (const std::uint8_t value : record.data) file += hex2(value);
            file += "FF\n";
        }
        std::string start_argument = "$";
        start_argument += hex2(start >> 8);
        start_argument += hex2(start);
        const RunResult result = run_kiro({temporary_file("random.hex", file), start_argument}, "");
        SCOPED_TRACE("file " + std::to_string(file_number) + ", start " + start_argument);
        ASSERT_EQ(result.status, 0);
        ASSERT_EQ(result.out, model_listing(records, start)) << file;
    }
}

}  // namespace
}  // namespace kiro_test
