// SPDX-License-Identifier: MIT
// Walking an analysed image statement by statement.
#include "source/statements.h"

#include "source/instruction_cache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "decoder/letter_case.h"

#include "decoder/label_text.h"

namespace kiro::disasm {
namespace {

constexpr std::size_t longest_text_run = 32;
constexpr std::size_t shortest_text_in_data = 4;  // shorter printable runs stay bytes
constexpr std::size_t shortest_fill = 16;         // shorter runs of one byte stay rows

// What a text directive can quote in every profile: no quote mark, no backslash.
bool quotable(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

struct Text {
    char chars[512];
    std::size_t size = 0;

    void add(std::string_view piece) {
        const std::size_t count = std::min(piece.size(), sizeof chars - size);
        std::memcpy(chars + size, piece.data(), count);
        size += count;
    }
    void add(char c) {
        if (size < sizeof chars) chars[size++] = c;
    }
    std::string_view view() const { return {chars, size}; }
    void add_cased(std::string_view piece, LetterCase letter_case) {
        for (const char c : piece) add(detail::in_case(c, letter_case));
    }
};

void add_number(Text& text, std::uint16_t value, int digits, const Syntax& syntax) {
    char number[16];
    const int size = format_number(value, digits, false, syntax, number);
    if (size > 0) text.add({number, static_cast<std::size_t>(size)});
}

// Names for one instruction's operands: labels, and the user's symbols, for the address it
// refers to alone (LD BC,nn and 8-bit values stay numbers). gas takes a relative branch to a
// label of the image alone, not to an equate or into an instruction: there the branch is
// written relative to itself.
struct OperandNames {
    const Analysis* analysis;
    std::optional<std::uint16_t> referred;
    bool target_only_at_label;
};

Label operand_name(const void* context, std::uint16_t address) {
    const OperandNames& names = *static_cast<const OperandNames*>(context);
    if (address != names.referred) return {};
    if (names.target_only_at_label && !names.analysis->labelled[address]) return {};
    return label_at(*names.analysis, address);
}

// JR and DJNZ: an operand relative to the instruction.
bool relative_branch(const Instruction& instruction) {
    const std::span<const Operand> operands = instruction.operand_list();
    return std::any_of(operands.begin(), operands.end(), [](const Operand& operand) {
        return operand.kind == OperandKind::relative;
    });
}

// JR and DJNZ whose target lies past either end of memory: an assembler cannot reach it. The
// target is modulo 65536, and no relative branch goes farther than 129 bytes.
bool branch_wraps(const Instruction& instruction) {
    for (const Operand& operand : instruction.operand_list()) {
        if (operand.kind != OperandKind::relative) continue;
        const int raw =
            instruction.address + static_cast<std::int16_t>(operand.value - instruction.address);
        return raw < 0 || raw > 0xFFFF;
    }
    return false;
}

// Where a bytes block lies, for rows that must never be text: empty without one. The last
// block over an address says what it is; the blocks are taken from the last, each address
// settled once (next[a] leads on to an address not yet settled).
std::vector<std::uint8_t> bytes_blocks(const Disassembly& d) {
    std::vector<std::uint8_t> marks;
    if (std::none_of(d.blocks.begin(), d.blocks.end(),
                     [](const Block& block) { return block.kind == BlockKind::bytes; }))
        return marks;
    marks.assign(image_size, 0);
    std::vector<std::uint32_t> next(image_size + 1);
    for (std::uint32_t address = 0; address <= image_size; ++address) next[address] = address;
    const auto unsettled = [&next](std::uint32_t address) {
        std::uint32_t found = address;
        while (next[found] != found) found = next[found];
        while (next[address] != found) address = std::exchange(next[address], found);
        return found;
    };
    for (std::size_t k = d.blocks.size(); k-- > 0;) {
        const Block& block = d.blocks[k];
        for (std::uint32_t address = unsettled(block.first); address <= block.last;
             address = unsettled(address)) {
            marks[address] = block.kind == BlockKind::bytes;
            next[address] = address + 1;
        }
    }
    return marks;
}

// The statement that repeats value count times, in the syntax's own way.
void add_fill(Text& text, std::size_t count, std::uint8_t value, const Syntax& syntax) {
    char number[16];
    const int size = format_number(value, 2, false, syntax, number);
    const std::string_view spelled{number, static_cast<std::size_t>(size > 0 ? size : 0)};
    const std::string count_text = std::to_string(count);
    switch (syntax.name) {
        case SyntaxName::sdas:  // no fill directive with a value
            text.add(".rept ");
            text.add(count_text);
            text.add("\n\t.db ");
            text.add(spelled);
            text.add("\n\t.endm");
            return;
        case SyntaxName::gas:
            text.add(".fill ");
            text.add(count_text);
            text.add(",1,");
            text.add(spelled);
            return;
        default:
            text.add_cased("DEFS ", syntax.letter_case);
            text.add(count_text);
            text.add(',');
            text.add(spelled);
            return;
    }
}

struct Walker {
    const Disassembly& d;
    StatementSink sink;
    void* context;
    bool texts;  // written
    Text text;
    Text note;
    bool falls_through = false;  // the statement before is an instruction that goes on
    std::vector<std::uint8_t> bytes_only;
    InstructionCache cache;

    bool in_bytes_block(std::uint32_t address) const {
        return !bytes_only.empty() && bytes_only[address];
    }

    const Image& image() const { return d.image; }
    const Analysis& analysis() const { return d.analysis; }

    std::string_view block_comment(std::uint32_t address) const {
        if (d.comments.empty()) return {};  // asked of every byte of data
        const auto found = std::lower_bound(
            d.comments.begin(), d.comments.end(), address,
            [](const BlockComment& comment, std::uint32_t at) { return comment.address < at; });
        return found != d.comments.end() && found->address == address ? found->text
                                                                      : std::string_view{};
    }

    // Whether a row of data must end before address.
    bool breaks_before(std::uint32_t address, Item item) const {
        return address >= image_size || analysis().item[address] != item ||
               analysis().labelled[address] || !block_comment(address).empty() ||
               (address > 0 && in_bytes_block(address) != in_bytes_block(address - 1));
    }

    // How many bytes from address on, up to limit, equal the first, within one row.
    std::size_t equal_run(std::uint32_t address, Item item, std::size_t limit) const {
        const std::uint8_t value = image().bytes[address];
        std::size_t run = 1;
        while (run < limit && !breaks_before(address + run, item) &&
               image().bytes[address + run] == value)
            ++run;
        return run;
    }

    bool fill_starts(std::uint32_t address, Item item) const {
        return item == Item::data && equal_run(address, item, shortest_fill) == shortest_fill;
    }

    std::size_t quotable_run(std::uint32_t address, Item item, std::size_t limit) const {
        std::size_t run = 0;
        while (run < limit && (run == 0 || !breaks_before(address + run, item)) &&
               quotable(image().bytes[address + run]))
            ++run;
        return run;
    }

    Statement begin(StatementKind kind, std::uint32_t address) {
        Statement statement;
        statement.kind = kind;
        statement.address = static_cast<std::uint16_t>(address);
        if (kind != StatementKind::origin) {
            if (analysis().labelled[address]) {
                statement.label = label_at(analysis(), statement.address);
                statement.refs = references_to(d.references, statement.address);
            }
            statement.block_comment = block_comment(address);
        }
        text.size = 0;
        note.size = 0;
        return statement;
    }

    void bytes_statement(Statement& statement, std::uint32_t address, std::size_t count) {
        statement.length = static_cast<std::uint32_t>(count);
        if (!texts) return;
        text.add(d.syntax.byte_directive);
        text.add(' ');
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0) text.add(',');
            add_number(text, image().bytes[address + k], 2, d.syntax);
        }
    }

