// SPDX-License-Identifier: MIT
// The analysis of an image as kiro-disasm makes it.
#include "disasm/analyse_image.h"

namespace kiro::disasm {

std::string entry_refusal(const Image& image, std::uint16_t entry) {
    if (image.present[entry]) return {};
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "entry point 0000 lies outside the image";
    for (int k = 0; k < 4; ++k) text[15 - k] = digits[(entry >> (4 * k)) & 0xF];
    return text;
}

Disassembly analyse_image(const Image& image, const ImageRequest& request, Analysis& analysis) {
    AnalysisOptions options;
    options.entries = request.entries;
    options.blocks = request.blocks.blocks;
    options.symbols = request.symbols;
    options.set = request.set;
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

}  // namespace kiro::disasm
