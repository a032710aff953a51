// SPDX-License-Identifier: MIT
// Random Intel HEX files with random start addresses, listed by the listing and by a model
// built from each data byte's address and the listing's rules, not from the listing's own
// steps; the two listings must be the same to the byte. Then the same with the text made
// awkward (lower case, bad digits, carriage returns, Ctrl-Z, short and long lines), read by
// a model of the text-mode reader character by character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "decoder/lookup.h"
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
            int length = kiro::lookup::unprefixed_length(instruction[0]);
            if (length < 0) {
                length = instruction.size() < 2
                             ? 4
                             : kiro::lookup::prefixed_length(instruction[0], instruction[1]);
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

// Random records: often prefixes and long instructions, so that instructions run across
// records; records out of order now and then, often over the start address again.
std::vector<Record> random_records(std::mt19937& random, int start, int base, int record_count) {
    const std::uint8_t favourites[] = {0xCB, 0xDD, 0xED, 0xFD, 0x21, 0x36, 0xC3, 0x10, 0x00};
    const auto byte = [&] {
        return random() % 3 == 0 ? favourites[random() % std::size(favourites)]
                                 : static_cast<std::uint8_t>(random());
    };
    std::vector<Record> records;
    int address = base;
    for (int r = 0; r < record_count; ++r) {
        const int size_kind = static_cast<int>(random() % 4);
        const int count = size_kind == 0   ? static_cast<int>(random() % 4)
                          : size_kind == 1 ? 255
                                           : static_cast<int>(random() % 40);
        if (random() % 5 == 0) {
            address = random() % 2 == 0 ? (start - static_cast<int>(random() % 8)) & 0xFFFF
                                        : static_cast<int>(random() % 0x10000);
        }
        Record record{count, address, random() % 20 == 0 ? 1 : 0, {}};
        for (int k = 0; k < count; ++k) record.data.push_back(byte());
        records.push_back(record);
        address = (address + count) & 0xFFFF;
    }
    return records;
}

int random_start(std::mt19937& random, int base) {
    const int start_kind = static_cast<int>(random() % 3);
    return start_kind == 0   ? 0
           : start_kind == 1 ? (base + static_cast<int>(random() % 300)) & 0xFFFF
                             : static_cast<int>(random() % 0x10000);
}

std::string record_text(const Record& record) {
    std::string text(1, ':');
    for (const int field : {record.count, record.address >> 8, record.address, record.type}) {
        text += hex2(field);
    }
    for (const std::uint8_t value : record.data) text += hex2(value);
    text += "FF";
    return text;
}

TEST(WalkDifferential, RandomFilesListAsTheByteByByteWalkDoes) {
    std::mt19937 random(12201980);  // seeded: the same files every run
    for (int file_number = 0; file_number < 2000; ++file_number) {
        const int base = static_cast<int>(random() % 0x10000);
        const int start = random_start(random, base);
        const std::vector<Record> records =
            random_records(random, start, base, 1 + static_cast<int>(random() % 12));
        std::string file;
        for (const Record& record : records) file += record_text(record) + "\n";
        SCOPED_TRACE("file " + std::to_string(file_number) + ", start " + std::to_string(start));
        const Listed listed = list(file, static_cast<std::uint16_t>(start));
        ASSERT_EQ(listed.end, kiro::listing::ListingEnd::finished);
        ASSERT_EQ(listed.lines, model_listing(records, start)) << file;
    }
}

// The text-mode reader, a character at a time: every carriage return dropped, the first
// Ctrl-Z ends the file, and a last line without its line end still counts.
std::vector<std::string> text_lines(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (const char c : content) {
        if (c == 0x1A) break;
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            pending = false;
            continue;
        }
        line += c;
        pending = true;
    }
    if (pending) lines.push_back(line);
    return lines;
}

// A field is the value of two characters as hex digits, any other character counting as 0;
// one character alone is the high digit; none at all is 0.
int model_field(const std::string& line, std::size_t at) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return 0;
    };
    if (at >= line.size()) return 0;
    return 16 * digit(line[at]) + (at + 1 < line.size() ? digit(line[at + 1]) : 0);
}

// The records as the listing reads them from the text: the lines up to the first that is
// not a record, which is a format error.
std::vector<Record> model_records(const std::string& content, bool& format_error) {
    std::vector<Record> records;
    format_error = false;
    for (const std::string& line : text_lines(content)) {
        if (line.empty() || line[0] != ':') {
            format_error = true;
            break;
        }
        Record record{model_field(line, 1),
                      256 * model_field(line, 3) + model_field(line, 5),
                      model_field(line, 7),
                      {}};
        for (int k = 0; k < record.count; ++k) {
            record.data.push_back(static_cast<std::uint8_t>(model_field(line, 9 + 2 * k)));
        }
        records.push_back(record);
        if (record.type != 0) break;
    }
    return records;
}

// One of the ways a record's text is awkward, chosen at random; most stay plain.
std::string awkward_text(std::mt19937& random, std::string text) {
    const auto at = [&] { return static_cast<std::size_t>(random() % (text.size() + 1)); };
    switch (random() % 12) {
        case 0:
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            break;
        case 1: text[1 + random() % (text.size() - 1)] = "GgZz \x80\x7F:"[random() % 8]; break;
        case 2: text.insert(at(), 1, '\r'); break;
        case 3: text.resize(at()); break;                         // short, maybe empty
        case 4: text += std::string(random() % 600, '7'); break;  // long, maybe past the kept
        case 5: text.resize(text.size() - 2); break;              // no checksum
        case 6: text[random() % text.size()] = 0x1A; break;       // the file ends there
        default: break;
    }
    text += random() % 4 == 0 ? "\r\n" : "\n";
    return text;
}

TEST(WalkDifferential, AwkwardTextListsAsTheCharacterByCharacterReaderReadsIt) {
    std::mt19937 random(20261220);  // seeded: the same files every run
    for (int file_number = 0; file_number < 3000; ++file_number) {
        const int base = static_cast<int>(random() % 0x10000);
        const int start = random_start(random, base);
        // Now and then long enough that lines run across the reader's 64 KiB blocks.
        const int record_count = file_number % 100 == 0 ? 400 : 1 + static_cast<int>(random() % 12);
        std::string file;
        for (const Record& record : random_records(random, start, base, record_count)) {
            file += awkward_text(random, record_text(record));
        }
        if (random() % 8 == 0) file.pop_back();  // the last line without its line end
        SCOPED_TRACE("file " + std::to_string(file_number) + ", start " + std::to_string(start));
        bool format_error = false;
        const std::vector<Record> records = model_records(file, format_error);
        const Listed listed = list(file, static_cast<std::uint16_t>(start));
        ASSERT_EQ(listed.end == kiro::listing::ListingEnd::not_a_record, format_error);
        ASSERT_EQ(listed.lines, model_listing(records, start)) << file;
    }
}

}  // namespace
}  // namespace kiro_test