    // The instruction in the profile's spelling where it has one, else in the classic one.
    void add_note(const Instruction& instruction) {
        const int written = format(instruction, d.syntax, note.chars);
        if (written > 0) {
            note.size = static_cast<std::size_t>(written);
            return;
        }
        bool blank = true;
        for (const char c : instruction.text.view()) {
            if (c == ' ' && blank) continue;
            blank = c == ' ';
            note.add(c);
        }
        if (note.size > 0 && blank) --note.size;
    }

    // Data that code runs into and the end of the image's bytes cuts short: the comment names
    // the instruction it begins.
    void note_cut_short(std::uint32_t address, std::size_t count) {
        const std::uint32_t end = address + count;
        if (count >= 4 || (end < image_size && image().present[end])) return;
        std::uint8_t padded[4] = {};
        std::memcpy(padded, image().bytes + address, count);
        const Instruction begun =
            decode(padded, static_cast<std::uint16_t>(address), analysis().set, analysis().cpu);
        if (begun.mnemonic == Mnemonic::unknown || begun.length <= count) return;
        note.add_cased(name_of(begun.mnemonic), d.syntax.letter_case);
        note.add(", cut short by the end of the bytes");
    }

    std::uint32_t code(std::uint32_t address) {
        Statement statement = begin(StatementKind::code, address);
        std::size_t size = 1;
        while (size < 4 && address + size < image_size &&
               analysis().item[address + size] == Item::code_rest)
            ++size;
        const bool readable = address + 4 <= image_size;
        std::string_view kept;
        if (const Instruction* found =
                readable ? cache.find(image().bytes + address, size, statement.address, kept)
                         : nullptr) {
            falls_through = !ends_flow(*found);
            statement.length = found->length;
            statement.instruction = found;
            if (texts) statement.text = kept;
            sink(context, statement);
            return address + size;
        }
        const Instruction instruction = decode({image().bytes + address, size}, statement.address,
                                               analysis().set, analysis().cpu);
        const OperandNames names{&analysis(), referenced_address(instruction),
                                 d.syntax.relative_to_instruction && relative_branch(instruction)};
        int written = format_not_expressible;
        if (!branch_wraps(instruction))
            written = format(instruction, d.syntax, text.chars, {operand_name, &names});
        falls_through = !ends_flow(instruction);
        if (written > 0) {
            text.size = static_cast<std::size_t>(written);
            statement.length = instruction.length;
            statement.instruction = &instruction;
            if (InstructionCache::keeps(instruction)) cache.keep(instruction, text.view());
        } else {
            statement.kind = StatementKind::data;
            bytes_statement(statement, address, size);
            // The undocumented set names what the documented one leaves unknown.
            if (texts) {
                const Instruction named = decode({image().bytes + address, size}, statement.address,
                                                 InstructionSet::undocumented, analysis().cpu);
                if (named.mnemonic != Mnemonic::unknown) add_note(named);
                statement.note = note.view();
            }
        }
        if (texts) statement.text = text.view();
        sink(context, statement);
        return address + size;
    }

