// SPDX-License-Identifier: MIT
// A run over banks: the image split, each bank analysed as a 64 KiB image of its own and
// written as a source of its own, one after another, so that one bank's analysis and source
// are held at a time. Where banks are fixed, every bank is analysed once before to find what
// it calls there, so that those addresses are labelled in the fixed bank and named (as
// equates) in the banks that call them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "disasm/bank_layout.h"
#include "disasm/files.h"
#include "disasm/options.h"
#include "disasm/run_steps.h"
#include "image/analysis_state.h"
#include "image/references.h"
#include "image/snapshot_registers.h"
#include "kiro/file_formats.h"
#include "platform/output_file.h"
#include "source/address_text.h"
#include "source/analyse_image.h"
#include "source/block_file.h"
#include "source/file_contents.h"
#include "source/symbol_file.h"
#include "source/writers.h"

namespace kiro::disasm {
namespace {

// Flat and large: static storage, one bank at a time.
Image view;
// The last analysed bank's result, paired with view: analyse_bank overwrites both, so whatever is
// wanted of a bank (outside references, label names, the written source) must be taken or copied
// before the next bank is analysed.
Analysis analysis;

// 16777216 bytes. It bounds a file read here, content handed over already read, and the image that
// Intel HEX unfolds to, so that the sizes fit the 32-bit casts made for the layout.
constexpr std::size_t longest_banked_image = std::size_t{16} << 20;

// An entry point and where it was given, for its complaint.
struct BankedEntry {
    // no_bank until resolve() places the entry by its address; it stays no_bank where the address
    // lies outside every bank, which check_entries refuses.
    std::uint32_t bank = no_bank;
    std::uint16_t address = 0;
    // Put as it stands before the reason, so it brings its own file and line; empty for entries
    // from the options, symbols and the format's own list.
    std::string where;
};

// A name of a fixed bank's address that other banks refer to.
struct FixedName {
    // Part of the match, not just the address: gather skips a name whose bank is the one being
    // written, since that bank defines the label itself.
    std::uint32_t bank = 0;
    std::uint16_t address = 0;
    std::string name;
};

// Everything read, with every bank written or resolved.
struct Banked {
    // A reference: the options must outlive this.
    const Options& options;
    BankLayout layout;
    // Bank N's bytes begin at N * layout.size. For Intel HEX and snapshots the file's own bytes
    // are replaced by the decoded image before anything is indexed so.
    std::string content;                // the whole image
    // Indexed as content is, so the same bank offset serves both. Empty means that no byte is
    // missing, and must be tested before indexing.
    std::vector<std::uint8_t> present;  // of Intel HEX: 1 where it gives a byte; else empty
    FileContents contents;
    // no_bank for a snapshot, whose entries and labels may lie in different pages and so are
    // resolved one by one from their addresses.
    std::uint32_t header_bank = 0;  // of what the format says: bank 0's, or placed by address
    std::vector<BankedEntry> entries;
    BlockList blocks;                                    // every *_banks entry resolved
    std::vector<std::uint32_t> inline_banks;             // of options.inline_data, resolved
    std::vector<std::uint32_t> no_return_banks;          // of options.no_return, resolved
    std::vector<NamedAddress> named;                     // banks resolved
    // Filled by find_cross_references before the first analysis with names. It stays empty where
    // no bank is fixed, and its users test for that before indexing by bank.
    std::vector<std::vector<OutsideReference>> outside;  // of each bank, where banks are fixed
    std::vector<FixedName> fixed_names;                  // in address order
    std::vector<std::pair<std::uint32_t, Block>> banked_blocks;  // by bank, then in order
};

// What of sorted (in bank order) lies in bank.
template <typename T, typename BankOf>
std::span<const T> in_bank(const std::vector<T>& sorted, std::uint32_t bank, BankOf bank_of) {
    // Two binary searches find the run of items of this bank, so sorted must already be ordered by
    // the same bank number. With banks 0, 0, 2, 2, 3 and bank 2, first is index 2 and last index
    // 4: a span of two. The span points into the vector, which must not grow while it is in use.
    const auto first = std::partition_point(sorted.begin(), sorted.end(),
                                            [&](const T& item) { return bank_of(item) < bank; });
    const auto last = std::partition_point(first, sorted.end(),
                                           [&](const T& item) { return bank_of(item) <= bank; });
    return {sorted.data() + (first - sorted.begin()), static_cast<std::size_t>(last - first)};
}

// Everything of a bank together, in its order, so that each bank finds its own at once
// however many banks there are.
void sort_by_bank(Banked& b) {
    // The sorts are stable so that items of one bank keep the order they were given in; entries
    // from the options thus stay ahead of those from files. Items left at no_bank form a run of
    // their own, which gather asks for by that number.
    const auto by_bank = [](const auto& one, const auto& other) { return one.bank < other.bank; };
    std::stable_sort(b.entries.begin(), b.entries.end(), by_bank);
    std::stable_sort(b.named.begin(), b.named.end(), by_bank);
    std::stable_sort(b.blocks.comments.begin(), b.blocks.comments.end(), by_bank);
    // A block and its bank lie in two parallel lists, and sorting either alone would part them;
    // they are paired first and the pairs sorted. The inline data and no-return lists stay
    // unsorted, as gather walks them whole.
    for (std::size_t k = 0; k < b.blocks.blocks.size(); ++k)
        b.banked_blocks.push_back({b.blocks.block_banks[k], b.blocks.blocks[k]});
    std::stable_sort(b.banked_blocks.begin(), b.banked_blocks.end(),
                     [](const auto& one, const auto& other) { return one.first < other.first; });
}

// Needs at least one bank, or the subtraction would wrap. With four banks, bank 7 gives "no bank 7
// (banks 0 to 3)".
std::string bank_refusal(const BankLayout& layout, std::uint32_t bank) {
    return "no bank " + std::to_string(bank) + " (banks 0 to " +
           std::to_string(bank_count(layout) - 1) + ")";
}

// A bank written, or that of the address; the reason where the bank is none of the image's.
std::string resolve(const BankLayout& layout, std::uint32_t& bank, std::uint16_t address) {
    // An address that no bank holds leaves no_bank in place and is no error here; a caller that
    // needs a bank must test for it. A bank given outright has just its number checked, not
    // whether it holds the address.
    if (bank == no_bank) {
        bank = bank_of(layout, address);
        return {};
    }
    return bank < bank_count(layout) ? std::string() : bank_refusal(layout, bank);
}

int resolve_all(const std::string& where, const BankLayout& layout,
                std::vector<std::uint32_t>& banks, auto address_of) {
    // Works in place and stops at the first refusal. banks must run parallel to the list that
    // address_of indexes, as k is used for both.
    for (std::size_t k = 0; k < banks.size(); ++k)
        if (const std::string refusal = resolve(layout, banks[k], address_of(k)); !refusal.empty())
            return complain(where + refusal, status_input);
    return 0;
}

int read_layout(Banked& b) {
    const Options& options = b.options;
    // An option given outright wins over the mapper's preset, for the size, the origin and the
    // window alike.
    const MapperPreset preset = mapper_preset(options.mapper);
    const std::uint32_t size = options.bank_size != 0 ? options.bank_size : preset.size;
    const std::uint16_t origin = options.origin_given ? options.origin : preset.origin;
    // Three steps: the window asked for, else the mapper's, else the origin. With no mapper and
    // just an origin of 4000, the switched banks are therefore all seen at 4000.
    const std::uint16_t window =
        options.bank_window.value_or(options.mapper != Mapper::none ? preset.window : origin);
    // A copy, since the options are const and the mapper may add bank 0 to those asked for.
    std::vector<std::uint32_t> fixed = options.fixed_banks;
    if (preset.bank_0_fixed) fixed.push_back(0);
    const std::string refusal = make_layout(size, static_cast<std::uint32_t>(b.content.size()),
                                            origin, window, fixed, b.layout);
    return refusal.empty() ? 0 : complain(shown_name(options.input) + ": " + refusal, status_input);
}

// A 128K snapshot's pages: 5 fixed at 4000, 2 at 8000, the others at C000, the one paged
// there first.
int read_pages(Banked& b, FileFormat format) {
    const Options& options = b.options;
    const std::string shown = shown_name(options.input);
    // Page size and places are set by the machine, so options that would lay the banks out
    // otherwise are refused rather than ignored.
    if (banks_asked(options))
        return complain(
            shown + ": a 128K snapshot's pages are its banks: no --bank-size or --mapper",
            status_input);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(b.content.data());
    file_loaders::SpectrumPages pages;
    const file_loaders::Bytes file{bytes, b.content.size()};
    // Passing pages asks the loader for the 128K pages besides the 64 KiB view; they come back
    // empty for a 48K snapshot, which is refused below.
    const FileLoad loaded = format == FileFormat::sna
                                ? file_loaders::load_sna(file, view, b.contents, &pages)
                                : file_loaders::load_z80(file, view, b.contents, &pages);
    if (!loaded.ok()) {
        std::string where = shown + ": ";
        if (loaded.offset) where += "offset " + std::to_string(*loaded.offset) + ": ";
        return complain(where + loaded.error, status_input);
    }
    if (pages.bytes.empty()) return complain(shown + ": a 48K snapshot has no banks", status_input);
    // From here content is the pages end to end, no longer the file. bytes and file pointed into
    // the old content and must not be used after this.
    b.content.assign(pages.bytes.begin(), pages.bytes.end());
    const std::uint32_t fixed[] = {file_loaders::page_at_4000, file_loaders::page_at_8000};
    make_layout(0x4000, static_cast<std::uint32_t>(b.content.size()), 0, 0xC000, fixed, b.layout);
    // Set by hand, since a fixed bank's usual place, origin + N * size, would be 14000 for page 5,
    // beyond the 64 KiB.
    b.layout.base[file_loaders::page_at_4000] = 0x4000;
    b.layout.base[file_loaders::page_at_8000] = 0x8000;
    // bank_of falls back on the start bank, so an address from C000 up written without a bank
    // means the page that was paged in when the snapshot was taken.
    b.layout.start = pages.paged;
    // The snapshot's entries and labels are for the whole 64 KiB, not for bank 0: one at 8100 must
    // go to page 2, one at C100 to the paged bank.
    b.header_bank = no_bank;
    return 0;
}

bool holds_pages(FileFormat format) {
    return format == FileFormat::sna || format == FileFormat::z80;
}

// The image, and what its format says of its first bank.
int read_image(Banked& b, const Outputs& outputs, bool read) {
    // read tells that content was filled by the caller already; a file is not read twice, which
    // matters for standard input. The size and emptiness checks below hold for both ways.
    const Options& options = b.options;
    if (!read)
        if (const int status =
                read_or_complain(options.input, b.content, longest_banked_image, outputs))
            return status;
    const std::string shown = shown_name(options.input);
    if (b.content.size() > longest_banked_image)
        return complain(shown + ": longer than 16 MiB", status_input);
    if (b.content.empty()) return complain(shown + ": holds no bytes", status_input);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(b.content.data());
    const FileFormat format = options.format == InputFormat::automatic
                                  ? detect_file_format({bytes, b.content.size()}, options.input)
                                  : file_format(options.format);
    // Snapshots leave here because their layout comes from the pages; the other formats get theirs
    // from the options through read_layout.
    if (holds_pages(format)) return read_pages(b, format);
    if (format == FileFormat::intel_hex) {
        std::vector<std::uint8_t> image;
        const LoadResult loaded =
            file_loaders::load_long_intel_hex(b.content, image, b.present, longest_banked_image);
        if (!loaded.ok())
            return complain(at_line(options.input, loaded.line) + std::string(loaded.error),
                            status_input);
        // The start address comes without a bank, so check_entries places it by address once the
        // layout is known.
        if (loaded.start) b.entries.push_back({no_bank, *loaded.start, at_line(options.input, 0)});
        // The decoded image takes the place of the text before read_layout, which counts banks
        // from content's size. Records may be valid and yet give no data, hence the second test
        // for emptiness.
        b.content.assign(image.begin(), image.end());
        if (b.content.empty()) return complain(shown + ": holds no bytes", status_input);
        return read_layout(b);
    }
    if (format != FileFormat::binary && format != FileFormat::msxrom)
        return complain(
            shown +
                ": banks of a binary, Intel HEX, an MSX cartridge or a 128K snapshot only, not " +
                std::string(file_format_name(format)),
            status_input);
    // The layout must come first: the cartridge's header is read at bank 0's base and over bank
    // 0's length.
    if (const int status = read_layout(b)) return status;
    // A plain binary says nothing of itself, so its layout is all there is to read.
    if (format != FileFormat::msxrom) return 0;
    // The cartridge's header lies in its first bank.
    const FileLoad loaded =
        load_file(format, {bytes, bank_length(b.layout, 0)}, b.layout.base[0], view, b.contents);
    if (loaded.ok()) return 0;
    std::string where = shown + ": ";
    if (loaded.offset) where += "offset " + std::to_string(*loaded.offset) + ": ";
    return complain(where + loaded.error, status_input);
}

int read_blocks(Banked& b, const Outputs& outputs) {
    // The format's blocks come with no banks, so block_banks is filled here to match them one for
    // one. This must precede read_block_file: assign replaces the whole list and would wipe the
    // banks read from the user's file.
    add_file_blocks(b.contents, b.blocks);
    b.blocks.block_banks.assign(b.blocks.blocks.size(), b.header_bank);
    for (BlockComment& comment : b.blocks.comments) comment.bank = b.header_bank;
    for (const std::uint16_t entry : b.contents.entries)
        b.entries.push_back({b.header_bank, entry, ""});
    if (b.options.blocks == nullptr) return 0;
    std::string content;
    TextError error;
    const char* name = b.options.blocks;
    if (const int status = read_text_file(name, content, outputs)) return status;
    if (!read_block_file(content, b.blocks, error, true))
        return complain(at_line(name, error.line) + error.reason, status_input);
    // Placements move banks, and bank_of goes by where banks are seen, so they are applied before
    // any address is resolved. The number is checked first because it then indexes the layout. A
    // later placement of the same bank replaces an earlier one.
    for (const BankPlacement& placement : b.blocks.placements) {
        std::string refusal = placement.bank < bank_count(b.layout)
                                  ? placement_refusal(b.layout, placement.bank, placement.address)
                                  : bank_refusal(b.layout, placement.bank);
        if (!refusal.empty())
            return complain(at_line(name, placement.line) + refusal, status_input);
        b.layout.base[placement.bank] = placement.address;
    }
    // Kept with their lines for the complaint; their banks are resolved later, in check_entries,
    // together with the entries from elsewhere.
    for (std::size_t k = 0; k < b.blocks.entries.size(); ++k)
        b.entries.push_back(
            {b.blocks.entry_banks[k], b.blocks.entries[k], at_line(name, b.blocks.entry_lines[k])});
    const std::string where = shown_name(name) + ": ";
    BlockList& list = b.blocks;
    // A block's bank is found from its first address alone.
    if (const int status = resolve_all(where, b.layout, list.block_banks,
                                       [&](std::size_t k) { return list.blocks[k].first; }))
        return status;
    if (const int status = resolve_all(where, b.layout, list.inline_banks,
                                       [&](std::size_t k) { return list.inline_data[k].routine; }))
        return status;
    if (const int status = resolve_all(where, b.layout, list.no_return_banks,
                                       [&](std::size_t k) { return list.no_return[k]; }))
        return status;
    for (BlockComment& comment : list.comments)
        if (const std::string refusal = resolve(b.layout, comment.bank, comment.address);
            !refusal.empty())
            return complain(where + refusal, status_input);
    return 0;
}

int read_symbols(Banked& b, const Outputs& outputs) {
    for (const char* file : b.options.symbol_files) {
        std::string content;
        TextError error;
        if (const int status = read_text_file(file, content, outputs)) return status;
        if (!read_symbol_file(content, b.named, error, true))
            return complain(at_line(file, error.line) + error.reason, status_input);
    }
    // add_file_labels appends, so the names from read on are the format's own and get its bank. It
    // runs after the user's files because it leaves out a label whose name is taken: the user's
    // name wins.
    const std::size_t read = b.named.size();
    add_file_labels(b.contents, b.named);
    for (std::size_t k = read; k < b.named.size(); ++k) b.named[k].bank = b.header_bank;
    for (NamedAddress& symbol : b.named) {
        if (const std::string refusal = resolve(b.layout, symbol.bank, symbol.address);
            !refusal.empty())
            return complain("symbol " + symbol.name + ": " + refusal, status_input);
        // A symbol marked as an entry but outside every bank stays a mere name, without complaint;
        // pushed as an entry it would be refused by check_entries.
        if (symbol.entry && symbol.bank != no_bank)
            b.entries.push_back({symbol.bank, symbol.address, ""});
    }
    return 0;
}

// Whether the entry's bank holds a byte at it.
bool holds_entry(const Banked& b, const BankedEntry& entry) {
    // The order of the tests matters: no_bank is no index, and bank_holds makes sure that the
    // address is not below the base subtracted next. With banks of 4000, bank 3 seen at 8000 and
    // address 8010, the index is C000 + 8010 - 8000 = C010.
    if (entry.bank == no_bank || !bank_holds(b.layout, entry.bank, entry.address)) return false;
    return b.present.empty() || b.present[std::size_t{entry.bank} * b.layout.size + entry.address -
                                          b.layout.base[entry.bank]] != 0;
}

// Every entry point lies in its bank.
int check_entries(Banked& b) {
    const Options& options = b.options;
    // Loading a snapshot or cartridge was handed the view as well; it is emptied so that
    // entry_refusal below is not asked about bytes left there.
    std::memset(view.present, 0, sizeof view.present);
    // Inserting the k-th at position k puts the options' entries first and in their own order: A,
    // B before a file's X give A, B, X.
    for (std::size_t k = 0; k < options.entries.size(); ++k)
        b.entries.insert(b.entries.begin() + static_cast<std::ptrdiff_t>(k),
                         {options.entry_banks[k], options.entries[k], ""});
    for (BankedEntry& entry : b.entries) {
        std::string refusal = resolve(b.layout, entry.bank, entry.address);
        // Being in range is not enough: the bank given may be seen elsewhere, be shorter, or have
        // a gap of Intel HEX at that address. The bank is named in the complaint where one is
        // known.
        if (refusal.empty() && !holds_entry(b, entry)) {
            refusal = entry_refusal(view, entry.address);  // the view holds none
            if (entry.bank != no_bank) refusal += " of bank " + bank_number(b.layout, entry.bank);
        }
        if (!refusal.empty()) return complain(entry.where + refusal, status_input);
    }
    return 0;
}

// What one bank's analysis takes.
struct BankWork {
    // The caller owns this and passes it in, so the lists the request was made from live on after
    // analyse_bank returns its Disassembly.
    std::vector<std::uint16_t> entries;
    BlockList blocks;
    std::vector<NamedAddress> named;
    std::vector<Symbol> symbols;
    std::vector<InlineData> inline_data;
    std::vector<std::uint16_t> no_return;
    std::vector<std::string> notes;
    std::string prefix;
};

void gather(const Banked& b, std::uint32_t bank, bool named, BankWork& work) {
    const BankLayout& layout = b.layout;
    // One BankWork serves bank after bank; without the reset the entries and blocks of earlier
    // banks would pile up in it.
    work = {};
    const auto bank_of_item = [](const auto& item) { return item.bank; };
    for (const BankedEntry& entry : in_bank(b.entries, bank, bank_of_item))
        work.entries.push_back(entry.address);
    for (const auto& [in, block] :
         in_bank(b.banked_blocks, bank, [](const auto& item) { return item.first; }))
        work.blocks.blocks.push_back(block);
    const BlockList& all = b.blocks;
    for (const BlockComment& comment : in_bank(all.comments, bank, bank_of_item))
        work.blocks.comments.push_back(comment);
    // Chosen with seen_from, not by bank alone: a routine in a fixed bank can be called from any
    // bank, and its inline data then follows the call in the caller's bank.
    for (std::size_t k = 0; k < all.inline_data.size(); ++k)
        if (seen_from(layout, all.inline_banks[k], bank))
            work.blocks.inline_data.push_back(all.inline_data[k]);
    // As with inline data, a call to a fixed bank's routine that does not return ends the code in
    // whichever bank makes it.
    for (std::size_t k = 0; k < all.no_return.size(); ++k)
        if (seen_from(layout, all.no_return_banks[k], bank))
            work.blocks.no_return.push_back(all.no_return[k]);
    const Options& options = b.options;
    for (std::size_t k = 0; k < options.inline_data.size(); ++k)
        if (seen_from(layout, b.inline_banks[k], bank))
            work.inline_data.push_back(options.inline_data[k]);
    for (std::size_t k = 0; k < options.no_return.size(); ++k)
        if (seen_from(layout, b.no_return_banks[k], bank))
            work.no_return.push_back(options.no_return[k]);
    const std::string number = bank_number(layout, bank);
    // Bank 3 of up to 256 gives "B03_", which keeps the made-up labels of different banks apart
    // where they share one symbol file.
    work.prefix = "B" + number + "_";
    // The first pass of find_cross_references stops here: it wants just the references, and the
    // fixed banks' names do not exist yet.
    if (!named) return;
    // The bank's own names, then those outside every bank, which mean the same from each of them.
    for (const std::uint32_t owner : {bank, no_bank})
        for (const NamedAddress& symbol : in_bank(b.named, owner, bank_of_item))
            work.named.push_back(symbol);
    // The fixed banks' names that this bank refers to, as equates.
    if (!b.outside.empty())
        for (const OutsideReference& reference : b.outside[bank])
            for (auto name =
                     std::lower_bound(b.fixed_names.begin(), b.fixed_names.end(), reference.to,
                                      [](const FixedName&one, std::uint16_t address) {
                                          return one.address < address;
                                      });
                 name != b.fixed_names.end() && name->address == reference.to; ++name)
                if (name->bank != bank && bank_holds(layout, name->bank, name->address))
                    work.named.push_back({name->name, name->address});
    // last is the address of the bank's last byte, not one past it: base 8000 with 4000 bytes ends
    // at BFFF. A shorter last bank shows its true end.
    const std::uint32_t base = layout.base[bank];
    const std::uint32_t last = base + bank_length(layout, bank) - 1;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string range = "0000-0000";
    // Digits are filled from the lowest up: base goes to places 3 down to 0 and last to 8 down to
    // 5, either side of the hyphen at 4. 8000 and BFFF give "8000-BFFF".
    for (int k = 0; k < 4; ++k) {
        range[3 - k] = digits[(base >> (4 * k)) & 0xF];
        range[8 - k] = digits[(last >> (4 * k)) & 0xF];
    }
    work.notes = b.contents.notes;
    // For a switched bank 3 of eight: "bank 03 of 00-07 at 8000-BFFF, switched".
    work.notes.push_back("bank " + number + " of " + bank_number(layout, 0) + "-" +
                         bank_number(layout, bank_count(layout) - 1) + " at " + range +
                         (layout.fixed[bank] ? ", always mapped" : ", switched"));
}

// The addresses of bank that other banks refer to, once each with every way they are.
std::vector<OutsideReference> incoming(const Banked& b, std::uint32_t bank) {
    // Matched by address alone, so it is asked of fixed banks only: an address in the switched
    // window would not tell which bank was meant. Several banks may name the same address, hence
    // the merge at the end.
    std::vector<OutsideReference> found;
    for (std::uint32_t other = 0; other < b.outside.size(); ++other) {
        if (other == bank) continue;
        for (const OutsideReference& reference : b.outside[other])
            if (bank_holds(b.layout, bank, reference.to)) found.push_back(reference);
    }
    merge_outside_references(found);
    return found;
}

// Analyses bank into analysis; with named, the symbols and the fixed banks' names too.
Disassembly analyse_bank(const Banked& b, std::uint32_t bank, bool named, BankWork& work) {
    // Gathers the bank's share of the input, lays its bytes into view where the CPU sees them,
    // adds what other banks call in it, then analyses. The result is spread over the returned
    // Disassembly, work, view and analysis, so it holds until the next call.
    gather(b, bank, named, work);
    // Clearing the marks is enough to drop the bank before: its bytes may remain in view but no
    // longer count as present.
    std::memset(view.present, 0, sizeof view.present);
    const std::uint32_t base = b.layout.base[bank];
    const std::uint32_t length = bank_length(b.layout, bank);
    // One offset for both content and present. The copy that follows needs base + length to stay
    // within 64 KiB, which the layout's checks on bank places are there to keep.
    const std::size_t first = std::size_t{bank} * b.layout.size;
    std::memcpy(view.bytes + base, b.content.data() + first, length);
    // A file without gaps marks the bank's whole length; Intel HEX copies its own marks, so that
    // bytes no record gave stay absent.
    if (b.present.empty())
        std::memset(view.present + base, 1, length);
    else
        std::memcpy(view.present + base, b.present.data() + first, length);
    // Just for a fixed bank in a named pass, as by then every bank's outside references have been
    // collected.
    const std::vector<OutsideReference> from_outside =
        named && b.layout.fixed[bank] && !b.outside.empty() ? incoming(b, bank)
                                                            : std::vector<OutsideReference>{};
    // A traced bank traces the code that other banks call too.
    if (!work.entries.empty())
        for (const OutsideReference& reference : from_outside)
            if (reference.code) work.entries.push_back(reference.to);
    // After the entries have grown by the calls from other banks, since the symbols are chosen
    // with the entries at hand and the request takes both.
    work.symbols = usable_symbols(work.named, view, work.entries);
    const ImageRequest request = image_request(b.options, work.entries, work.blocks, work.symbols,
                                               work.inline_data, work.no_return, work.notes);
    analysis.made_up_prefix = work.prefix;
    Disassembly disassembly = analyse_image(view, request, analysis);
    // Labels are added to a finished analysis, so this must follow analyse_image and precede any
    // reading of names from analysis.
    if (!from_outside.empty()) label_from_outside(view, from_outside, analysis);
    return disassembly;
}

// Where banks are fixed: what each bank refers to outside itself, and the names of the
// fixed banks' addresses among them.
void find_cross_references(Banked& b) {
    // Without fixed banks an address elsewhere cannot be tied to one bank, so the extra passes are
    // skipped and outside stays empty.
    if (b.layout.fixed_list.empty()) return;
    BankWork work;
    b.outside.resize(bank_count(b.layout));
    // First pass, over every bank and without names. It must be complete before the second, which
    // labels a fixed bank from the references of all the others. Each bank's references are taken
    // at once, before the next overwrites view and analysis.
    for (std::uint32_t bank = 0; bank < bank_count(b.layout); ++bank) {
        analyse_bank(b, bank, false, work);
        b.outside[bank] = outside_references(view, analysis);
    }
    // Second pass, over the fixed banks: each is analysed again with its symbols and its outside
    // references labelled, so that the names recorded here are those its own source will define.
    for (const std::uint32_t bank : b.layout.fixed_list) {
        analyse_bank(b, bank, true, work);
        for (const OutsideReference& reference : incoming(b, bank)) {
            const Label label = label_at(analysis, reference.to);
            // An address inside a labelled item, such as name + 2, has no label of its own to
            // share and is left out. The name is copied because the next analysis replaces the one
            // it is read from.
            if (!label.name.empty() && label.offset == 0)
                b.fixed_names.push_back({bank, reference.to, std::string(label.name)});
        }
    }
    // gather looks names up by address with a binary search when the banks are written, which
    // needs this order.
    std::stable_sort(
        b.fixed_names.begin(), b.fixed_names.end(),
        [](const FixedName& one, const FixedName& other) { return one.address < other.address; });
}

bool names_files(const char* name) {
    std::string path;
    int descriptor = -1;
    const platform::system::PathKind kind = platform::system::output_path(name, path, descriptor);
    return kind == platform::system::PathKind::missing ||
           kind == platform::system::PathKind::regular;
}

// Every bank but one of Intel HEX that no record gave a byte of.
bool holds_bytes(const Banked& b, std::uint32_t bank) {
    // Where bytes 1 and 2 of four banks' worth of HEX have no records, banks 0 and 3 are written
    // under their own numbers: a skipped bank does not shift the rest.
    if (b.present.empty()) return true;
    const auto first = b.present.begin() + static_cast<std::ptrdiff_t>(bank * b.layout.size);
    return std::find(first, first + bank_length(b.layout, bank), 1) !=
           first + bank_length(b.layout, bank);
}

// The sources, to files or in turn to the one output, and each bank's symbols where asked.
int write_each_bank(Banked& b, bool to_files, const std::string& stem_name,
                    platform::OutputFile* symbols) {
    const Options& options = b.options;
    static platform::OutputFile output;
    const auto failed = [&](const std::string& name, int error) {
        return complain(platform::output_failure(output, name, error), status_input);
    };
    // The one output is opened once here and finished after the loop, so the banks follow each
    // other in it; with a file a bank, both steps happen inside the loop.
    if (!to_files)
        if (const int error = platform::open_output_file(output, options.output))
            return failed(shown_output(options.output), error);
    const Comments comments{options.address, options.bytes, options.timing, options.xref};
    const std::string shown = shown_name(options.input);
    platform::system::FileId input_id;
    // Compared by file identity, so the input is recognised under another path too. Standard input
    // has no name to compare.
    const bool input_named = std::string_view(options.input) != "-" &&
                             platform::system::name_id(options.input, input_id);
    BankWork work;
    for (std::uint32_t bank = 0; bank < bank_count(b.layout); ++bank) {
        // Skipped before anything is opened, so a bank without bytes leaves no empty file behind.
        if (!holds_bytes(b, bank)) continue;
        const std::string number = bank_number(b.layout, bank);
        const std::string name = bank_file_name(to_files ? options.output : stem_name, number);
        if (to_files) {
            // Tested for each bank's name, as the number makes a new one each time, and before the
            // file is opened. An output that does not exist has no identity and passes. Files of
            // earlier banks are already finished when a later one is refused.
            platform::system::FileId id;
            if (input_named && platform::system::name_id(name.c_str(), id) && id == input_id)
                return complain(
                    "output " + name + " is the input " + shown + " (see kiro-disasm --help)",
                    status_usage);
            if (const int error = platform::open_output_file(output, name.c_str()))
                return failed(name, error);
        }
        Disassembly disassembly = analyse_bank(b, bank, true, work);
        if (options.verbose) say("bank " + number + " " + analysis_summary(view, analysis), 2);
        // Declared outside the condition so that the list handed to disassembly still exists when
        // write_source runs; without xref it is empty.
        std::vector<Reference> references;
        if (options.xref) references = find_references(view, analysis);
        disassembly.references = references;
        write_source(disassembly, comments, {shown, options.input, name}, output.buffer);
        if (symbols != nullptr) write_symbol_file(disassembly, false, symbols->buffer, number);
        if (to_files)
            if (const int error = platform::finish_output_file(output)) return failed(name, error);
    }
    if (!to_files)
        if (const int error = platform::finish_output_file(output))
            return failed(shown_output(options.output), error);
    return 0;
}

int write_banks(Banked& b) {
    const Options& options = b.options;
    // A file a bank; a device or descriptor (/dev/null, /dev/stdout) takes them in turn.
    const bool to_files = options.output != nullptr && std::string_view(options.output) != "-" &&
                          names_files(options.output);
    const bool gnu_style = options.syntax == SyntaxName::sdas || options.syntax == SyntaxName::gas;
    std::string input_stem = std::string_view(options.input) == "-" ? "source" : options.input;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name. "roms/game.bin" becomes "game.bin", then "game".
    input_stem = input_stem.substr(input_stem.find_last_of('/') + 1);
    // A dot in first place is part of the name: ".rom" keeps it and is not cut to nothing.
    if (const std::size_t dot = input_stem.find_last_of('.'); dot != std::string::npos && dot > 0)
        input_stem.resize(dot);
    const std::string stem_name = input_stem + (gnu_style ? ".s" : ".asm");
    // Every bank's labels in one symbol file, as rgbds writes them.
    static platform::OutputFile symbols;
    const bool with_symbols = options.write_symbols != nullptr;
    const auto failed = [&](int error) {
        return complain(
            platform::output_failure(symbols, shown_output(options.write_symbols), error),
            status_input);
    };
    // Opened before the first bank, as each bank adds its labels in turn; it is finished only when
    // every source was written, and abandoned where one failed.
    if (with_symbols)
        if (const int error = platform::open_output_file(symbols, options.write_symbols))
            return failed(error);
    if (const int status =
            write_each_bank(b, to_files, stem_name, with_symbols ? &symbols : nullptr)) {
        if (with_symbols) platform::abandon_output_file(symbols);
        return status;
    }
    if (with_symbols)
        if (const int error = platform::finish_output_file(symbols)) return failed(error);
    return 0;
}

}  // namespace

bool holds_spectrum_pages(const Options& options, std::string_view content) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    const FileFormat format = options.format == InputFormat::automatic
                                  ? detect_file_format({bytes, content.size()}, options.input)
                                  : file_format(options.format);
    // Other formats are answered without loading anything.
    if (!holds_pages(format)) return false;
    file_loaders::SpectrumPages pages;
    FileContents contents;
    const file_loaders::Bytes file{bytes, content.size()};
    // A full load just to learn whether there are pages: it is handed the shared view, so it must
    // not run between a bank's analysis and its use. The contents and pages are dropped, and
    // read_pages loads the file again.
    const FileLoad loaded = format == FileFormat::sna
                                ? file_loaders::load_sna(file, view, contents, &pages)
                                : file_loaders::load_z80(file, view, contents, &pages);
    // One that cannot give its pages says why in a run over banks.
    return !pages.bytes.empty() || !loaded.ok();
}

