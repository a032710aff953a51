// SPDX-License-Identifier: MIT
// JSON Lines: one object per equate, then per instruction or data item, with the text of
// its source line, what refers to it and the decode's operands.
#include "source/writers.h"

namespace kiro::disasm {
namespace {

// Prints a disassembly as JSON, one object a line: first the symbols that label no statement, then
// the statements in the order for_each_statement visits them. put_object receives its JsonContext
// as an untyped pointer, so write_json_lines and it must agree on that type. Punctuation is
// written by hand: a field brings its own leading comma, and some literals also close the string
// begun by the one before. A change to one put therefore has to be matched with its neighbours.
constexpr char hex_digits[] = "0123456789ABCDEF";

struct JsonContext {
    const Disassembly& disassembly;
    platform::OutputBuffer& output;
};

void put_string(platform::OutputBuffer& output, std::string_view text) {
    put(output, "\"");
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and be taken for a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            const char escaped[2] = {'\\', c};
            put(output, {escaped, 2});
        } else if (byte < 0x20) {
            const char escaped[6] = {
                '\\', 'u', '0', '0', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
            put(output, {escaped, 6});
        } else {
            put(output, {&c, 1});
        }
    }
    put(output, "\"");
}

// Fills the buffer from its end, as the division yields the lowest digit first: 305 puts 5, 0 and
// 3 at indexes 11, 10 and 9, then writes three characters from index 9. Testing after the first
// digit makes 0 come out as "0".
void put_number(platform::OutputBuffer& output, unsigned value) {
    char digits[12];
    std::size_t count = 0;
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    put(output, {digits + sizeof digits - count, count});
}

std::string_view flow_name(Flow flow) {
    switch (flow) {
        // Leaves the switch for the shared return, which also serves a value outside the
        // enumeration.
        case Flow::none: break;
        case Flow::jump: return "jump";
        case Flow::call: return "call";
        case Flow::return_: return "return";
        case Flow::restart: return "restart";
    }
    return "none";
}

std::string_view kind_name(OperandKind kind) {
    // Indexed by the enumerator's value, so the names must stand in the order of OperandKind; a
    // kind added in the middle there needs its name at the same place here. A kind past the end is
    // written as "none".
    static constexpr std::string_view names[] = {
        "none",   "register8",      "register_pair", "immediate8", "immediate16",
        "memory", "indirect",       "indexed",       "port",       "port_c",
        "bit",    "interrupt_mode", "restart",       "relative",   "condition"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(names) ? names[index] : "none";
}

void put_operand(platform::OutputBuffer& out, const Operand& operand) {
    put(out, "{\"kind\":\"");
    put(out, kind_name(operand.kind));
    put(out, "\"");
    switch (operand.kind) {
        case OperandKind::none:
        // These kinds say everything by their name and carry no further field.
        case OperandKind::port_c: break;
        case OperandKind::register8:
        case OperandKind::register_pair:
        case OperandKind::indirect:
        case OperandKind::indexed:
            put(out, ",\"register\":\"");
            put(out, name_of(operand.reg));
            put(out, "\"");
            if (operand.kind == OperandKind::indexed) {
                put(out, ",\"displacement\":");
                // put_number takes no sign, so -5 is written as a minus and then 5.
                if (operand.displacement < 0) put(out, "-");
                put_number(out,
                           static_cast<unsigned>(operand.displacement < 0 ? -operand.displacement
                                                                          : operand.displacement));
            }
            break;
        case OperandKind::condition:
            put(out, ",\"condition\":\"");
            put(out, name_of(operand.condition));
            put(out, "\"");
            break;
        // Every kind without a case above is written with its number, so a new kind that holds a
        // register or a condition needs its own case.
        default:
            put(out, ",\"value\":");
            put_number(out, operand.value);
            break;
    }
    put(out, "}");
}

void put_equates(const Disassembly& d, platform::OutputBuffer& out) {
    const std::span<const Symbol> symbols = d.analysis.symbols;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        // A symbol that does label a statement appears in that statement's "label" field instead.
        if (!is_equate(d.analysis, k)) continue;
        put(out, "{\"kind\":\"equate\",\"name\":");
        put_string(out, symbols[k].name);
        put(out, ",\"address\":");
        put_number(out, symbols[k].address);
        put(out, "}\n");
    }
}

void put_object(void* context, const Statement& statement) {
    // An origin needs no object, as each object gives its own address.
    if (statement.kind == StatementKind::origin) return;
    const JsonContext& c = *static_cast<const JsonContext*>(context);
    platform::OutputBuffer& out = c.output;
    const Instruction* instruction = statement.instruction;
    put(out, instruction != nullptr ? "{\"kind\":\"code\",\"address\":"
                                    : "{\"kind\":\"data\",\"address\":");
    put_number(out, statement.address);
    put(out, ",\"bytes\":\"");
    // The whole length is written, even for a fill, whose bytes the source writer shorten to one
    // and a count.
    for (std::size_t k = 0; k < statement.length; ++k) {
        const std::uint8_t byte = c.disassembly.image.bytes[statement.address + k];
        const char pair[2] = {hex_digits[byte >> 4], hex_digits[byte & 0xF]};
        put(out, {pair, 2});
    }
    put(out, "\",\"label\":");
    // The label field is always there, null where there is none, while "comment" appears only
    // where there is one.
    if (statement.label.name.empty()) {
        put(out, "null");
    } else {
        char spelled[longest_label];
        put_string(out, {spelled, spell_label(statement.label, spelled)});
    }
    put(out, ",\"text\":");
    put_string(out, statement.text);
    put(out, ",\"refs\":[");
    for (std::size_t k = 0; k < statement.refs.size(); ++k) {
        if (k > 0) put(out, ",");
        put_number(out, statement.refs[k].from);
    }
    put(out, "]");
    if (!statement.block_comment.empty()) {
        put(out, ",\"comment\":");
        put_string(out, statement.block_comment);
    }
    if (instruction == nullptr) {
        put(out, ",\"item\":\"");
        put(out, name_of(statement.data_kind));
        put(out, "\"");
    } else {
        put(out, ",\"length\":");
        put_number(out, instruction->length);
        put(out, instruction->documented ? ",\"documented\":true" : ",\"documented\":false");
        put(out, ",\"flow\":\"");
        put(out, flow_name(instruction->flow));
        // The opening quote of each literal closes the flow's name.
        put(out, instruction->conditional ? "\",\"conditional\":true" : "\",\"conditional\":false");
        put(out, ",\"target\":");
        if (instruction->target)
            put_number(out, *instruction->target);
        else
            put(out, "null");
        if (instruction->jump_register != Register::none) {
            // The entries of every table that tracing followed it through.
            const Analysis& analysis = c.disassembly.analysis;
            const JumpTable* first = jump_table_at(analysis, statement.address);
            const JumpTable* end = analysis.jump_tables + analysis.jump_table_count;
            const char* separator = "";
            put(out, ",\"targets\":[");
            // Walks on to the end of the tables and skips other jumps' ones, so the tables of one
            // jump need not be neighbours. Where no table was found, first is null and the array
            // stays empty.
            for (const JumpTable* table = first; table != nullptr && table < end; ++table) {
                if (table->jump != statement.address) continue;
                // The separator is declared outside both loops and changes after the first entry,
                // so commas also fall between tables: two entries and then one give a,b,c.
                for (std::size_t k = 0; k < table->count; ++k, separator = ",") {
                    put(out, separator);
                    put_number(out, jump_target(c.disassembly.image, *table, k));
                }
            }
            put(out, "]");
        }
        put(out, ",\"t_states\":");
        put_number(out, instruction->t_states);
        put(out, ",\"t_states_taken\":");
        put_number(out, instruction->t_states_taken);
        put(out, ",\"mnemonic\":\"");
        put(out, name_of(instruction->mnemonic));
        put(out, "\",\"operands\":[");
        for (std::size_t k = 0; k < instruction->operand_count; ++k) {
            if (k > 0) put(out, ",");
            put_operand(out, instruction->operands[k]);
        }
        put(out, "]");
    }
    put(out, "}\n");
}

}  // namespace

void write_json_lines(const Disassembly& disassembly, platform::OutputBuffer& output) {
    put_equates(disassembly, output);
    JsonContext context{disassembly, output};
    // The context lives on this stack frame, which is enough because it is used only during this
    // call.
    for_each_statement(disassembly, put_object, &context);
}

}  // namespace kiro::disasm
