// SPDX-License-Identifier: MIT
// Classifying an image: forced blocks first, then code blocks, then tracing from the entry
// points (or linear decoding without them), then the labels.
#include "kiro/analysis.h"

#include <algorithm>
#include <cstring>

namespace kiro {
namespace {

constexpr std::uint8_t forced = 1;  // a block fixed this address's kind
constexpr std::uint8_t queued = 2;  // on the pending list once already

struct Tracer {
    const Image& image;
    Analysis& out;
    std::size_t pending = 0;

    // How many of the bytes from address on an instruction may take: present, not yet
    // claimed, not forced, not past FFFF; at most 4.
    std::size_t room(std::uint32_t address) const {
        std::size_t size = 0;
        while (size < 4 && address + size < image_size) {
            const std::uint32_t at = address + size;
            if (!image.present[at] || out.item[at] != Item::data || (out.flags[at] & forced)) break;
            ++size;
        }
        return size;
    }

    // The instruction at address made code, or one of length 0 where it cannot stand.
    Instruction place(std::uint16_t address) {
        const std::size_t size = room(address);
        if (size == 0) return {};
        const Instruction instruction = decode({image.bytes + address, size}, address, out.set);
        if (instruction.length == 0) return instruction;
        out.item[address] = Item::code;
        for (std::size_t k = 1; k < instruction.length; ++k)
            out.item[address + k] = Item::code_rest;
        return instruction;
    }

    void queue(std::uint16_t address) {
        if (!image.present[address] || (out.flags[address] & queued)) return;
        out.flags[address] |= queued;
        out.pending[pending++] = address;
    }

    void follow(const Instruction& instruction) {
        if (instruction.target && instruction.flow != Flow::none &&
            instruction.flow != Flow::return_)
            queue(*instruction.target);
    }

    // Code from address on by control flow, until it ends or meets what it cannot claim.
    void trace(std::uint32_t address) {
        while (address < image_size) {
            const Instruction instruction = place(static_cast<std::uint16_t>(address));
            if (instruction.length == 0) return;
            follow(instruction);
            if (ends_flow(instruction)) return;
            address += instruction.length;
        }
    }

    // Code from first to last whatever the flow, then on by control flow when tracing.
    // Bytes that no whole instruction fits stay data up to the next barrier.
    void decode_range(std::uint32_t first, std::uint32_t last, bool tracing) {
        std::uint32_t address = first;
        bool flows_on = true;
        while (address <= last && address < image_size) {
            const Instruction instruction = place(static_cast<std::uint16_t>(address));
            if (instruction.length == 0) {
                address += room(address) + 1;
                flows_on = false;
                continue;
            }
            if (tracing) follow(instruction);
            flows_on = !ends_flow(instruction);
            address += instruction.length;
        }
        if (tracing && flows_on && address < image_size) queue(static_cast<std::uint16_t>(address));
    }

