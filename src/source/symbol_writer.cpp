// SPDX-License-Identifier: MIT
// The labels and symbols as a symbol file in pasmo's form, or a bank's in rgbds's, which
// --symbols reads back.
#include <algorithm>
#include <vector>

#include "source/writers.h"

namespace kiro::disasm {
namespace {

// Writes the names of an analysis one to a line, in address order, in one of two forms.
// write_symbol_file gathers the generated labels and the symbols into one list, sorts it and
// passes each line to put_line, which picks the form by whether a bank was given.
constexpr char hex_digits[] = "0123456789ABCDEF";

void put_line(platform::OutputBuffer& output, std::string_view name, std::uint16_t address,
              std::span<const Reference> refs, std::string_view bank) {
    if (!bank.empty()) {  // "03:4010 name"
        // The first digit needs no mask, as a 16-bit address shifted by 12 leaves at most F: 4010
        // gives 4, 0, 1, 0.
        const char where[] = {':',
                              hex_digits[address >> 12],
                              hex_digits[(address >> 8) & 0xF],
                              hex_digits[(address >> 4) & 0xF],
                              hex_digits[address & 0xF],
                              ' '};
        put(output, bank);
        put(output, {where, sizeof where});
        put(output, name);
        put(output, "\n");
        return;
    }
    put(output, name);
    // The 0 before the four digits keeps FF00 a number, 0FF00H, where FF00H would read as a name.
    // The array has no closing null, so its size goes with it.
    const char value[] = {'\t',
                          'E',
                          'Q',
                          'U',
                          ' ',
                          '0',
                          hex_digits[address >> 12],
                          hex_digits[(address >> 8) & 0xF],
                          hex_digits[(address >> 4) & 0xF],
                          hex_digits[address & 0xF],
                          'H'};
    put(output, {value, sizeof value});
    if (!refs.empty()) {
        put(output, "\t;");
        put_reference_list(refs, output);
    }
    put(output, "\n");
}

}  // namespace

void write_symbol_file(const Disassembly& d, bool xref, platform::OutputBuffer& output,
                       std::string_view bank) {
    const Analysis& analysis = d.analysis;
    std::vector<Symbol> lines;  // the made-up labels, then every symbol that is not one
    // Wider than an address, so that the counter can step past FFFF instead of wrapping to 0.
    for (std::uint32_t address = 0; address < image_size; ++address) {
        const auto at = static_cast<std::uint16_t>(address);
        if (analysis.labelled[address] && analysis.symbol[address] == 0)
            lines.push_back({label_at(analysis, at).name, at});
    }
    lines.insert(lines.end(), analysis.symbols.begin(), analysis.symbols.end());
    // Stable, so that symbols sharing an address keep their order from analysis.symbols.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
    for (const Symbol& line : lines) {
        if (!bank.empty() && !d.image.present[line.address]) continue;  // another bank's
        // With no label or no xref the list stays empty, and put_line then leaves out the comment.
        const bool labelled = xref && d.analysis.labelled[line.address];
        put_line(
            output, line.name, line.address,
            labelled ? references_to(d.references, line.address) : std::span<const Reference>{},
            bank);
    }
}

}  // namespace kiro::disasm
