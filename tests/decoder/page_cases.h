// SPDX-License-Identifier: MIT
// Whole-page case files: one instruction a line, "bytes | length | text | T-states", the
// T-states "fails/holds" or "ends/repeats" where there are two counts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/instruction_text.h"
#include "decoder/lookup.h"
#include "kiro/decoder.h"

namespace kiro {

struct PageCase {
    std::array<std::uint8_t, 4> bytes{};
    int byte_count = 0;  // bytes written in the case
    int length = 0;
    std::string text;
    int t_states = 0;
    int t_states_taken = 0;
    std::string line;
};

inline std::vector<PageCase> read_page_cases(const std::string& name) {
    std::ifstream file(std::string(KIRO_DECODER_CASES) + "/" + name);
    EXPECT_TRUE(file) << name;
    std::vector<PageCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        PageCase c;
        c.line = line;
        const auto bar = line.find('|');
        const auto second_bar = line.find('|', bar + 1);
        std::istringstream bytes(line.substr(0, bar));
        unsigned value;
        while (bytes >> std::hex >> value)
            c.bytes[c.byte_count++] = static_cast<std::uint8_t>(value);
        c.length = std::stoi(line.substr(bar + 1, second_bar - bar - 1));
        const auto open = line.find('"', second_bar);
        const auto close = line.rfind('"');
        c.text = line.substr(open + 1, close - open - 1);
        const std::string counts = line.substr(line.find('|', close) + 1);
        c.t_states = c.t_states_taken = std::stoi(counts);
        if (const auto slash = counts.find('/'); slash != std::string::npos) {
            c.t_states_taken = std::stoi(counts.substr(slash + 1));
        }
        cases.push_back(c);
    }
    return cases;
}

inline std::string with_iy(std::string text) {
    for (std::size_t at = text.find("IX"); at != std::string::npos; at = text.find("IX", at)) {
        text[at + 1] = 'Y';
    }
    return text;
}

// The DD cases as FD cases: IY for IX.
inline std::vector<PageCase> as_fd(std::vector<PageCase> cases) {
    for (PageCase& c : cases) {
        c.bytes[0] = 0xFD;
        c.text = with_iy(c.text);
    }
    return cases;
}

// Every case of every page, the FD pages included; with "_undocumented" the undocumented
// set's pages (whose unprefixed page is the documented one).
inline std::vector<PageCase> every_page_case(const std::string& set = "") {
    std::vector<PageCase> all;
    for (const std::string page : {"bit_page", "extended_page", "index_page", "index_bit_page"}) {
        const std::string name = page + set + ".txt";
        const std::vector<PageCase> cases = read_page_cases(name);
        all.insert(all.end(), cases.begin(), cases.end());
        if (cases.front().bytes[0] == 0xDD) {
            const std::vector<PageCase> fd = as_fd(cases);
            all.insert(all.end(), fd.begin(), fd.end());
        }
    }
    const std::vector<PageCase> unprefixed = read_page_cases("unprefixed_page.txt");
    all.insert(all.begin(), unprefixed.begin(), unprefixed.end());
    return all;
}

// The case's bytes as a buffer of their own: as long as the instruction, or as the bytes
// the case gives where they are more (DD 00, one byte in the undocumented set).
inline std::vector<std::uint8_t> case_buffer(const PageCase& c) {
    return {c.bytes.begin(), c.bytes.begin() + std::max(c.length, c.byte_count)};
}

// The length the walker and the listing arrive at, in their calling order.
inline int walked_length(const std::array<std::uint8_t, 4>& bytes) {
    const int length = lookup::unprefixed_length(bytes[0]);
    return length < 0 ? lookup::prefixed_length(bytes[0], bytes[1]) : length;
}

inline int decoded_count(const std::vector<PageCase>& cases) {
    int decoded = 0;
    for (const PageCase& c : cases) decoded += c.text != detail::unknown_instruction;
    return decoded;
}

// Text and length of every case; bytes past the length never change the text.
inline void expect_page_cases(const std::vector<PageCase>& cases) {
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto [op, b1, b2, b3] = c.bytes;
        EXPECT_EQ(walked_length(c.bytes), c.length);
        EXPECT_EQ(decode_instruction(op, b1, b2, b3).view(), c.text);
        char line[InstructionText::capacity];
        const std::size_t length = write_instruction_text(line, op, b1, b2, b3);
        EXPECT_EQ(std::string_view(line, length), c.text);
        std::array<std::uint8_t, 4> noisy = c.bytes;
        for (int k = c.length; k < 4; ++k) noisy[k] = 0xFF;
        EXPECT_EQ(decode_instruction(noisy[0], noisy[1], noisy[2], noisy[3]).view(), c.text);
    }
}

}  // namespace kiro
