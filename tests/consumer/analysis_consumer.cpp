// SPDX-License-Identifier: MIT
// Analyses a few bytes of Z80 code through the installed analysis library, from C++ (as
// analysis_consumer.c does from C): its regions, its labels with what refers to them, and
// the jump it could not follow.
#include <kiro/analysis.h>
#include <kiro/image.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

int main() {
    // LD HL,text / CALL print / JP (HL), then print: RET, and text.
    const std::uint8_t code[] = {0x21, 0x10, 0x00, 0xCD, 0x08, 0x00, 0xE9, 0x00, 0xC9,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42};
    const std::uint16_t entries[] = {0x0000};
    const kiro::Symbol symbols[] = {{"print", 0x0008}};
    const char* const items[] = {"absent", "data", "code", "code", "word", "word", "text"};
    const auto image = std::make_unique<kiro::Image>();
    if (!kiro::load_binary(code, 0, *image).ok()) return 1;
    kiro::AnalysisOptions options;
    options.entries = entries;
    options.symbols = symbols;
    const kiro::AnalysisResult analysis = kiro::analyse(*image, options);
    if (!analysis) return 1;
    for (const kiro::Region& region : kiro::regions(*analysis))
        std::printf("region %04X-%04X\n", unsigned{region.first}, unsigned{region.last});
    for (unsigned address = 0; address < 0x10000; ++address) {
        const auto at = static_cast<std::uint16_t>(address);
        if (!kiro::is_labelled(*analysis, at)) continue;
        const std::string name(kiro::label_at(*analysis, at).name);
        std::printf("%04X %s %s", address, items[static_cast<int>(kiro::item_at(*analysis, at))],
                    name.c_str());
        for (const kiro::Reference& reference : kiro::references_to(*analysis, at))
            std::printf(" <- %04X", unsigned{reference.from});
        std::printf("\n");
    }
    for (const std::uint16_t jump : kiro::unresolved_jumps(*analysis))
        std::printf("not followed: %04X\n", unsigned{jump});
    return 0;
}
