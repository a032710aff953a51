// SPDX-License-Identifier: MIT
// References gathered in one walk over the items, then ordered by what they refer to.
#include "image/references.h"

#include <algorithm>

namespace kiro::disasm {

// Turns table words and decoded instructions into pairs of target and source. A target that is not
// present in the image is dropped, and one inside an item is moved to the item's start, so
// references_to has to be asked for an item's start. That lookup is a binary search, which relies
// on the order by `to` that find_references leaves.
std::vector<Reference> find_references(const Image& image, const Analysis& analysis) {
    std::vector<Reference> found;
    const auto add = [&](std::uint16_t to, std::uint32_t from) {
        if (image.present[to])
            found.push_back({item_start(analysis, to), static_cast<std::uint16_t>(from)});
    };
    for (std::uint32_t address = 0; address < image_size; ++address) {
        const Item item = analysis.item[address];
        if (item == Item::word) {
            add(static_cast<std::uint16_t>(image.bytes[address] | image.bytes[address + 1] << 8),
                address);
        } else if (item == Item::code) {
            // The length comes from the marks, not from the decoder: a code byte followed by two
            // code_rest bytes makes 3.
            std::size_t size = 1;
            while (size < 4 && address + size < image_size &&
                   analysis.item[address + size] == Item::code_rest)
                ++size;
            const Instruction instruction =
                decode({image.bytes + address, size}, static_cast<std::uint16_t>(address),
                       analysis.set, analysis.cpu);
            if (const std::optional<std::uint16_t> referred = referenced_address(instruction))
                add(*referred, address);
        }
    }
    // The walk adds sources in rising order, so a stable sort by `to` alone keeps equal targets
    // ordered by `from`.
    std::stable_sort(found.begin(), found.end(),
                     [](const Reference& a, const Reference& b) { return a.to < b.to; });
    return found;
}

std::span<const Reference> references_to(std::span<const Reference> all, std::uint16_t address) {
    const auto first = std::lower_bound(
        all.begin(), all.end(), address,
        [](const Reference& reference, std::uint16_t to) { return reference.to < to; });
    auto last = first;
    while (last != all.end() && last->to == address) ++last;
    return {first, last};
}

}  // namespace kiro::disasm
