// SPDX-License-Identifier: MIT
// The C interface of kiro/image_c.h, on top of the image's loaders and the analysis.
#include <cstring>
#include <memory>
#include <new>

#include "kiro/analysis.h"
#include "kiro/image.h"
#include "kiro/image_c.h"

static_assert(static_cast<int>(kiro::Item::text) == KIRO_ITEM_TEXT &&
              static_cast<int>(kiro::Item::word_rest) == KIRO_ITEM_WORD_REST &&
              static_cast<int>(kiro::BlockKind::text) == KIRO_BLOCK_TEXT);

namespace {

// A pointer and a count go together: NULL only with a count of 0.
bool counted(const void* pointer, size_t count) { return pointer != nullptr || count == 0; }

kiro_load_result refused(const char* reason) { return {reason, 0, 0, 0}; }

// The C image copied into a C++ one and back: the types are alike but distinct.
template <typename Load>
kiro_load_result load_into(kiro_image* image, Load load) {
    if (image == nullptr) return refused("no image");
    kiro_load_result out = refused("out of memory");
    const std::unique_ptr<kiro::Image> work(new (std::nothrow) kiro::Image);
    if (!work) return out;
    std::memcpy(work->bytes, image->bytes, sizeof image->bytes);
    std::memcpy(work->present, image->present, sizeof image->present);
    const kiro::LoadResult result = load(*work);
    std::memcpy(image->bytes, work->bytes, sizeof image->bytes);
    std::memcpy(image->present, work->present, sizeof image->present);
    out.error = result.ok() ? nullptr : result.error.data();  // the reasons are literals
    out.line = result.line;
    out.has_start = result.start.has_value();
    out.start = result.start.value_or(0);
    return out;
}

}  // namespace

extern "C" {

kiro_load_result kiro_load_intel_hex(const char* text, size_t size, kiro_image* image) {
    if (text == nullptr && size > 0) return refused("no text");
    return load_into(image, [&](kiro::Image& work) {
        return kiro::load_intel_hex({text, size}, work);
    });
}

kiro_load_result kiro_load_binary(const uint8_t* bytes, size_t size, uint16_t origin,
                                  kiro_image* image) {
    if (bytes == nullptr && size > 0) return refused("no bytes");
    return load_into(image, [&](kiro::Image& work) {
        return kiro::load_binary({bytes, size}, origin, work);
    });
}

int kiro_analyse(const kiro_image* image, const uint16_t* entries, size_t entry_count,
                 const kiro_block* blocks, size_t block_count, int set, uint8_t* items,
                 uint8_t* labelled) {
    if (image == nullptr || items == nullptr || labelled == nullptr ||
        !counted(entries, entry_count) || !counted(blocks, block_count))
        return -1;
    const std::unique_ptr<kiro::Image> work(new (std::nothrow) kiro::Image);
    const std::unique_ptr<kiro::Analysis> analysis(new (std::nothrow) kiro::Analysis);
    // At least one, so that no count gives an empty array, nor wraps past the largest size.
    const std::unique_ptr<kiro::Block[]> block_list(
        new (std::nothrow) kiro::Block[block_count > 0 ? block_count : 1]);
    if (!work || !analysis || !block_list) return -1;
    std::memcpy(work->bytes, image->bytes, sizeof image->bytes);
    std::memcpy(work->present, image->present, sizeof image->present);
    for (size_t k = 0; k < block_count; ++k) {
        const int kind =
            blocks[k].kind <= KIRO_BLOCK_TEXT ? int{blocks[k].kind} : int{KIRO_BLOCK_BYTES};
        block_list[k] = {static_cast<kiro::BlockKind>(kind), blocks[k].first, blocks[k].last};
    }
    kiro::AnalysisOptions options;
    if (entry_count > 0) options.entries = {entries, entry_count};
    options.blocks = {block_list.get(), block_count};
    options.set = set == 1 ? kiro::InstructionSet::undocumented : kiro::InstructionSet::documented;
    kiro::analyse(*work, options, *analysis);
    for (size_t address = 0; address < kiro::image_size; ++address)
        items[address] = static_cast<uint8_t>(analysis->item[address]);
    std::memcpy(labelled, analysis->labelled, kiro::image_size);
    return 0;
}

}  // extern "C"
