// SPDX-License-Identifier: MIT
// What the WebAssembly module exports to its JavaScript: kiro-disasm's run on files of the
// module's own file system, and one instruction decoded or formatted through the library.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "disasm/run.h"
#include "kiro/decoder.h"
#include "kiro/format.h"

namespace {

// Room for one instruction as JSON or as text: a few hundred characters at most.
char reply[512];

kiro::InstructionSet set_of(int undocumented) {
    return undocumented != 0 ? kiro::InstructionSet::undocumented
                             : kiro::InstructionSet::documented;
}

std::string_view flow_name(kiro::Flow flow) {
    switch (flow) {
        case kiro::Flow::none: break;
        case kiro::Flow::jump: return "jump";
        case kiro::Flow::call: return "call";
        case kiro::Flow::ret: return "return";
        case kiro::Flow::restart: return "restart";
    }
    return "none";
}

struct Reply {
    std::size_t used = 0;

    void put(std::string_view text) {
        for (const char c : text)
            if (used + 1 < sizeof reply) reply[used++] = c;
        reply[used] = '\0';
    }
    void put_number(unsigned value) {
        char digits[8];
        std::size_t count = 0;
        do {
            digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        put({digits + sizeof digits - count, count});
    }
};

// The text of an instruction holds no quote or backslash: it goes into JSON as it is.
void put_instruction(const kiro::Instruction& in) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    Reply out;
    out.put("{\"address\":");
    out.put_number(in.address);
    out.put(",\"length\":");
    out.put_number(in.length);
    out.put(",\"bytes\":\"");
    for (int k = 0; k < in.length; ++k) {
        const char pair[2] = {hex_digits[in.bytes[k] >> 4], hex_digits[in.bytes[k] & 0xF]};
        out.put({pair, 2});
    }
    out.put("\",\"text\":\"");
    out.put(in.text.view());
    out.put("\",\"mnemonic\":\"");
    out.put(kiro::name_of(in.mnemonic));
    out.put(in.documented ? "\",\"documented\":true" : "\",\"documented\":false");
    out.put(",\"flow\":\"");
    out.put(flow_name(in.flow));
    out.put(in.conditional ? "\",\"conditional\":true" : "\",\"conditional\":false");
    out.put(",\"target\":");
    if (in.target)
        out.put_number(*in.target);
    else
        out.put("null");
    out.put(",\"t_states\":");
    out.put_number(in.t_states);
    out.put(",\"t_states_taken\":");
    out.put_number(in.t_states_taken);
    out.put("}");
}

}  // namespace

extern "C" {

// kiro-disasm with these arguments (without the command name): its exit status.
EMSCRIPTEN_KEEPALIVE int kiro_web_run(int count, const char* const* arguments) {
    return kiro::disasm::run({arguments, static_cast<std::size_t>(count)});
}

// The instruction at the start of bytes as a JSON object in the module's reply buffer;
// gives its length, 0 where the bytes end before the instruction does.
EMSCRIPTEN_KEEPALIVE int kiro_web_decode(const std::uint8_t* bytes, int size, int address,
                                         int undocumented) {
    const kiro::Instruction instruction =
        kiro::decode({bytes, static_cast<std::size_t>(size)}, static_cast<std::uint16_t>(address),
                     set_of(undocumented));
    if (instruction.length == 0) return 0;
    put_instruction(instruction);
    return instruction.length;
}

// The instruction's text in a syntax (its name as --syntax takes it, or "classic") into the
// reply buffer: its length, -1 for an unknown syntax, -2 where the syntax cannot spell it,
// 0 where the bytes end before the instruction does.
EMSCRIPTEN_KEEPALIVE int kiro_web_format(const std::uint8_t* bytes, int size, int address,
                                         int undocumented, const char* syntax) {
    const std::optional<kiro::SyntaxName> name = kiro::syntax_named(syntax);
    if (!name) return -1;
    const kiro::Instruction instruction =
        kiro::decode({bytes, static_cast<std::size_t>(size)}, static_cast<std::uint16_t>(address),
                     set_of(undocumented));
    const int length =
        kiro::format(instruction, kiro::syntax_profile(*name), {reply, sizeof reply - 1});
    if (length < 0) return length == kiro::format_not_expressible ? -2 : -1;
    reply[length] = '\0';
    return length;
}

EMSCRIPTEN_KEEPALIVE const char* kiro_web_reply() { return reply; }

}  // extern "C"
