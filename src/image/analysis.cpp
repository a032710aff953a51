// SPDX-License-Identifier: MIT
// Classifying an image: forced blocks first, then code blocks, then tracing from the entry
// points (or linear decoding without them), asking the rules of tracer.h at every
// instruction, then the labels.
#include "kiro/analysis.h"

#include <algorithm>
#include <cstring>

#include "image/reference_filter.h"
#include "image/tracer.h"

namespace kiro {
namespace tracing {

std::size_t Tracer::room(std::uint32_t address) const {
    // Four free bytes, the common case, read as two words (an address of data is present).
    if (address + 4 <= image_size) {
        static_assert(sizeof(Item) == 1);
        std::uint32_t items = 0;
        std::uint32_t flags = 0;
        std::memcpy(&items, out.item + address, 4);
        std::memcpy(&flags, out.flags + address, 4);
        constexpr std::uint32_t each = 0x01010101u;
        if (items == each * static_cast<std::uint8_t>(Item::data) && (flags & each * forced) == 0)
            return 4;
    }
    std::size_t size = 0;
    while (size < 4 && address + size < image_size) {
        const std::uint32_t at = address + size;
        if (!image.present[at] || out.item[at] != Item::data || (out.flags[at] & forced)) break;
        ++size;
    }
    return size;
}

Instruction Tracer::place(std::uint16_t address) {
    const std::size_t size = room(address);
    if (size == 0) return {};
    const Instruction instruction = decode({image.bytes + address, size}, address, out.set);
    if (instruction.length == 0) return instruction;
    out.item[address] = Item::code;
    for (std::size_t k = 1; k < instruction.length; ++k) out.item[address + k] = Item::code_rest;
    return instruction;
}

Instruction Tracer::read(std::uint16_t address) const {
    std::size_t size = 0;
    while (size < 4 && address + size < image_size && image.present[address + size]) ++size;
    return decode({image.bytes + address, size}, address, out.set);
}

void Tracer::queue(std::uint16_t address) {
    if (!image.present[address] || (out.flags[address] & queued)) return;
    out.flags[address] |= queued;
    out.pending[pending++] = address;
}

void Tracer::enter(std::uint16_t address) {
    if (!image.present[address]) return;
    out.flags[address] |= entered;
    queue(address);
}

std::optional<Instruction> Tracer::before(std::uint16_t address) const {
    if (address == 0) return {};
    const Item item = out.item[address - 1];
    if (item != Item::code && item != Item::code_rest) return {};
    const std::uint16_t start = item_start(out, static_cast<std::uint16_t>(address - 1));
    const Instruction instruction = read(start);
    if (instruction.length == 0 || start + instruction.length != address || ends_flow(instruction))
        return {};
    return instruction;
}

}  // namespace tracing

namespace {

using tracing::forced;
// What refers to a labelled item, which its made-up name shows: a call, a jump (or an entry),
// else data.
constexpr std::uint8_t called = 64;
constexpr std::uint8_t jumped_to = 128;
constexpr std::uint8_t data_used = 0;
static_assert(((called | jumped_to) & (tracing::forced | tracing::queued | tracing::pointer |
                                       tracing::entered | tracing::followed | tracing::returns)) ==
              0);

struct Walk {
    tracing::Tracer tracer;
    bool by_flow = true;  // from entry points, not every region from its first byte

    // The rules' verdict on an instruction just placed.
    tracing::Step ask(const Instruction& instruction) {
        tracing::Step step{instruction, instruction.address + 1u * instruction.length,
                           !tracing::ends_flow(instruction)};
        const std::span<const tracing::Rule> rules =
            by_flow ? std::span<const tracing::Rule>(tracing::rules) : tracing::linear_rules;
        for (const tracing::Rule rule : rules) rule(tracer, step);
        return step;
    }

    // Code from address on by control flow, until it ends or meets what it cannot claim.
    void trace(std::uint32_t address) {
        while (address < image_size) {
            const Instruction instruction = tracer.place(static_cast<std::uint16_t>(address));
            if (instruction.length == 0) return;
            const tracing::Step step = ask(instruction);
            if (!step.goes_on) return;
            address = step.next;
        }
    }

    // Code from first to last whatever the flow, then on by control flow when tracing.
    // Bytes that no whole instruction fits stay data up to the next barrier.
    void decode_range(std::uint32_t first, std::uint32_t last) {
        std::uint32_t address = first;
        bool flows_on = true;
        while (address <= last && address < image_size) {
            const Instruction instruction = tracer.place(static_cast<std::uint16_t>(address));
            if (instruction.length == 0) {
                address += tracer.room(address) + 1;
                flows_on = false;
                continue;
            }
            const tracing::Step step = ask(instruction);
            flows_on = step.goes_on;
            address = step.next;
        }
        if (by_flow && flows_on && address < image_size)
            tracer.queue(static_cast<std::uint16_t>(address));
    }