    std::uint32_t word(std::uint32_t address) {
        Statement statement = begin(StatementKind::data, address);
        falls_through = false;
        statement.length = 2;
        statement.data_kind = DataKind::words;
        if (texts) {
            const auto value = static_cast<std::uint16_t>(image().bytes[address] |
                                                          image().bytes[address + 1] << 8);
            text.add(d.syntax.word_directive);
            text.add(' ');
            const Label label = label_at(analysis(), value);
            if (!label.name.empty()) {
                char spelled[longest_label];
                text.add({spelled, spell_label(label, spelled)});
            } else {
                add_number(text, value, 4, d.syntax);
            }
            statement.text = text.view();
        }
        sink(context, statement);
        return address + 2;
    }

    // A row of data or text: one fill statement for a long run of one byte, a quoted run
    // where the profile has a text directive and no bytes block forbids it, else bytes.
    std::uint32_t row(std::uint32_t address) {
        const Item item = analysis().item[address];
        Statement statement = begin(StatementKind::data, address);
        const bool can_quote = !d.syntax.text_directive.empty() && !in_bytes_block(address);
        const std::size_t shortest = item == Item::text ? 1 : shortest_text_in_data;
        const std::size_t fill =
            fill_starts(address, item) ? equal_run(address, item, image_size) : 0;
        const std::size_t run =
            can_quote && fill == 0 ? quotable_run(address, item, longest_text_run) : 0;
        if (fill > 0) {
            if (texts) add_fill(text, fill, image().bytes[address], d.syntax);
            statement.length = static_cast<std::uint32_t>(fill);
            statement.data_kind = DataKind::fill;
        } else if (run >= shortest) {
            if (texts) {
                text.add(d.syntax.text_directive);
                text.add(" \"");
                text.add({reinterpret_cast<const char*>(image().bytes + address), run});
                text.add('"');
            }
            statement.length = static_cast<std::uint32_t>(run);
            statement.data_kind = DataKind::text;
        } else {
            std::size_t count = 1;
            while (count < d.row_bytes && !breaks_before(address + count, item) &&
                   !fill_starts(address + count, item) &&
                   !(can_quote && quotable_run(address + count, item, shortest) >= shortest))
                ++count;
            bytes_statement(statement, address, count);
            if (texts && item == Item::data && falls_through) note_cut_short(address, count);
        }
        falls_through = false;
        statement.text = text.view();
        statement.note = note.view();
        sink(context, statement);
        return address + statement.length;
    }

    void run() {
        std::uint32_t address = 0;
        while (address < image_size) {
            if (!image().present[address]) {  // a gap, in few steps
                address = next_present(image(), address);
                continue;
            }
            if (address == 0 || !image().present[address - 1]) {
                Statement origin = begin(StatementKind::origin, address);
                if (texts) {
                    text.add(d.syntax.origin_directive);
                    text.add(' ');
                    add_number(text, static_cast<std::uint16_t>(address), 4, d.syntax);
                    origin.text = text.view();
                }
                sink(context, origin);
                falls_through = false;
            }
            switch (analysis().item[address]) {
                case Item::code: address = code(address); break;
                case Item::word: address = word(address); break;
                default: address = row(address); break;
            }
        }
    }
};

}  // namespace

std::string_view name_of(DataKind kind) {
    switch (kind) {
        case DataKind::bytes: break;
        case DataKind::words: return "words";
        case DataKind::text: return "text";
        case DataKind::fill: return "fill";
    }
    return "bytes";
}

std::size_t spell_label(const Label& label, std::span<char, longest_label> buffer) {
    return detail::spell_label(label, buffer);
}

void for_each_statement(const Disassembly& disassembly, StatementSink sink, void* context,
                        Texts texts) {
    const bool written = texts == Texts::written;
    Walker walker{disassembly, sink, context, written, {}, {}, false, bytes_blocks(disassembly),
                  {}};
    walker.run();
}

}  // namespace kiro::disasm
