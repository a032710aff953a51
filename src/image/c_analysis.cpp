// SPDX-License-Identifier: MIT
// The analysis of kiro/image_c.h: a handle over kiro::analyse's result, with the image and
// the symbols it reads.
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "decoder/label_text.h"
#include "kiro/analysis.h"
#include "kiro/image.h"
#include "kiro/image_c.h"

// Wraps the C++ analysis in a handle that C callers create, query and free. kiro_analysis_new
// checks the arguments, copies the image and symbol list into the handle and analyses those
// copies; the query functions then read the result through it, and kiro_analysis_free ends its
// life. kiro_analyse does all of this in one call and keeps only the item and label arrays.
// Enumerators cross the interface as plain numbers, so both sides must number them alike, which
// the assertion checks at three of them.
static_assert(static_cast<int>(kiro::Item::text) == KIRO_ITEM_TEXT &&
              static_cast<int>(kiro::Item::word_rest) == KIRO_ITEM_WORD_REST &&
              static_cast<int>(kiro::BlockKind::text) == KIRO_BLOCK_TEXT);

// The result points into image and symbols, so they live beside it at a fixed heap address.
// Members are destroyed in reverse order, so result goes first, before what it refers to.
struct kiro_analysis {
    kiro::Image image;
    std::unique_ptr<kiro::Symbol[]> symbols;
    kiro::AnalysisResult result;
};

namespace {

// A pointer and a count go together: NULL only with a count of 0.
bool counted(const void* pointer, size_t count) { return pointer != nullptr || count == 0; }

// At least one, so that no count gives an empty array, nor wraps past the largest size.
template <typename T>
std::unique_ptr<T[]> room_for(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count > 0 ? count : 1]);
}

// The whole count; the first capacity entries copied into out.
template <typename List, typename Put>
size_t give_list(const List& list, size_t capacity, Put put) {
    // With five entries and a capacity of 3, three are copied and 5 is returned, so a caller can
    // tell that its array was too short. A capacity of 0 never calls put, which is how the callers
    // below handle a null array.
    for (size_t k = 0; k < list.size() && k < capacity; ++k) put(k, list[k]);
    return list.size();
}

}  // namespace

