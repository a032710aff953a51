// SPDX-License-Identifier: MIT
// Reading the block file.
#include "source/block_file.h"

#include <algorithm>

#include "source/address_text.h"

namespace kiro::disasm {

// Reads a block file line by line into the parallel lists of a BlockList. Each line is split into
// words that view it, the first word picks the kind of line, and the address helper parses the
// addresses while holding them to one bank. A line is checked in full before anything of it is
// stored, and the first reason against it goes into error with its number. Once the lines are
// done, the comments are sorted and cut to one for each address and bank.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // Blanks at the end of a line bring at and end together at its size, which must not add an
        // empty word.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Lines are appended to list, which is not cleared first; after a failure it still holds what the
// earlier lines gave.
bool read_block_file(std::string_view text, BlockList& list, TextError& error, bool banked) {
    const bool read = for_each_line(text, [&](std::uint32_t number, std::string_view line) {
        const std::vector<std::string_view> words = words_of(line);
        // Returns false so that a check can set the error and leave in one statement.
        const auto fail = [&](std::string reason) {
            error = {number, std::move(reason)};
            return false;
        };
        // A # opens a comment only at the start of the first word; after an entry address it would
        // be one word too many.
        if (words.empty() || words[0].starts_with('#')) return true;
        std::uint32_t bank = no_bank;  // of the line's addresses
        // Parses word k into the given variable and notes its bank. Addresses must be asked for in
        // word order, since a later one is compared with the bank the earlier one left.
        const auto address = [&](std::size_t k, std::uint16_t& into) {
            if (k >= words.size()) return fail("missing address");
            const std::optional<BankedAddress> parsed = parse_banked_address(words[k]);
            if (!parsed) return fail("bad address '" + std::string(words[k]) + "'");
            if (parsed->bank != no_bank && !banked)
                return fail(
                    std::string("address '")
                        .append(words[k])
                        .append("' in a bank, but the image has no banks (see --bank-size)"));
            // Both ends must spell the bank alike: 3:0x4000 3:0x4FFF passes, while 3:0x4000 0x4FFF
            // fails, as the second has no_bank.
            if (k > 1 && parsed->bank != bank)
                return fail(std::string("'")
                                .append(words[k])
                                .append("' in another bank than '")
                                .append(words[1])
                                .append("'"));
            bank = parsed->bank;
            into = parsed->address;
            return true;
        };
        if (words[0] == "bank") {
            if (!banked) return fail("a bank, but the image has no banks (see --bank-size)");
            const std::optional<std::uint32_t> which =
                words.size() > 1 ? parse_number(words[1]) : std::nullopt;
            if (!which) return fail("bank takes a bank number and an address");
            std::uint16_t at = 0;
            if (!address(2, at)) return false;
            if (words.size() > 3 || bank != no_bank)
                return fail("bank takes a bank number and an address");
            list.placements.push_back({*which, at, number});
            return true;
        }
        if (words[0] == "entry" || words[0] == "noreturn") {
            std::uint16_t at = 0;
            // Comes before the word count, so a bare entry is told that its address is missing.
            if (!address(1, at)) return false;
            if (words.size() > 2) return fail(std::string(words[0]) + " takes one address");
            if (words[0] == "entry") {
                // The three lists grow together: one index finds an entry point, its line and its
                // bank.
                list.entries.push_back(at);
                list.entry_lines.push_back(number);
                list.entry_banks.push_back(bank);
            } else {
                list.no_return.push_back(at);
                list.no_return_banks.push_back(bank);
            }
            return true;
        }
        if (words[0] == "inline") {
            std::uint16_t routine = 0;
            if (!address(1, routine)) return false;
            if (words.size() != 3) return fail("inline takes an address and what follows");
            std::optional<InlineData> data = parse_inline_extent(words[2]);
            if (!data)
                return fail("bad inline data '" + std::string(words[2]) + "' " +
                            inline_extent_error);
            // The extent's parser leaves the routine 0, so it is filled in before the copy is
            // stored.
            data->routine = routine;
            list.inline_data.push_back(*data);
            list.inline_banks.push_back(bank);
            return true;
        }
        Block block;
        if (words[0] == "code")
            block.kind = BlockKind::code;
        else if (words[0] == "bytes")
            block.kind = BlockKind::bytes;
        else if (words[0] == "words")
            block.kind = BlockKind::words;
        else if (words[0] == "text")
            block.kind = BlockKind::text;
        else if (words[0] == "pointers")
            block.kind = BlockKind::pointers;
        else
            return fail("unknown block kind '" + std::string(words[0]) + "'");
        if (!address(1, block.first) || !address(2, block.last)) return false;
        // The end is the block's last address, not one past it, so equal addresses make a block of
        // one byte.
        if (block.last < block.first) return fail("end address before start address");
        list.blocks.push_back(block);
        list.block_banks.push_back(bank);
        if (words.size() > 3) {
            // The word views the line, so the distance between the two pointers is the comment's
            // offset. Cutting from there, rather than joining the words, keeps the spacing inside
            // the comment as written.
            const std::size_t from = static_cast<std::size_t>(words[3].data() - line.data());
            std::string_view comment = line.substr(from);
            while (comment.ends_with(' ') || comment.ends_with('\t')) comment.remove_suffix(1);
            list.comments.push_back({block.first, std::string(comment), bank});
        }
        return true;
    });
    // The last comment of an address (in a bank) stands.
    std::stable_sort(list.comments.begin(), list.comments.end(),
                     [](const BlockComment& a, const BlockComment& b) {
                         // Descending order, with comments of the same address and bank left in
                         // file order by the stable sort; the reversal then makes the list
                         // ascending and puts the latest of equals first, the one that unique
                         // keeps. With a at 10, b at 20 and c at 10, the sort gives b, a, c, the
                         // reversal c, a, b, and c and b remain. A plain ascending sort would keep
                         // a instead.
                         return a.address > b.address ||
                                (a.address == b.address && a.bank > b.bank);
                     });
    std::reverse(list.comments.begin(), list.comments.end());
    list.comments.erase(std::unique(list.comments.begin(), list.comments.end(),
                                    [](const BlockComment& a, const BlockComment& b) {
                                        return a.address == b.address && a.bank == b.bank;
                                    }),
                        list.comments.end());
    return read;
}

}  // namespace kiro::disasm
