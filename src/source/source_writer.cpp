// SPDX-License-Identifier: MIT
// Source for the chosen assembler: a header, EQU lines for the symbols that are no label,
// then origins, labels, instructions and data, with the comments asked for.
#include <cstring>

#include "source/rebuild_commands.h"
#include "source/writers.h"

namespace kiro::disasm {
namespace {

// Writes a source file from top to bottom: comment header with the rebuild commands, the
// directives sdas needs, equates, then the statements, which for_each_statement hands to
// put_statement along with an untyped pointer to the SourceContext. A statement may take up to
// three parts: its block comment, its label and its text, each starting on a new line. Trailing
// comments are lined up by counting the characters already written, so a change to what is put
// before them must change that count too. is_equate also serves the JSON writer, which keeps both
// outputs agreed on what is a label.
constexpr std::size_t comment_column = 40;
constexpr char hex_digits[] = "0123456789ABCDEF";

struct SourceContext {
    const Disassembly& disassembly;
    Comments comments;
    platform::OutputBuffer& output;
};

void put_hex(platform::OutputBuffer& output, unsigned value, int digits) {
    // Room for four digits, the most a caller may ask for. They come highest first: 0x1F with two
    // digits shifts by 4 for the 1, then by 0 for the F.
    char text[4];
    for (int k = 0; k < digits; ++k) text[k] = hex_digits[(value >> (4 * (digits - 1 - k))) & 0xF];
    put(output, {text, static_cast<std::size_t>(digits)});
}

void pad_to_comment(platform::OutputBuffer& output, std::size_t used) {
    static constexpr char spaces[] = "                                        ";
    // Text 14 wide gets 26 spaces; text that reaches the column or passes it still gets one. The
    // string of spaces must be at least comment_column long, since used may be 0.
    put(output, {spaces, used < comment_column ? comment_column - used : 1});
}

// Text from outside (a file name, a block's comment) in a comment: a control character but
// the tab could end the comment, and what follows would be source.
void put_comment_text(platform::OutputBuffer& output, std::string_view text) {
    // Each round writes the longest harmless run and puts "?" for the one byte that ended it, so
    // "a", a line feed and "b" come out as "a?b".
    while (!text.empty()) {
        std::size_t run = 0;
        while (run < text.size() &&
               (static_cast<unsigned char>(text[run]) >= 0x20 || text[run] == '\t') &&
               text[run] != 0x7F)
            ++run;
        put(output, text.substr(0, run));
        if (run == text.size()) return;
        put(output, "?");
        text.remove_prefix(run + 1);
    }
}

void put_comments(const SourceContext& c, const Statement& statement) {
    const Comments& wanted = c.comments;
    const bool timed = wanted.timing && statement.instruction != nullptr;
    // Leaves before any padding, so a line with nothing to say ends right after its text.
    if (!wanted.address && !wanted.bytes && !timed && statement.note.empty()) return;
    const std::size_t last_line = statement.text.rfind('\n');
    // The width of the last line only, with its tab counted as 8. "LD A,5" gives 8 + 6 = 14. In a
    // text of several lines, the 2 skips the line feed and the tab that is taken to follow it:
    // "AB", line feed, tab, "CDE" has size 7 and its line feed at 2, so 8 + 7 - 4 = 11.
    const std::size_t used =  // after a tab
        8 + statement.text.size() - (last_line == std::string_view::npos ? 0 : last_line + 2);
    pad_to_comment(c.output, used);
    put(c.output, c.disassembly.syntax.comment);
    const std::uint8_t* bytes = c.disassembly.image.bytes + statement.address;
    if (wanted.address) {
        put(c.output, " ");
        put_hex(c.output, statement.address, 4);
    }
    // A fill's bytes are its byte so many times.
    const bool fill = statement.data_kind == DataKind::fill;
    const std::size_t shown = fill ? 1 : statement.length;
    if (wanted.bytes) {
        for (std::size_t k = 0; k < shown; ++k) {
            put(c.output, " ");
            put_hex(c.output, bytes[k], 2);
        }
        // Sixteen zero bytes read "00 x 16" instead of filling the line.
        if (fill) {
            put(c.output, " x ");
            put(c.output, std::to_string(statement.length));
        }
        put(c.output, "  ");
        for (std::size_t k = 0; k < shown; ++k) {
            // Only printable ASCII is shown as itself; a line feed among the bytes would otherwise
            // end the comment.
            const char character =
                bytes[k] >= 0x20 && bytes[k] < 0x7F ? static_cast<char>(bytes[k]) : '.';
            put(c.output, {&character, 1});
        }
    }
    if (timed) {
        const Instruction& instruction = *statement.instruction;
        put(c.output, " ");
        // No instruction takes 0: a count that the CPU's tables do not know.
        if (instruction.t_states_taken == 0) {
            put(c.output, "?");
        } else {
            put(c.output, std::to_string(instruction.t_states_taken));
        }
        // The count when taken stands first, then the other where it differs, as in 12/7; equal
        // counts are written once.
        if (instruction.t_states_taken != instruction.t_states) {
            put(c.output, "/");
            put(c.output, std::to_string(instruction.t_states));
        }
    }
    if (!statement.note.empty()) {
        put(c.output, " ");
        put(c.output, statement.note);
    }
}

void put_statement(void* context, const Statement& statement) {
    const SourceContext& c = *static_cast<const SourceContext*>(context);
    const Syntax& syntax = c.disassembly.syntax;
    if (!statement.block_comment.empty()) {
        put(c.output, syntax.comment);
        put(c.output, " ");
        put_comment_text(c.output, statement.block_comment);
        put(c.output, "\n");
    }
    if (!statement.label.name.empty()) {
        char spelled[longest_label];
        const std::size_t size = spell_label(statement.label, spelled);
        put(c.output, {spelled, size});
        put(c.output, syntax.label_suffix);
        // References go on the label's own line, away from the comments on the statement's text.
        if (c.comments.xref && !statement.refs.empty()) {
            pad_to_comment(c.output, size + syntax.label_suffix.size());
            put(c.output, syntax.comment);
            put_reference_list(statement.refs, c.output);
        }
        put(c.output, "\n");
    }
    put(c.output, "\t");
    put(c.output, statement.text);
    // An origin's line gets no comment, whatever was asked for.
    if (statement.kind != StatementKind::origin) put_comments(c, statement);
    put(c.output, "\n");
}

// Symbols that name no label here: outside the image, inside an instruction or word, or a
// second name of an address.
void put_equates(const Disassembly& d, platform::OutputBuffer& output) {
    const Syntax& syntax = d.syntax;
    const std::span<const Symbol> symbols = d.analysis.symbols;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        if (!is_equate(d.analysis, k)) continue;
        const std::uint16_t address = symbols[k].address;
        put(output, symbols[k].name);
        // An assignment takes the bare name, while the other form puts the label suffix between
        // the name and the directive.
        if (syntax.equate == "=") {
            put(output, " = ");
        } else {
            put(output, syntax.label_suffix);
            put(output, " ");
            put(output, syntax.equate);
            put(output, " ");
        }
        char number[16];
        const int size = format_number(address, 4, false, syntax, number);
        if (size > 0) put(output, {number, static_cast<std::size_t>(size)});
        put(output, "\n");
    }
}

void put_rebuild_commands(const Disassembly& d, const SourceNames& names,
                          platform::OutputBuffer& output) {
    RebuildPlan plan{d.syntax.name, d.analysis.cpu, names.source, names.input};
    const std::uint32_t first = next_present(d.image, 0);
    // An image with no byte present has nothing to rebuild, and the search below relies on there
    // being at least one.
    if (first == image_size) return;
    // Down from the top eight addresses at a time: an image may be a bank low in 64 KiB.
    std::uint32_t end = image_size;
    // With bytes only from 0 to 0x3FFF, end falls from 0x10000 to 0x4000 and stops, as the eight
    // flags below it are not all zero. The bound keeps the window from reaching below first.
    for (std::uint64_t eight = 0; end >= first + 8; end -= 8) {
        std::memcpy(&eight, d.image.present + end - 8, 8);
        if (eight != 0) break;
    }
    // Everything from end up is absent, and the byte at first is present, so the steps down stop
    // there at the latest.
    std::uint32_t last = end - 1;
    while (!d.image.present[last]) --last;
    plan.first = static_cast<std::uint16_t>(first);
    plan.last = static_cast<std::uint16_t>(last);
    // The flags take one byte each, so a zero between the two ends is an address without a byte.
    plan.gaps = std::memchr(d.image.present + first, 0, last - first + 1) != nullptr;
    put(output, d.syntax.comment);
    put(output, " The image again, byte for byte:\n");
    for (const std::string& line : rebuild_commands(plan)) {
        put(output, d.syntax.comment);
        put(output, "   ");
        // Shell quoting leaves a line feed in a file name as it is, so the command needs the same
        // filter as other outside text.
        put_comment_text(output, line);
        put(output, "\n");
    }
}

}  // namespace

