// SPDX-License-Identifier: MIT
// The analysis of an image as kiro-disasm makes it.
#include "source/analyse_image.h"

#include <vector>

namespace kiro::disasm {

// Prepares an image's analysis, runs it and reports on it. entry_refusal and usable_symbols vet
// entry points and names for the request; analyse_image joins the request's own lists with those
// of its block list, fills the caller's analysis and wraps it for the writers. analysis_summary
// then reads that filled analysis together with the same image, whose present bytes decide what is
// counted.
std::string entry_refusal(const Image& image, std::uint16_t entry) {
    if (image.present[entry]) return {};
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "entry point 0000 lies outside the image";
    // The zeros of the text stand at 12 to 15 and are overwritten from the right: for 8003, k = 0
    // puts 3 at 15 and k = 3 puts 8 at 12. Rewording the text before them means changing the 15.
    for (int k = 0; k < 4; ++k) text[15 - k] = digits[(entry >> (4 * k)) & 0xF];
    return text;
}

std::vector<Symbol> usable_symbols(std::vector<NamedAddress>& named, const Image& image,
                                   std::vector<std::uint16_t>& entries) {
    // Done before the names are cut, so a symbol whose name is dropped still gives its entry
    // point.
    for (const NamedAddress& symbol : named)
        if (symbol.entry && image.present[symbol.address]) entries.push_back(symbol.address);
    keep_usable_names(named);
    std::vector<Symbol> symbols;
    symbols.reserve(named.size());
    // The names are viewed, not copied, so named must stay alive and unchanged as long as the
    // symbols are used.
    for (const NamedAddress& symbol : named) symbols.push_back({symbol.name, symbol.address});
    return symbols;
}

Disassembly analyse_image(const Image& image, const ImageRequest& request, Analysis& analysis) {
    AnalysisOptions options;
    options.entries = request.entries;
    options.blocks = request.blocks.blocks;
    options.symbols = request.symbols;
    options.set = request.set;
    options.cpu = request.cpu;
    // The two sources are joined in local vectors, the request's own first; they last through the
    // call to analyse and end with this function.
    std::vector<InlineData> inline_data(request.inline_data.begin(), request.inline_data.end());
    inline_data.insert(inline_data.end(), request.blocks.inline_data.begin(),
                       request.blocks.inline_data.end());
    std::vector<std::uint16_t> no_return(request.no_return.begin(), request.no_return.end());
    no_return.insert(no_return.end(), request.blocks.no_return.begin(),
                     request.blocks.no_return.end());
    options.inline_data = inline_data;
    options.no_return = no_return;
    options.vectors = request.vectors;
    analyse(image, options, analysis);
    return {image,
            analysis,
            request.syntax,
            request.commented ? 8u : 16u,
            request.blocks.blocks,
            request.blocks.comments,
            request.notes,
            {}};
}

namespace {

void add_hex4(std::string& text, std::uint32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Highest digit first, always four of them; bits above the low 16 are left out.
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
}

}  // namespace

std::string analysis_summary(const Image& image, const Analysis& analysis) {
    std::string text = "regions:";
    for (const Region& region : regions(analysis)) {
        text += ' ';
        add_hex4(text, region.first);
        text += '-';
        add_hex4(text, region.last);
    }
    std::size_t code = 0, data = 0, labels = 0;
    for (std::uint32_t address = 0; address < image_size; ++address) {
        if (!image.present[address]) continue;
        const Item item = analysis.item[address];
        (item == Item::code || item == Item::code_rest ? code : data) += 1;
        labels += analysis.labelled[address] != 0;
    }
    text += "\ncode bytes: " + std::to_string(code) + "\ndata bytes: " + std::to_string(data) +
            "\nlabels: " + std::to_string(labels) + "\nindirect jumps not followed:";
    const std::vector<std::uint16_t> jumps = unresolved_jumps(analysis);
    for (const std::uint16_t jump : jumps) {
        text += ' ';
        add_hex4(text, jump);
    }
    if (jumps.empty()) text += " none";
    return text + "\n";
}

}  // namespace kiro::disasm
