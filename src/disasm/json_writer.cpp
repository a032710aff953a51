// SPDX-License-Identifier: MIT
// JSON Lines: one object per instruction or data item, with the text of its source line.
#include "disasm/writers.h"

namespace kiro::disasm {
namespace {

// Writes a disassembly as JSON text, piece by piece into the output buffer, with no tree built
// first. write_json_lines passes put_object to for_each_statement as a callback, and the
// JsonContext behind the untyped pointer brings it the image and the output. Keys, commas and some
// quotes are split between neighbouring literals, so the order of the calls is what makes the
// syntax valid.
constexpr char hex_digits[] = "0123456789ABCDEF";

struct JsonContext {
    const Disassembly& disassembly;
    Output& output;
};

void put_string(Output& output, std::string_view text) {
    put(output, "\"");
    for (const char c : text) {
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

void put_number(Output& output, unsigned value) {
    char digits[12];
    std::size_t count = 0;
    // The digits fill the array from its end, so 105 stores 5, then 0, then 1 in front. The body
    // runs once even for 0, which gives one digit.
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    put(output, {digits + sizeof digits - count, count});
}

std::string_view flow_name(Flow flow) {
    switch (flow) {
        case Flow::none: break;
        case Flow::jump: return "jump";
        case Flow::call: return "call";
        case Flow::ret: return "return";
        case Flow::restart: return "restart";
    }
    return "none";
}

void put_object(void* context, const Statement& statement) {
    // An origin gives no object; each object carries its own address.
    if (statement.kind == StatementKind::origin) return;
    const JsonContext& c = *static_cast<const JsonContext*>(context);
    Output& out = c.output;
    const Instruction* instruction = statement.instruction;
    put(out, instruction != nullptr ? "{\"kind\":\"code\",\"address\":"
                                    : "{\"kind\":\"data\",\"address\":");
    put_number(out, statement.address);
    put(out, ",\"bytes\":\"");
    for (std::size_t k = 0; k < statement.length; ++k) {
        // Taken from the image and not the instruction, which is null for data.
        const std::uint8_t byte = c.disassembly.image.bytes[statement.address + k];
        const char pair[2] = {hex_digits[byte >> 4], hex_digits[byte & 0xF]};
        put(out, {pair, 2});
    }
    put(out, "\",\"label\":");
    if (statement.label.name.empty()) {
        put(out, "null");
    } else {
        char spelled[longest_label];
        put_string(out, {spelled, spell_label(statement.label, spelled)});
    }
    put(out, ",\"text\":");
    put_string(out, statement.text);
    if (instruction != nullptr) {
        put(out, ",\"length\":");
        put_number(out, instruction->length);
        put(out, instruction->documented ? ",\"documented\":true" : ",\"documented\":false");
        // The quote opened here is closed by the first character of the "conditional" literal.
        put(out, ",\"flow\":\"");
        put(out, flow_name(instruction->flow));
        put(out, instruction->conditional ? "\",\"conditional\":true" : "\",\"conditional\":false");
        put(out, ",\"target\":");
        if (instruction->target)
            put_number(out, *instruction->target);
        else
            put(out, "null");
        put(out, ",\"t_states\":");
        put_number(out, instruction->t_states);
        put(out, ",\"t_states_taken\":");
        put_number(out, instruction->t_states_taken);
    }
    put(out, "}\n");
}

}  // namespace

void write_json_lines(const Disassembly& disassembly, Output& output) {
    JsonContext context{disassembly, output};
    for_each_statement(disassembly, put_object, &context);
}

}  // namespace kiro::disasm
