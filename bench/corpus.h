// SPDX-License-Identifier: MIT
// The benchmark corpus: compiled C code and every documented instruction, as one stream.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "decoder/lookup.h"
#include "kiro/decoder.h"

namespace kiro_bench {

inline std::vector<std::uint8_t> read_image(const std::string& name) {
    std::ifstream file(std::string(KIRO_CORPUS) + "/" + name, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing corpus image " + name + "; run bench/corpus/build.sh");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stream with four zero bytes behind it, so that an instruction cut short at the end
// reads its missing bytes as 0 without a test per byte.
struct PaddedStream {
    std::vector<std::uint8_t> bytes;
    std::size_t size;
};

inline PaddedStream padded(std::vector<std::uint8_t> stream) {
    const std::size_t size = stream.size();
    stream.resize(size + 4, 0);
    return {std::move(stream), size};
}

// Compiled code weighs most, as in a real image; the page sweep keeps every page warm.
inline PaddedStream mixed_stream() {
    std::vector<std::uint8_t> stream;
    const auto compiled = read_image("sample.bin");
    const auto pages = read_image("all_pages.bin");
    for (int copy = 0; copy < 4; ++copy)
        stream.insert(stream.end(), compiled.begin(), compiled.end());
    stream.insert(stream.end(), pages.begin(), pages.end());
    return padded(std::move(stream));
}

// Walks the stream as the listing does, through the inline operations the program uses:
// lengths first, then the text. Gives the number
// of instructions; `use` sees every text.
template <typename Use>
std::size_t decode_stream(const PaddedStream& stream, Use&& use) {
    const std::uint8_t* bytes = stream.bytes.data();
    // Keeps the bytes an instruction has, of the three that follow its opcode.
    static constexpr std::uint32_t kept_bytes[5] = {0, 0, 0xFF, 0xFFFF, 0xFFFFFF};  // by length
    std::size_t count = 0;
    for (std::size_t position = 0; position < stream.size; ++count) {
        const std::uint8_t op = bytes[position];
        std::uint32_t after = 0;  // the three bytes after the opcode, b1 lowest
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&after, bytes + position + 1, 4);  // the fourth is masked off below
        } else {
            after = bytes[position + 1] | bytes[position + 2] << 8 |
                    std::uint32_t{bytes[position + 3]} << 16;
        }
        int length = kiro::lookup::unprefixed_length(op);
        if (length < 0)
            length = kiro::lookup::prefixed_length(op, static_cast<std::uint8_t>(after));
        after &= kept_bytes[length];
        use(kiro::lookup::decode_instruction(op, static_cast<std::uint8_t>(after),
                                             static_cast<std::uint8_t>(after >> 8),
                                             static_cast<std::uint8_t>(after >> 16)));
        position += static_cast<std::size_t>(length);
    }
    return count;
}

}  // namespace kiro_bench