    void drain() {
        while (tracer.pending > 0) trace(tracer.out.pending[--tracer.pending]);
    }
};

// A code block only undoes an earlier block: its decoding comes after all of them.
void force(const Image& image, const Block& block, Analysis& out) {
    const bool words = block.kind == BlockKind::words || block.kind == BlockKind::pointers;
    const Item item = block.kind == BlockKind::text ? Item::text : words ? Item::word : Item::data;
    for (std::uint32_t address = block.first; address <= block.last; ++address) {
        if (!image.present[address]) continue;
        out.item[address] = item;
        out.flags[address] &= static_cast<std::uint8_t>(~tracing::pointer);
        if (block.kind == BlockKind::code)
            out.flags[address] &= static_cast<std::uint8_t>(~forced);
        else
            out.flags[address] |= forced;
        if (block.kind == BlockKind::pointers) out.flags[address] |= tracing::pointer;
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
    return static_cast<std::uint16_t>(image.bytes[address & 0xFFFF] |
                                      image.bytes[(address + 1) & 0xFFFF] << 8);
}

void label(const Image& image, std::uint16_t target, std::uint8_t kind, Analysis& out) {
    if (!image.present[target]) return;
    const std::uint16_t start = item_start(out, target);
    out.labelled[start] = 1;
    out.flags[start] |= kind;
}

std::uint8_t reference_kind(const Instruction& instruction) {
    if (!instruction.target || instruction.flow == Flow::none) return data_used;
    return instruction.flow == Flow::call || instruction.flow == Flow::restart ? called : jumped_to;
}

void place_labels(const Image& image, Analysis& out) {
    for (std::size_t k = 0; k < out.jump_table_count; ++k)
        label(image, out.jump_tables[k].table,
              out.jump_tables[k].kind == TableKind::jump_row ? jumped_to : data_used, out);
    for (std::uint32_t address = 0; address < image_size; ++address) {
        if (out.flags[address] & tracing::entered)
            label(image, static_cast<std::uint16_t>(address), jumped_to, out);
        if (out.item[address] == Item::word) {
            label(image, word_at(image, address),
                  out.flags[address] & tracing::pointer ? data_used : jumped_to, out);
        } else if (out.item[address] == Item::code) {
            std::size_t length = 1;
            while (length < 4 && address + length < image_size &&
                   out.item[address + length] == Item::code_rest)
                ++length;
            if (!detail::may_refer(image.bytes + address, length)) continue;
            const Instruction instruction = decode({image.bytes + address, length},
                                                   static_cast<std::uint16_t>(address), out.set);
            if (const std::optional<std::uint16_t> referred = referenced_address(instruction))
                label(image, *referred, reference_kind(instruction), out);
        }
    }
}

// The made-up name of a labelled address that no symbol names: a letter for what refers to
// it, then the address in four hex digits.
void make_up_name(std::uint16_t address, std::uint8_t flags, char* name) {
    static constexpr char digits[] = "0123456789ABCDEF";
    name[0] = flags & called ? 'C' : flags & jumped_to ? 'L' : 'D';
    for (int k = 0; k < 4; ++k) name[1 + k] = digits[(address >> (12 - 4 * k)) & 0xF];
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
        if (out.labelled[address] && !out.symbol[address])
            make_up_name(static_cast<std::uint16_t>(address), out.flags[address],
                         out.made_up[address]);
    }
}

}  // namespace

void analyse(const Image& image, const AnalysisOptions& options, Analysis& out) {
    for (std::size_t address = 0; address < image_size; ++address)
        out.item[address] = image.present[address] ? Item::data : Item::absent;
    std::memset(out.labelled, 0, sizeof out.labelled);
    std::memset(out.symbol, 0, sizeof out.symbol);
    std::memset(out.flags, 0, sizeof out.flags);
    out.jump_table_count = 0;
    out.symbols = options.symbols;
    out.set = options.set;

    for (const Block& block : options.blocks) force(image, block, out);
    pair_words(image, out);

    Walk walk{{image, options, out}, !options.entries.empty() || options.vectors};
    for (const Block& block : options.blocks)
        if (block.kind == BlockKind::code && block.first <= block.last)
            walk.decode_range(block.first, block.last);
    if (walk.by_flow) {
        for (std::uint32_t address = 0; address < image_size; ++address)
            if (out.item[address] == Item::word && !(out.flags[address] & tracing::pointer))
                walk.tracer.queue(word_at(image, address));
        if (options.vectors) {
            for (std::uint16_t vector = 0; vector <= 0x38; vector += 8) walk.tracer.enter(vector);
            walk.tracer.enter(0x66);
        }
        for (const std::uint16_t entry : options.entries) walk.tracer.enter(entry);
        walk.drain();
    } else {
        for (std::uint32_t address = 0; address < image_size; ++address) {
            if (out.item[address] != Item::data || (out.flags[address] & forced)) continue;
            walk.decode_range(address, image_size - 1);
            break;  // decode_range passes every barrier and goes on to the end
        }
    }
    place_labels(image, out);
    name_labels(image, options, out);
}

std::optional<std::uint16_t> referenced_address(const Instruction& instruction) {
    if (instruction.target)
        return instruction.flow == Flow::none ? std::nullopt : instruction.target;
    for (const Operand& operand : instruction.operand_list()) {
        if (operand.kind == OperandKind::memory) return operand.value;
        if (operand.kind != OperandKind::immediate16 || instruction.mnemonic != Mnemonic::ld)
            continue;
        const Register pair = instruction.operands[0].reg;
        if (pair == Register::hl || pair == Register::de || pair == Register::sp ||
            pair == Register::ix || pair == Register::iy)
            return operand.value;
    }
    return std::nullopt;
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

const JumpTable* jump_table_at(const Analysis& analysis, std::uint16_t address) {
    if (!(analysis.flags[address] & tracing::followed)) return nullptr;
    for (std::size_t k = 0; k < analysis.jump_table_count; ++k)
        if (analysis.jump_tables[k].jump == address) return &analysis.jump_tables[k];
    return nullptr;
}

bool returns_through_hl(const Analysis& analysis, std::uint16_t address) {
    return (analysis.flags[address] & tracing::returns) != 0;
}

std::uint16_t jump_target(const Image& image, const JumpTable& table, std::size_t k) {
    const auto at = [&](std::size_t offset) {
        return static_cast<std::uint16_t>(table.table + offset);
    };
    switch (table.kind) {
        case TableKind::words: return word_at(image, at(2 * k));
        case TableKind::jump_row: return at(3 * k);
        case TableKind::keyed: return word_at(image, at(3 * k + 1));
    }
    return 0;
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
