// SPDX-License-Identifier: MIT
// Who refers to each label: the instructions and table words whose address lies in the
// item the label names.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/image.h"

namespace kiro::disasm {

struct Reference {
    std::uint16_t to = 0;    // the first byte of the item referred to
    std::uint16_t from = 0;  // the instruction or word that refers to it
};

// Every reference to an address inside the image, ordered by `to`, then by `from`.
std::vector<Reference> find_references(const Image& image, const Analysis& analysis);

// The references to the item at address, from those find_references gives.
std::span<const Reference> references_to(std::span<const Reference> all, std::uint16_t address);

}  // namespace kiro::disasm
