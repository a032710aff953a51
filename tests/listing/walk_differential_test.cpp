// SPDX-License-Identifier: MIT
// Random Intel HEX files with random start addresses, listed by the listing and by a model
// built from each data byte's address and the listing's rules, not from the listing's own
// steps; the two listings must be the same to the byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "kiro/decoder.h"
#include "listing/list_in_process.h"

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

// The listing as its rules state it, from each data byte's address: it begins at the byte
// that stands at the start address, or with the first record that begins above the start
// (empty ones too); from there every data byte of every record, in file order, is fed to
// the instructions, and the byte at the start address always begins a new one (dropping one
// unfinished). An instruction's line carries its first byte's address; one left unfinished
// at the end is not listed. Records after the first of another type are not read.
std::string model_listing(const std::vector<Record>& records, std::int32_t start) {
    bool begun = false;
    std::vector<std::uint8_t> instruction;
    std::int32_t instruction_address = 0;
    std::string out;
    for (const Record& record : records) {
        if (record.type != 0) break;
        if (record.address > start) begun = true;
        for (int k = 0; k < record.count; ++k) {
            const std::int32_t address = record.address + k;  // never wrapped: past FFFF, no start
            if (address == start) {
                begun = true;
                instruction.clear();
            }
            if (!begun) continue;
            if (instruction.empty()) instruction_address = address;
            instruction.push_back(record.data[k]);
            int length = kiro::unprefixed_length(instruction[0]);
            if (length < 0) {
                length = instruction.size() < 2
                             ? 4
                             : kiro::prefixed_length(instruction[0], instruction[1]);
            }
            if (static_cast<int>(instruction.size()) < length) continue;
            std::uint8_t bytes[4] = {};
            std::copy(instruction.begin(), instruction.end(), bytes);
            out += listing_line(instruction_address, bytes, length);
            instruction.clear();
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
    for (int file_number = 0; file_number < 2000; ++file_number) {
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
        SCOPED_TRACE("file " + std::to_string(file_number) + ", start " + std::to_string(start));
        const Listed listed = list(file, static_cast<std::uint16_t>(start));
        ASSERT_EQ(listed.error, std::nullopt);
        ASSERT_EQ(listed.lines, model_listing(records, start)) << file;
    }
}

}  // namespace
}  // namespace kiro_test
