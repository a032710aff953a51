// The benchmark corpus: compiled C code and every documented instruction, as one stream.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "decoder/decoder.h"

namespace kiro_bench {

inline std::vector<std::uint8_t> read_image(const std::string& name) {
    std::ifstream file(std::string(KIRO_CORPUS) + "/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("missing corpus image " + name + "; run bench/corpus/build.sh");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Compiled code weighs most, as in a real image; the page sweep keeps every page warm.
inline std::vector<std::uint8_t> mixed_stream() {
    std::vector<std::uint8_t> stream;
    const auto compiled = read_image("sample.bin");
    const auto pages = read_image("all_pages.bin");
    for (int copy = 0; copy < 4; ++copy) stream.insert(stream.end(), compiled.begin(), compiled.end());
    stream.insert(stream.end(), pages.begin(), pages.end());
    return stream;
}

// Walks the stream as the listing does: lengths first, then the text. Gives the number
// of instructions; `use` sees every text.
template <typename Use>
std::size_t decode_stream(const std::vector<std::uint8_t>& stream, Use&& use) {
    std::size_t count = 0;
    const std::size_t size = stream.size();
    const auto byte_at = [&](std::size_t position) -> std::uint8_t {
        return position < size ? stream[position] : 0;
    };
    for (std::size_t position = 0; position < size; ++count) {
        const std::uint8_t op = stream[position];
        int length = kiro::unprefixed_length(op);
        if (length < 0) length = kiro::prefixed_length(op, byte_at(position + 1));
        const std::uint8_t b1 = length > 1 ? byte_at(position + 1) : 0;
        const std::uint8_t b2 = length > 2 ? byte_at(position + 2) : 0;
        const std::uint8_t b3 = length > 3 ? byte_at(position + 3) : 0;
        use(kiro::decode_instruction(op, b1, b2, b3));
        position += static_cast<std::size_t>(length);
    }
    return count;
}

}  // namespace kiro_bench
