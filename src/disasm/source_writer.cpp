// SPDX-License-Identifier: MIT
// Source for the chosen assembler: a header, EQU lines for the symbols that are no label,
// then origins, labels, instructions and data, with the comments asked for.
#include <cstring>

#include "disasm/writers.h"

namespace kiro::disasm {
namespace {

// The tab before a statement counts as 8 columns towards this one, so the comments line up only
// where tabs are 8 wide.
constexpr std::size_t comment_column = 40;
constexpr char hex_digits[] = "0123456789ABCDEF";

// Travels through for_each_statement as a void pointer and comes back in put_statement. It holds
// references, so it must not outlive the write_source call that fills it.
struct SourceContext {
    const Disassembly& disassembly;
    Comments comments;
    Output& output;
};

// At most four digits, the size of text. The highest digit comes first: 1F in four digits is
// shifted by 12, 8, 4 and 0, giving "001F". Higher bits than the digits asked for are dropped.
void put_hex(Output& output, unsigned value, int digits) {
    char text[4];
    for (int k = 0; k < digits; ++k) text[k] = hex_digits[(value >> (4 * (digits - 1 - k))) & 0xF];
    put(output, {text, static_cast<std::size_t>(digits)});
}

// Text from outside (a file name, a block's comment) in a comment: a control character but
// the tab could end the comment, and what follows would be source.
void put_comment_text(Output& output, std::string_view text) {
    // Each turn writes a run of harmless characters and one "?" for the control character that
    // ended it, so "a", newline, "b" comes out as "a?b". Bytes from 80 up pass unchanged, as the
    // cast keeps them from comparing as negative.
    while (!text.empty()) {
        std::size_t run = 0;
        while (run < text.size() &&
               (static_cast<unsigned char>(text[run]) >= 0x20 || text[run] == '\t') &&
               text[run] != 0x7F)
            ++run;
        put(output, text.substr(0, run));
        // The text ended without a control character. Going on would remove one character more
        // than there is.
        if (run == text.size()) return;
        put(output, "?");
        text.remove_prefix(run + 1);
    }
}

void put_label(Output& output, const Label& label) {
    char spelled[longest_label];
    put(output, {spelled, spell_label(label, spelled)});
}

void put_comments(const SourceContext& c, const Statement& statement) {
    const Comments& wanted = c.comments;
    const bool timed = wanted.timing && statement.instruction != nullptr;
    // Leaving before the padding keeps lines with nothing to show free of trailing spaces and a
    // bare comment mark.
    if (!wanted.address && !wanted.bytes && !timed && statement.note.empty()) return;
    // A text of 12 characters uses 20 columns and gets 20 spaces. From 32 characters on, a single
    // space still parts the text from the comment.
    const std::size_t used = 8 + statement.text.size();  // after a tab
    const std::size_t pad = used < comment_column ? comment_column - used : 1;
    // The pad is at most 32, for an empty text. A larger comment_column needs a longer string
    // here, since the view is cut from it unchecked.
    static constexpr char spaces[] = "                                        ";
    put(c.output, {spaces, pad});
    put(c.output, c.disassembly.syntax.comment);
    const std::uint8_t* bytes = c.disassembly.image.bytes + statement.address;
    if (wanted.address) {
        put(c.output, " ");
        put_hex(c.output, statement.address, 4);
    }
    if (wanted.bytes) {
        for (std::size_t k = 0; k < statement.length; ++k) {
            put(c.output, " ");
            put_hex(c.output, bytes[k], 2);
        }
        put(c.output, "  ");
        for (std::size_t k = 0; k < statement.length; ++k) {
            // Anything but printable ASCII shows as a dot, so a newline among the image's bytes
            // cannot end the comment and turn the rest into source.
            const char shown =
                bytes[k] >= 0x20 && bytes[k] < 0x7F ? static_cast<char>(bytes[k]) : '.';
            put(c.output, {&shown, 1});
        }
    }
    if (timed) {
        const Instruction& instruction = *statement.instruction;
        put(c.output, " ");
        put(c.output, std::to_string(instruction.t_states_taken));
        // The second number appears only where the two timings differ, as for a conditional
        // relative jump on the Z80: "12/7", taken first.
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
    // The block comment goes on a line of its own above the label, so that the label stays next to
    // the statement it names.
    if (!statement.block_comment.empty()) {
        put(c.output, syntax.comment);
        put(c.output, " ");
        put_comment_text(c.output, statement.block_comment);
        put(c.output, "\n");
    }
    if (!statement.label.name.empty()) {
        put_label(c.output, statement.label);
        put(c.output, syntax.label_suffix);
        put(c.output, "\n");
    }
    put(c.output, "\t");
    put(c.output, statement.text);
    // An origin line stays bare even where addresses or bytes are asked for.
    if (statement.kind != StatementKind::origin) put_comments(c, statement);
    put(c.output, "\n");
}

// Symbols that name no label here: outside the image, inside an instruction or word, or a
// second name of an address.
void put_equates(const Disassembly& d, Output& output) {
    const Syntax& syntax = d.syntax;
    const std::span<const Symbol> symbols = d.analysis.symbols;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const std::uint16_t address = symbols[k].address;
        // The table holds the symbol's index plus one, 0 meaning none. If symbols 0 and 1 both
        // name 8000, the entry is 1: symbol 0 is the label and symbol 1 gets an EQU line. A symbol
        // inside an instruction fails on labelled instead.
        const bool is_label = d.analysis.symbol[address] == k + 1 && d.analysis.labelled[address];
        if (is_label) continue;
        put(output, symbols[k].name);
        // With "=" the name stands without the label suffix. Other syntaxes take the suffix before
        // their word for EQU.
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

}  // namespace

// The equates come before the first statement, so the names they define are known ahead of their
// use. The input's name comes from outside and passes through put_comment_text, which keeps the
// header to one line.
void write_source(const Disassembly& d, Comments comments, std::string_view name, Output& output) {
    put(output, d.syntax.comment);
    put(output, " kiro-disasm: ");
    put_comment_text(output, name);
    put(output, "\n");
    // sdasz80 places .org only in an absolute area.
    if (d.syntax.name == SyntaxName::sdas) put(output, "\t.area\t_IMAGE (ABS)\n");
    put_equates(d, output);
    SourceContext context{d, comments, output};
    for_each_statement(d, put_statement, &context);
}

}  // namespace kiro::disasm
