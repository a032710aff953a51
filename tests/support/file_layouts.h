// SPDX-License-Identifier: MIT
// The file formats' layouts, for building test files byte by byte: little-endian words,
// the .z80 compression, a .z80 version 1 header, a .sna header, an MSX cartridge header,
// .tap blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kiro_test::layouts {

using Bytes = std::vector<std::uint8_t>;

inline void add_word(Bytes& bytes, unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// The .z80 compression as snapshot writers do it: runs of five or more, and of two or more
// EDs, as ED ED n b; the byte after a single ED is never part of a run.
inline Bytes compress(const std::uint8_t* data, std::size_t size) {
    Bytes out;
    for (std::size_t i = 0; i < size;) {
        std::size_t run = 1;
        while (i + run < size && run < 255 && data[i + run] == data[i]) ++run;
        if (run >= 5 || (data[i] == 0xED && run >= 2)) {
            out.insert(out.end(), {0xED, 0xED, static_cast<std::uint8_t>(run), data[i]});
            i += run;
        } else if (data[i] == 0xED && i + 1 < size) {
            out.insert(out.end(), {0xED, data[i + 1]});
            i += 2;
        } else {
            out.push_back(data[i++]);
        }
    }
    return out;
}

// A version 1 header: AF 1234, BC 5678, HL 9ABC, the PC, SP 8000, I 3F, R C2, border 5.
inline Bytes z80_header(std::uint16_t pc_field, bool compressed) {
    Bytes header{0x12, 0x34};
    add_word(header, 0x5678);
    add_word(header, 0x9ABC);
    add_word(header, pc_field);
    add_word(header, 0x8000);
    header.insert(header.end(),
                  {0x3F, 0x42, static_cast<std::uint8_t>(1 | 5 << 1 | (compressed ? 0x20 : 0))});
    for (int k = 13; k < 27; ++k) header.push_back(static_cast<std::uint8_t>(k));
    header.insert(header.end(), {1, 0, 2});  // IFF1, IFF2, IM 2
    return header;
}

inline Bytes sna_header(std::uint16_t sp) {
    Bytes header{0x3F};
    for (unsigned word :
         {0x1111u, 0x2222u, 0x3333u, 0x4444u, 0x5555u, 0x6666u, 0x7777u, 0x8888u, 0x9999u})
        add_word(header, word);
    header.insert(header.end(), {0x04, 0x42});  // IFF2, R
    add_word(header, 0xABCD);
    add_word(header, sp);
    header.insert(header.end(), {1, 7});
    return header;
}

inline Bytes msx_rom(unsigned init, unsigned statement, unsigned device, unsigned text,
                     std::size_t size) {
    Bytes rom{'A', 'B'};
    for (const unsigned pointer : {init, statement, device, text}) add_word(rom, pointer);
    rom.resize(16, 0);  // reserved
    rom.resize(size, 0xC9);
    return rom;
}

inline Bytes tap_block(std::uint8_t flag, const Bytes& data) {
    Bytes block;
    add_word(block, data.size() + 2);
    block.push_back(flag);
    append(block, data);
    std::uint8_t sum = flag;
    for (const std::uint8_t byte : data) sum ^= byte;
    block.push_back(sum);
    return block;
}

inline Bytes tap_header(std::uint8_t type, std::string_view name, std::size_t length,
                        unsigned first, unsigned second) {
    Bytes header{type};
    for (std::size_t k = 0; k < 10; ++k) header.push_back(k < name.size() ? name[k] : ' ');
    add_word(header, length);
    add_word(header, first);
    add_word(header, second);
    return tap_block(0x00, header);
}

}  // namespace kiro_test::layouts
