// SPDX-License-Identifier: MIT
// The opaque result: allocated once, analysed with its references, read by accessors.
#include <algorithm>
#include <new>

#include "image/analysis_state.h"
#include "image/references.h"
#include "kiro/analysis.h"

namespace kiro {

// Builds an Analysis on the heap and answers questions about it. The allocating analyse runs the
// in-place one first, then finds the references from what that stored. Most accessors read the
// stored arrays, while regions and unresolved_jumps work out their lists anew on each call from
// the image that analysis.image points to, so that image has to outlive the result.
void AnalysisDeleter::operator()(Analysis* analysis) const noexcept { delete analysis; }

AnalysisResult analyse(const Image& image, const AnalysisOptions& options) {
    AnalysisResult result(new (std::nothrow) Analysis);
    // Without memory for the Analysis the caller gets an empty result, to be tested before use.
    if (!result) return result;
    analyse(image, options, *result);
    result->references = disasm::find_references(image, *result);
    return result;
}

Item item_at(const Analysis& analysis, std::uint16_t address) { return analysis.item[address]; }

bool is_labelled(const Analysis& analysis, std::uint16_t address) {
    return analysis.labelled[address] != 0;
}

std::vector<Region> regions(const Analysis& analysis) {
    std::vector<Region> found;
    if (analysis.image == nullptr) return found;
    const Image& image = *analysis.image;
    for (std::uint32_t address = 0; address < image_size; ++address) {
        if (!image.present[address]) continue;
        std::uint32_t last = address;
        while (last + 1 < image_size && image.present[last + 1]) ++last;
        found.push_back({static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(last)});
        // The loop's own step resumes behind the run: with 0100 to 0102 and 0200 present, the
        // regions are {0100, 0102} and {0200, 0200}.
        address = last;
    }
    return found;
}

std::span<const Reference> references_to(const Analysis& analysis, std::uint16_t address) {
    return disasm::references_to(analysis.references, address);
}

std::span<const JumpTable> jump_tables(const Analysis& analysis) {
    return {analysis.jump_tables, analysis.jump_table_count};
}

// A jump whose target no byte holds: JP (HL), (IX), (IY), and the Z80N's JP (C), where a port
// says.
std::vector<std::uint16_t> unresolved_jumps(const Analysis& analysis) {
    std::vector<std::uint16_t> found;
    if (analysis.image == nullptr) return found;
    const Image& image = *analysis.image;
    for (std::uint32_t address = 0; address < image_size; ++address) {
        const auto at = static_cast<std::uint16_t>(address);
        // A jump with a recorded table or one that acts as a return is already explained, so
        // neither is listed.
        if (analysis.item[address] != Item::code || jump_table_at(analysis, at) != nullptr ||
            returns_through_hl(analysis, at))
            continue;
        // Clipped at the top of the image: at FFFE decode is given two bytes, not four.
        const std::span<const std::uint8_t> rest(image.bytes + address,
                                                 std::min<std::uint32_t>(4, image_size - address));
        const Instruction instruction = decode(rest, at, analysis.set, analysis.cpu);
        if (instruction.flow == Flow::jump && !instruction.target) found.push_back(at);
    }
    return found;
}

}  // namespace kiro
