// SPDX-License-Identifier: MIT
// The statements of an analysed image write every byte it holds exactly once, and no other;
// a fill's bytes are all one, and the references a label carries are to it. Without their
// texts they are the same statements.
#pragma once

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/image.h"
#include "source/statements.h"

namespace fuzz_check {

struct Coverage {
    std::uint8_t times[kiro::image_size] = {};
    const kiro::Image* image = nullptr;
};

inline void count(void* context, const kiro::disasm::Statement& statement) {
    if (statement.kind == kiro::disasm::StatementKind::origin) return;
    if (statement.length == 0) std::abort();
    auto& coverage = *static_cast<Coverage*>(context);
    for (const kiro::Reference& reference : statement.refs)
        if (reference.to != statement.address) std::abort();
    if (statement.data_kind == kiro::disasm::DataKind::fill)
        for (std::size_t k = 1; k < statement.length; ++k)
            if (coverage.image->bytes[statement.address + k] !=
                coverage.image->bytes[statement.address])
                std::abort();
    for (std::size_t k = 0; k < statement.length; ++k) {
        const std::size_t address = statement.address + k;
        if (address >= kiro::image_size || ++coverage.times[address] > 1) std::abort();
    }
}

// A statement but for its text and note.
struct Shape {
    kiro::disasm::StatementKind kind;
    std::uint16_t address;
    std::uint32_t length;
    kiro::disasm::DataKind data_kind;
    std::string_view label;
    std::uint16_t label_offset;
    std::size_t refs;
    std::string_view block_comment;
    bool code;
    bool operator==(const Shape&) const = default;
};

inline void keep_shape(void* context, const kiro::disasm::Statement& s) {
    static_cast<std::vector<Shape>*>(context)->push_back(
        {s.kind, s.address, s.length, s.data_kind, s.label.name, s.label.offset, s.refs.size(),
         s.block_comment, s.instruction != nullptr});
}

inline void keep_textless_shape(void* context, const kiro::disasm::Statement& s) {
    if (!s.text.empty() || !s.note.empty()) std::abort();
    keep_shape(context, s);
}

// Aborts where the statements of disassembly miss a byte of image or write one twice, or
// where leaving out their texts changes them.
inline void check_statements(const kiro::Image& image,
                             const kiro::disasm::Disassembly& disassembly) {
    static const auto coverage = std::make_unique<Coverage>();
    *coverage = {};
    coverage->image = &image;
    kiro::disasm::for_each_statement(disassembly, count, coverage.get());
    for (std::size_t address = 0; address < kiro::image_size; ++address)
        if (coverage->times[address] != image.present[address]) std::abort();
    std::vector<Shape> written, textless;
    kiro::disasm::for_each_statement(disassembly, keep_shape, &written);
    kiro::disasm::for_each_statement(disassembly, keep_textless_shape, &textless,
                                     kiro::disasm::Texts::left_out);
    if (written != textless) std::abort();
}

}  // namespace fuzz_check