int run_banks(const Options& options, const Outputs& outputs, std::optional<std::string> content) {
    // The empty braces make header_bank 0, so what a format says belongs to bank 0 unless
    // read_pages changes it.
    Banked b{options, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    const bool read = content.has_value();
    if (read) b.content = std::move(*content);
    // The order is needed: the image gives the layout, the block file may then move banks, and
    // only after that can an address be turned into a bank.
    if (const int status = read_image(b, outputs, read)) return status;
    if (const int status = read_blocks(b, outputs)) return status;
    // Copied because resolving writes the banks in place and the options are const.
    b.inline_banks = options.inline_banks;
    b.no_return_banks = options.no_return_banks;
    if (const int status = resolve_all("", b.layout, b.inline_banks, [&](std::size_t k) {
            return options.inline_data[k].routine;
        }))
        return status;
    if (const int status = resolve_all("", b.layout, b.no_return_banks,
                                       [&](std::size_t k) { return options.no_return[k]; }))
        return status;
    if (const int status = read_symbols(b, outputs)) return status;
    if (const int status = check_entries(b)) return status;
    // Sorted once nothing more is added or resolved: an item added later, or one whose bank
    // changed, would be missed by in_bank's binary search.
    sort_by_bank(b);
    find_cross_references(b);
    return write_banks(b);
}

}  // namespace kiro::disasm
