// SPDX-License-Identifier: MIT
// The analysis of an image as kiro-disasm makes it.
#include "disasm/analyse_image.h"

namespace kiro::disasm {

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
