// SPDX-License-Identifier: MIT
// The analysis's work arrays, behind the opaque kiro::Analysis: for the library's own
// writers, kiro-disasm (which keeps one in static storage) and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/image.h"

namespace kiro {

inline constexpr std::size_t most_jump_tables = 4096;  // more are left unfollowed
inline constexpr std::size_t made_up_size = 16;        // "B0103_L.C8000" and a NUL

// About 1.5 MiB: allocate it once, never on a small stack.
struct Analysis {
    Item item[image_size];
    std::uint8_t labelled[image_size];  // 1 where an item starts that a label names
    std::uint16_t symbol[image_size];   // 1 + the index of the address's symbol; 0 for none
    // "C8000", "L8000", "D8000" (or "L.C8000" where a symbol is spelled "C8000"), with a
    // bank's prefix where one is put before them: labelled, and no symbol names it; NUL after.
    char made_up[image_size][made_up_size];
    std::uint16_t flags[image_size];          // the analysis's own
    std::uint16_t pending[image_size];        // the analysis's own
    std::uint16_t skip[image_size];           // the analysis's own
    JumpTable jump_tables[most_jump_tables];  // in the order found; a jump may have several
    std::size_t jump_table_count = 0;
    std::span<const Symbol> symbols;
    InstructionSet set = InstructionSet::documented;
    Cpu cpu = Cpu::z80;
    const Image* image = nullptr;  // the one analysed
    // Set by the caller, kept by analyse: before every made-up name (a bank's "B03_"), at
    // most 7 characters; the caller keeps its characters.
    std::string_view made_up_prefix;
    std::vector<Reference> references;  // found by the allocating analyse only
};

// The first address from `from` on that the image holds (its mark not 0); image_size for
// none. A gap is passed eight addresses at a time: a bank is a small part of the 64 KiB it
// is seen in.
inline std::uint32_t next_present(const Image& image, std::uint32_t from) {
    if (from < image_size && image.present[from]) return from;  // most often: no gap at all
    for (; from < image_size && from % 8 != 0; ++from)
        if (image.present[from]) return from;
    for (std::uint64_t eight = 0; from < image_size; from += 8) {
        std::memcpy(&eight, image.present + from, 8);
        if (eight != 0) break;
    }
    while (from < image_size && !image.present[from]) ++from;
    return from;
}

// analyse into storage the caller keeps: what kiro::analyse does but for the references.
void analyse(const Image& image, const AnalysisOptions& options, Analysis& analysis);

// An address outside the image that its code or word tables refer to, and how (the
// analysis's own marks of a call, a jump or data).
struct OutsideReference {
    std::uint16_t to = 0;
    std::uint16_t kind = 0;
    bool code = false;  // called or jumped to
};

// Every address outside the analysed image that it refers to, once each, in address order:
// what another bank's code reaches.
std::vector<OutsideReference> outside_references(const Image& image, const Analysis& analysis);

// Sorts references by address, one an address with every way it is referred to.
void merge_outside_references(std::vector<OutsideReference>& references);

// Labels the addresses of the image that code outside it refers to (another bank's), named
// as its own references would name them.
void label_from_outside(const Image& image, std::span<const OutsideReference> references,
                        Analysis& analysis);

}  // namespace kiro