extern "C" {

// Gives null for bad arguments or when memory runs out for the handle, its lists or the analysis.
// Until the final release the unique_ptr owns the handle, so each early return frees what was
// built; afterwards the caller owns it.
kiro_analysis* kiro_analysis_new(const kiro_image* image, const uint16_t* entries,
                                 size_t entry_count, const kiro_block* blocks, size_t block_count,
                                 const kiro_symbol* symbols, size_t symbol_count, int set) {
    if (image == nullptr || !counted(entries, entry_count) || !counted(blocks, block_count) ||
        !counted(symbols, symbol_count))
        return nullptr;
    for (size_t k = 0; k < symbol_count; ++k)
        if (symbols[k].name == nullptr) return nullptr;
    std::unique_ptr<kiro_analysis> out(new (std::nothrow) kiro_analysis);
    const std::unique_ptr<kiro::Block[]> block_list = room_for<kiro::Block>(block_count);
    if (!out || !block_list) return nullptr;
    out->symbols = room_for<kiro::Symbol>(symbol_count);
    if (!out->symbols) return nullptr;
    std::memcpy(out->image.bytes, image->bytes, sizeof image->bytes);
    std::memcpy(out->image.present, image->present, sizeof image->present);
    for (size_t k = 0; k < block_count; ++k) {
        // A kind beyond the last known one is taken as bytes, so the cast below does not yield a
        // value past BlockKind::text.
        const int kind =
            blocks[k].kind <= KIRO_BLOCK_TEXT ? int{blocks[k].kind} : int{KIRO_BLOCK_BYTES};
        block_list[k] = {static_cast<kiro::BlockKind>(kind), blocks[k].first, blocks[k].last};
    }
    for (size_t k = 0; k < symbol_count; ++k)
        out->symbols[k] = {std::string_view(symbols[k].name), symbols[k].address};
    kiro::AnalysisOptions options;
    // With no entries given, the default of AnalysisOptions stays in place.
    if (entry_count > 0) options.entries = {entries, entry_count};
    // The block list is a local that goes away on return, whereas the symbols sit in the handle
    // because Analysis keeps a span of them.
    options.blocks = {block_list.get(), block_count};
    options.symbols = {out->symbols.get(), symbol_count};
    // Only 1 selects the undocumented set; any other number means the documented one.
    options.set = set == 1 ? kiro::InstructionSet::undocumented : kiro::InstructionSet::documented;
    // The handle's copy is analysed, not the caller's image, which need not outlive this call.
    out->result = kiro::analyse(out->image, options);
    if (!out->result) return nullptr;
    return out.release();
}

void kiro_analysis_free(kiro_analysis* analysis) { delete analysis; }

// Both arrays need room for image_size entries. On -1 neither has been written to; a null image is
// refused by kiro_analysis_new.
int kiro_analyse(const kiro_image* image, const uint16_t* entries, size_t entry_count,
                 const kiro_block* blocks, size_t block_count, int set, uint8_t* items,
                 uint8_t* labelled) {
    if (items == nullptr || labelled == nullptr) return -1;
    const std::unique_ptr<kiro_analysis> analysis(
        kiro_analysis_new(image, entries, entry_count, blocks, block_count, nullptr, 0, set));
    if (!analysis) return -1;
    // The counter is wider than 16 bits because a uint16_t would wrap from FFFF to 0 and never
    // reach image_size.
    for (size_t address = 0; address < kiro::image_size; ++address) {
        const auto at = static_cast<uint16_t>(address);
        items[address] = static_cast<uint8_t>(kiro::item_at(*analysis->result, at));
        labelled[address] = kiro::is_labelled(*analysis->result, at) ? 1 : 0;
    }
    return 0;
}

int kiro_item_at(const kiro_analysis* analysis, uint16_t address) {
    return analysis == nullptr ? KIRO_ITEM_ABSENT
                               : static_cast<int>(kiro::item_at(*analysis->result, address));
}

int kiro_is_labelled(const kiro_analysis* analysis, uint16_t address) {
    return analysis != nullptr && kiro::is_labelled(*analysis->result, address) ? 1 : 0;
}

// Gives the length without the NUL, 0 where the address has no label, or -1 where the label cannot
// be written to the buffer.
int kiro_label_at(const kiro_analysis* analysis, uint16_t address, char* buffer, size_t capacity) {
    if (analysis == nullptr) return 0;
    const kiro::Label label = kiro::label_at(*analysis->result, address);
    if (label.name.empty()) return 0;
    if (buffer == nullptr || capacity == 0) return -1;
    // One character is held back for the NUL: a capacity of 6 leaves five for a name such as
    // C8000, and the NUL lands in buffer[5].
    const size_t size = kiro::detail::spell_label(label, {buffer, capacity - 1});
    if (size == 0) return -1;
    buffer[size] = '\0';
    return static_cast<int>(size);
}

size_t kiro_references_to(const kiro_analysis* analysis, uint16_t address, uint16_t* from,
                          size_t capacity) {
    if (analysis == nullptr) return 0;
    return give_list(kiro::references_to(*analysis->result, address), from ? capacity : 0,
                     [&](size_t k, const kiro::Reference& reference) { from[k] = reference.from; });
}

size_t kiro_regions(const kiro_analysis* analysis, kiro_region* regions, size_t capacity) {
    if (analysis == nullptr) return 0;
    return give_list(kiro::regions(*analysis->result), regions ? capacity : 0,
                     [&](size_t k, const kiro::Region& region) {
                         regions[k] = {region.first, region.last};
                     });
}

size_t kiro_unresolved_jumps(const kiro_analysis* analysis, uint16_t* jumps, size_t capacity) {
    if (analysis == nullptr) return 0;
    return give_list(kiro::unresolved_jumps(*analysis->result), jumps ? capacity : 0,
                     [&](size_t k, std::uint16_t jump) { jumps[k] = jump; });
}

// Here address is that of the recorded jump itself; for a table reached through a dispatch
// routine, that is the routine's JP (HL) and not the call. Targets of several tables follow one
// another in table order, with duplicates kept.
size_t kiro_jump_targets(const kiro_analysis* analysis, uint16_t address, uint16_t* targets,
                         size_t capacity) {
    if (analysis == nullptr) return 0;
    std::vector<uint16_t> found;
    // The jump test sits in the inner condition, so a table of another jump ends its loop at once.
    for (const kiro::JumpTable& table : kiro::jump_tables(*analysis->result))
        for (size_t k = 0; table.jump == address && k < table.count; ++k)
            found.push_back(kiro::jump_target(analysis->image, table, k));
    return give_list(found, targets ? capacity : 0,
                     [&](size_t k, std::uint16_t target) { targets[k] = target; });
}

}  // extern "C"