    void drain() {
        while (pending > 0) trace(out.pending[--pending]);
    }
};

// A code block only undoes an earlier block: its decoding comes after all of them.
void force(const Image& image, const Block& block, Analysis& out) {
    const Item item = block.kind == BlockKind::text    ? Item::text
                      : block.kind == BlockKind::words ? Item::word
                                                       : Item::data;
    for (std::uint32_t address = block.first; address <= block.last; ++address) {
        if (!image.present[address]) continue;
        out.item[address] = item;
        if (block.kind == BlockKind::code)
            out.flags[address] &= ~forced;
        else
            out.flags[address] |= forced;
    }
}

// Pairs of a word table, where both bytes are present; a byte left over stays data.
void pair_words(const Image& image, Analysis& out) {
    for (std::uint32_t address = 0; address < image_size; ++address) {
        if (out.item[address] != Item::word) continue;
        if (address + 1 < image_size && image.present[address + 1] &&
            out.item[address + 1] == Item::word) {
            out.item[address + 1] = Item::word_rest;
            ++address;
        } else {
            out.item[address] = Item::data;
        }
    }
}

std::uint16_t word_at(const Image& image, std::uint32_t address) {
    return static_cast<std::uint16_t>(image.bytes[address] | image.bytes[address + 1] << 8);
}

void label(const Image& image, std::uint16_t target, Analysis& out) {
    if (image.present[target]) out.labelled[item_start(out, target)] = 1;
}

void place_labels(const Image& image, Analysis& out) {
    for (std::uint32_t address = 0; address < image_size; ++address) {
        if (out.item[address] == Item::word) {
            label(image, word_at(image, address), out);
        } else if (out.item[address] == Item::code) {
            const Instruction instruction =
                decode({image.bytes + address, std::min<std::size_t>(4, image_size - address)},
                       static_cast<std::uint16_t>(address), out.set);
            if (instruction.target && instruction.flow != Flow::none)
                label(image, *instruction.target, out);
        }
    }
}

void name_labels(const Image& image, const AnalysisOptions& options, Analysis& out) {
    // Backwards, so that the first name of an address wins; the table counts 65534 names.
    for (std::size_t k = std::min<std::size_t>(options.symbols.size(), 0xFFFE); k-- > 0;)
        out.symbol[options.symbols[k].address] = static_cast<std::uint16_t>(k + 1);
    for (std::uint32_t address = 0; address < image_size; ++address) {
        if (!image.present[address]) continue;
        const Item item = out.item[address];
        if (out.symbol[address] && item != Item::code_rest && item != Item::word_rest)
            out.labelled[address] = 1;
        if (out.labelled[address] && !out.symbol[address]) {
            static constexpr char digits[] = "0123456789ABCDEF";
            char* name = out.made_up[address];
            name[0] = 'L';
            for (int k = 0; k < 4; ++k) name[1 + k] = digits[(address >> (12 - 4 * k)) & 0xF];
        }
    }
}

}  // namespace

void analyse(const Image& image, const AnalysisOptions& options, Analysis& out) {
    for (std::size_t address = 0; address < image_size; ++address)
        out.item[address] = image.present[address] ? Item::data : Item::absent;
    std::memset(out.labelled, 0, sizeof out.labelled);
    std::memset(out.symbol, 0, sizeof out.symbol);
    std::memset(out.flags, 0, sizeof out.flags);
    out.symbols = options.symbols;
    out.set = options.set;

    for (const Block& block : options.blocks) force(image, block, out);
    pair_words(image, out);

    Tracer tracer{image, out};
    const bool tracing = !options.entries.empty();
    for (const Block& block : options.blocks)
        if (block.kind == BlockKind::code && block.first <= block.last)
            tracer.decode_range(block.first, block.last, tracing);
    if (tracing) {
        for (std::uint32_t address = 0; address < image_size; ++address)
            if (out.item[address] == Item::word) tracer.queue(word_at(image, address));
        for (const std::uint16_t entry : options.entries) tracer.queue(entry);
        tracer.drain();
    } else {
        for (std::uint32_t address = 0; address < image_size; ++address) {
            if (out.item[address] != Item::data || (out.flags[address] & forced)) continue;
            tracer.decode_range(address, image_size - 1, false);
            break;  // decode_range passes every barrier and goes on to the end
        }
    }
    place_labels(image, out);
    name_labels(image, options, out);
}

std::uint16_t item_start(const Analysis& analysis, std::uint16_t address) {
    std::uint16_t start = address;
    for (int k = 0; k < 3 && start > 0; ++k) {
        const Item item = analysis.item[start];
        if (item != Item::code_rest && item != Item::word_rest) break;
        --start;
    }
    return start;
}

Label label_at(const Analysis& analysis, std::uint16_t address) {
    if (const std::uint16_t symbol = analysis.symbol[address])
        return {analysis.symbols[symbol - 1].name, 0};
    const std::uint16_t start = item_start(analysis, address);
    if (!analysis.labelled[start]) return {};
    const std::uint16_t offset = static_cast<std::uint16_t>(address - start);
    if (const std::uint16_t symbol = analysis.symbol[start])
        return {analysis.symbols[symbol - 1].name, offset};
    return {{analysis.made_up[start], 5}, offset};
}

}  // namespace kiro
