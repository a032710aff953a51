// SPDX-License-Identifier: MIT
// The analysis of an image as kiro-disasm makes it.
#include "disasm/analyse_image.h"

namespace kiro::disasm {

std::vector<Symbol> usable_symbols(std::vector<NamedAddress>& named, const Image& image,
                                   std::vector<std::uint16_t>& entries) {
    // Entries are gathered before keep_usable_names works on the list, so an address counts as an
    // entry whatever becomes of its name. Those outside the image's present bytes are passed over.
    for (const NamedAddress& symbol : named)
        if (symbol.entry && image.present[symbol.address]) entries.push_back(symbol.address);
    keep_usable_names(named);
    std::vector<Symbol> symbols;
    symbols.reserve(named.size());
    for (const NamedAddress& symbol : named) symbols.push_back({symbol.name, symbol.address});
    return symbols;
}

Disassembly analyse_image(const Image& image, const ImageRequest& request, Analysis& analysis) {
    AnalysisOptions options;
    options.entries = request.entries;
    options.blocks = request.blocks.blocks;
    options.symbols = request.symbols;
    options.set = request.set;
    // Fills the caller's analysis, so it must run before the result is put together from it. The
    // request's blocks go into the options, their comments straight into the result.
    analyse(image, options, analysis);
    return {image, analysis, request.syntax, request.commented ? 8u : 16u, request.blocks.comments};
}

}  // namespace kiro::disasm
