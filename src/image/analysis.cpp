// SPDX-License-Identifier: MIT
// Classifying an image: forced blocks first, then code blocks, then tracing from the entry
// points (or linear decoding without them), asking the rules of tracer.h at every
// instruction, then the labels.
#include "kiro/analysis.h"

#include <algorithm>
#include <cstring>

#include "image/analysis_state.h"
#include "image/reference_filter.h"
#include "image/tracer.h"

namespace kiro {
namespace tracing {

std::size_t Tracer::room(std::uint32_t address) const {
    // Four free bytes, the common case, read as two words (an address of data is present).
    if (address + 4 <= image_size) {
        static_assert(sizeof(Item) == 1);
        std::uint32_t items = 0;
        std::uint64_t flags = 0;
        std::memcpy(&items, out.item + address, 4);
        std::memcpy(&flags, out.flags + address, 8);
        constexpr std::uint32_t each_item = 0x01010101u;
        constexpr std::uint64_t each_flag = 0x0001000100010001u;
        if (items == each_item * static_cast<std::uint8_t>(Item::data) &&
            (flags & each_flag * forced) == 0)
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
    const Instruction instruction =
        decode({image.bytes + address, size}, address, out.set, out.cpu);
    if (instruction.length == 0) return instruction;
    out.item[address] = Item::code;
    for (std::size_t k = 1; k < instruction.length; ++k) out.item[address + k] = Item::code_rest;
    return instruction;
}

Instruction Tracer::read(std::uint16_t address) const {
    std::size_t size = 0;
    while (size < 4 && address + size < image_size && image.present[address + size]) ++size;
    return decode({image.bytes + address, size}, address, out.set, out.cpu);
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
constexpr std::uint16_t called = 64;
constexpr std::uint16_t jumped_to = 128;
constexpr std::uint16_t data_used = 0;
constexpr std::uint16_t closed = 256;           // passed over by the pass at work
constexpr std::uint16_t spelled_by_user = 512;  // a symbol is spelled as the made-up name
static_assert(((called | jumped_to | closed | spelled_by_user) &
               (tracing::forced | tracing::queued | tracing::pointer | tracing::entered |
                tracing::followed | tracing::returns)) == 0);

// The addresses still open to a pass, each found in near constant time however many
// closed ones lie between: a closed address has the flag `closed`, and skip[a] + 1 is an
// address past it to look on from.
struct OpenAddresses {
    std::uint16_t* flags;
    std::uint16_t* skip;

    void open(std::uint32_t address) { flags[address] &= static_cast<std::uint16_t>(~closed); }
    void close(std::uint32_t address) {
        flags[address] |= closed;
        skip[address] = static_cast<std::uint16_t>(address);
    }

    // The first open address from address on; image_size for none.
    std::uint32_t first_from(std::uint32_t address) {
        std::uint32_t found = address;
        while (found < image_size && (flags[found] & closed)) found = skip[found] + 1u;
        // Each closed address passed points at what was found, to be passed in one step.
        while (address < found) {
            const std::uint32_t next = skip[address] + 1u;
            skip[address] = static_cast<std::uint16_t>(found - 1);
            address = next;
        }
        return found;
    }
};

struct Walk {
    tracing::Tracer tracer;
    bool by_flow = true;  // from entry points, not every region from its first byte
    OpenAddresses unclaimed{tracer.out.flags, tracer.out.skip};
    bool skipping = false;  // code blocks at work: each passes what earlier ones claimed

    // Makes decode_range pass what is claimed in one step, or no longer.
    void skip_claimed(bool on) {
        skipping = on;
        if (!on) return;
        for (std::uint32_t at = 0; at < image_size; ++at)
            tracer.free(at) ? unclaimed.open(at) : unclaimed.close(at);
    }

    // The rules' verdict on an instruction just placed.
    tracing::Step ask(const Instruction& instruction) {
        tracing::Step step{instruction, instruction.address + 1u * instruction.length,
                           !ends_flow(instruction)};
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
            if (const std::uint32_t open = skipping ? unclaimed.first_from(address) : address;
                open != address) {
                address = open;  // past bytes already claimed, as one step each would
                flows_on = false;
                continue;
            }
            const Instruction instruction = tracer.place(static_cast<std::uint16_t>(address));
            if (skipping)
                for (std::size_t k = 0; k < instruction.length; ++k) unclaimed.close(address + k);
            if (instruction.length == 0) {
                address += tracer.room(address) + 1;
                // A gap in one step: the addresses the image does not hold hold no code.
                const Item* const items = tracer.out.item;
                address = static_cast<std::uint32_t>(
                    std::find_if(items + std::min(address, last + 1), items + last + 1,
                                 [](Item item) { return item != Item::absent; }) -
                    items);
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

// Each address of the blocks as the last block over it says; the blocks taken from the last,
// each address once. A code block only undoes an earlier block: its decoding comes after
// all of them.
void force(const Image& image, std::span<const Block> blocks, Analysis& out) {
    OpenAddresses unset{out.flags, out.skip};  // all open: the flags begin cleared
    for (std::size_t k = blocks.size(); k-- > 0;) {
        const Block& block = blocks[k];
        const bool words = block.kind == BlockKind::words || block.kind == BlockKind::pointers;
        const Item item = block.kind == BlockKind::text ? Item::text
                          : words                       ? Item::word
                                                        : Item::data;
        for (std::uint32_t address = unset.first_from(block.first); address <= block.last;
             address = unset.first_from(address + 1)) {
            unset.close(address);
            if (!image.present[address]) continue;
            out.item[address] = item;
            if (block.kind != BlockKind::code) out.flags[address] |= forced;
            if (block.kind == BlockKind::pointers) out.flags[address] |= tracing::pointer;
        }
    }
}

// Pairs of a word table, where both bytes are present; a byte left over stays data.
// Calls visit(address) for each address the image holds, in order, each gap passed in few
// steps.
template <typename Visit>
void for_each_present(const Image& image, Visit visit) {
    for (std::uint32_t address = 0; address < image_size; ++address) {
        if (!image.present[address]) address = next_present(image, address);
        if (address < image_size) visit(address);
    }
}

void pair_words(const Image& image, Analysis& out) {
    for (std::uint32_t address = next_present(image, 0); address < image_size;
         address = next_present(image, address + 1)) {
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

void label(const Image& image, std::uint16_t target, std::uint16_t kind, Analysis& out) {
    if (!image.present[target]) return;
    const std::uint16_t start = item_start(out, target);
    out.labelled[start] = 1;
    out.flags[start] |= kind;
}

std::uint16_t reference_kind(const Instruction& instruction) {
    if (!instruction.target || instruction.flow == Flow::none) return data_used;
    return instruction.flow == Flow::call || instruction.flow == Flow::restart ? called : jumped_to;
}

std::size_t made_up_length(const char* name) {
    return static_cast<std::size_t>(std::find(name, name + made_up_size, '\0') - name);
}

// Calls visit(target, kind) for each address that a word of a table or an instruction of the
// code refers to, inside the image or not.
template <typename Visit>
void for_each_reference(const Image& image, const Analysis& out, Visit visit) {
    for_each_present(image, [&](std::uint32_t address) {
        if (out.item[address] == Item::word) {
            visit(word_at(image, address),
                  out.flags[address] & tracing::pointer ? data_used : jumped_to);
        } else if (out.item[address] == Item::code) {
            std::size_t length = 1;
            while (length < 4 && address + length < image_size &&
                   out.item[address + length] == Item::code_rest)
                ++length;
            if (!detail::may_refer(image.bytes + address, length)) return;
            const Instruction instruction =
                decode({image.bytes + address, length}, static_cast<std::uint16_t>(address),
                       out.set, out.cpu);
            if (const std::optional<std::uint16_t> referred = referenced_address(instruction))
                visit(*referred, reference_kind(instruction));
        }
    });
}

void place_labels(const Image& image, Analysis& out) {
    for (std::size_t k = 0; k < out.jump_table_count; ++k)
        label(image, out.jump_tables[k].table,
              out.jump_tables[k].kind == TableKind::jump_row ? jumped_to : data_used, out);
    for_each_present(image, [&](std::uint32_t address) {
        if (out.flags[address] & tracing::entered)
            label(image, static_cast<std::uint16_t>(address), jumped_to, out);
    });
    for_each_reference(image, out, [&](std::uint16_t target, std::uint16_t kind) {
        label(image, target, kind, out);
    });
}

// Where a symbol is spelled as an address's made-up name ("C8000", "L8000", "D8000") would
// be, in any case (the flags begin cleared).
void mark_names_taken(std::span<const Symbol> symbols, Analysis& out) {
    for (const Symbol& symbol : symbols) {
        const std::string_view name = symbol.name;
        if (name.size() != 5 || std::string_view("CDLcdl").find(name[0]) == std::string_view::npos)
            continue;
        unsigned address = 0;
        bool hex = true;
        for (const char c : name.substr(1)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            hex = hex && digit >= 0;
            address = address << 4 | static_cast<unsigned>(digit & 0xF);
        }
        if (hex) out.flags[address] |= spelled_by_user;
    }
}

// The made-up name of a labelled address that no symbol names: a letter for what refers to
// it, then the address in four hex digits; "L." before it ("L.C8000") where a symbol is
// spelled as the name would be: every assembler takes a dot in a label after a letter that
// names no condition or register pair, and no name that kiro-disasm or the Python module
// passes on holds one. A bank's prefix ("B03_") goes before it all.
void make_up_name(std::uint16_t address, std::uint16_t flags, std::string_view prefix,
                  char (&name)[made_up_size]) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::size_t size = std::min(prefix.size(), made_up_size - 8);
    if (size > 0) std::memcpy(name, prefix.data(), size);  // an empty one may have no data
    if (flags & spelled_by_user) {
        name[size++] = 'L';
        name[size++] = '.';
    }
    name[size++] = flags & called ? 'C' : flags & jumped_to ? 'L' : 'D';
    for (int k = 0; k < 4; ++k) name[size++] = digits[(address >> (12 - 4 * k)) & 0xF];
    if (size < sizeof name) name[size] = '\0';
}

void name_labels(const Image& image, const AnalysisOptions& options, Analysis& out) {
    mark_names_taken(options.symbols, out);
    // Backwards, so that the first name of an address wins; the table counts 65534 names.
    for (std::size_t k = std::min<std::size_t>(options.symbols.size(), 0xFFFE); k-- > 0;)
        out.symbol[options.symbols[k].address] = static_cast<std::uint16_t>(k + 1);
    for_each_present(image, [&](std::uint32_t address) {
        const Item item = out.item[address];
        if (out.symbol[address] && item != Item::code_rest && item != Item::word_rest)
            out.labelled[address] = 1;
        if (out.labelled[address] && !out.symbol[address])
            make_up_name(static_cast<std::uint16_t>(address), out.flags[address],
                         out.made_up_prefix, out.made_up[address]);
    });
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
    out.image = &image;
    out.references.clear();
    out.cpu = options.cpu;

    force(image, options.blocks, out);
    pair_words(image, out);

    Walk walk{{image, options, out}, !options.entries.empty() || options.vectors};
    walk.skip_claimed(
        std::any_of(options.blocks.begin(), options.blocks.end(),
                    [](const Block& block) { return block.kind == BlockKind::code; }));
    for (const Block& block : options.blocks)
        if (block.kind == BlockKind::code && block.first <= block.last)
            walk.decode_range(block.first, block.last);
    walk.skip_claimed(false);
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

std::vector<OutsideReference> outside_references(const Image& image, const Analysis& analysis) {
    std::vector<OutsideReference> found;
    for_each_reference(image, analysis, [&](std::uint16_t target, std::uint16_t kind) {
        if (!image.present[target]) found.push_back({target, kind, kind != data_used});
    });
    merge_outside_references(found);
    return found;
}

void merge_outside_references(std::vector<OutsideReference>& references) {
    std::sort(references.begin(), references.end(),
              [](const OutsideReference& a, const OutsideReference& b) { return a.to < b.to; });
    std::size_t kept = 0;
    for (const OutsideReference& reference : references) {
        if (kept > 0 && references[kept - 1].to == reference.to) {
            references[kept - 1].kind |= reference.kind;
            references[kept - 1].code = references[kept - 1].code || reference.code;
        } else {
            references[kept++] = reference;
        }
    }
    references.resize(kept);
}

void label_from_outside(const Image& image, std::span<const OutsideReference> references,
                        Analysis& out) {
    for (const OutsideReference& reference : references)
        label(image, reference.to, reference.kind, out);
    AnalysisOptions options;
    options.symbols = out.symbols;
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
    const char* made_up = analysis.made_up[start];
    return {{made_up, made_up_length(made_up)}, offset};
}

}  // namespace kiro
