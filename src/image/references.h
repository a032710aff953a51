// SPDX-License-Identifier: MIT
// Who refers to each label: the instructions and table words whose address lies in the
// item the label names.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/analysis_state.h"
#include "kiro/analysis.h"
#include "kiro/image.h"

namespace kiro::disasm {

// Every reference to an address inside the image, ordered by `to`, then by `from`.
std::vector<Reference> find_references(const Image& image, const Analysis& analysis);

// The references to the item at address, from those find_references gives.
std::span<const Reference> references_to(std::span<const Reference> all, std::uint16_t address);

}  // namespace kiro::disasm
