// SPDX-License-Identifier: MIT
// The statements of an analysed image write every byte it holds exactly once, and no other;
// a fill's bytes are all one, and the references a label carries are to it.
#pragma once

#include <cstdlib>
#include <memory>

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

// Aborts where the statements of disassembly miss a byte of image or write one twice.
inline void check_statements(const kiro::Image& image,
                             const kiro::disasm::Disassembly& disassembly) {
    static const auto coverage = std::make_unique<Coverage>();
    *coverage = {};
    coverage->image = &image;
    kiro::disasm::for_each_statement(disassembly, count, coverage.get());
    for (std::size_t address = 0; address < kiro::image_size; ++address)
        if (coverage->times[address] != image.present[address]) std::abort();
}

}  // namespace fuzz_check