// The analysis keeps, for each address, the index of its chosen symbol plus one, so 0 matches no
// symbol. If symbols 3 and 5 share an address whose entry is 4, symbol 3 is its label, provided
// the address is labelled, and symbol 5 becomes an equate.
bool is_equate(const Analysis& analysis, std::size_t k) {
    const std::uint16_t address = analysis.symbols[k].address;
    return analysis.symbol[address] != k + 1 || !analysis.labelled[address];
}

// Writes the addresses in the order given, as in " from 0100 8000", and leaves the line open for
// the caller to end.
void put_reference_list(std::span<const Reference> refs, platform::OutputBuffer& output) {
    put(output, " from");
    for (const Reference& reference : refs) {
        put(output, " ");
        put_hex(output, reference.from, 4);
    }
}

void write_source(const Disassembly& d, Comments comments, const SourceNames& names,
                  platform::OutputBuffer& output) {
    put(output, d.syntax.comment);
    put(output, " kiro-disasm: ");
    put_comment_text(output, names.shown);
    put(output, "\n");
    for (const std::string& note : d.notes) {
        put(output, d.syntax.comment);
        put(output, " ");
        put_comment_text(output, note);
        put(output, "\n");
    }
    put_rebuild_commands(d, names, output);
    // sdasz80 places .org only in an absolute area.
    if (d.syntax.name == SyntaxName::sdas) {
        // The CPU's own instructions.
        if (d.analysis.cpu == Cpu::z180) put(output, "\t.hd64\n");
        if (d.analysis.cpu == Cpu::z80n) put(output, "\t.zxn\n");
        put(output, "\t.area\t_IMAGE (ABS)\n");
    }
    // Equates stand ahead of the statements, so the names are defined before an operand uses them.
    put_equates(d, output);
    SourceContext context{d, comments, output};
    for_each_statement(d, put_statement, &context);
}

}  // namespace kiro::disasm
