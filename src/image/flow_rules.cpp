// SPDX-License-Identifier: MIT
// The rules of plain control flow: branches, calls that do not come back, the IM 1
// handler, and a return address pushed before a jump.
#include <algorithm>

#include "image/tracer.h"

namespace kiro::tracing {

void follow_branch(Tracer& tracer, Step& step) {
    const Instruction& instruction = step.instruction;
    if (instruction.target && instruction.flow != Flow::none && instruction.flow != Flow::return_)
        tracer.queue(*instruction.target);
}

void stop_after_no_return(Tracer& tracer, Step& step) {
    const Instruction& instruction = step.instruction;
    if (instruction.conditional || !instruction.target) return;
    if (instruction.flow != Flow::call && instruction.flow != Flow::restart) return;
    const auto& routines = tracer.options.no_return;
    if (std::find(routines.begin(), routines.end(), *instruction.target) != routines.end())
        step.goes_on = false;
}

// The handler of interrupt mode 1 is at 0038.
void enter_mode_1_handler(Tracer& tracer, Step& step) {
    const std::uint8_t* bytes = step.instruction.bytes;
    if (bytes[0] == 0xED && (bytes[1] == 0x56 || bytes[1] == 0x76)) tracer.enter(0x0038);
}

namespace {

// Whether instruction begins with op, or with prefix and then op.
bool is_form(const Instruction& instruction, std::uint8_t prefix, std::uint8_t op) {
    return prefix == 0 ? instruction.bytes[0] == op
                       : instruction.bytes[0] == prefix && instruction.bytes[1] == op;
}

}  // namespace

// LD rr,nn / PUSH rr / JP ...: nn is where the jumped-to code returns.
void follow_pushed_return(Tracer& tracer, Step& step) {
    const Instruction& jump = step.instruction;
    if (jump.flow != Flow::jump || jump.conditional) return;
    const std::optional<Instruction> push = tracer.before(jump.address);
    if (!push) return;
    struct PairForm {
        std::uint8_t prefix, push, load;
    };
    static constexpr PairForm forms[] = {
        {0, 0xC5, 0x01}, {0, 0xD5, 0x11}, {0, 0xE5, 0x21}, {0xDD, 0xE5, 0x21}, {0xFD, 0xE5, 0x21}};
    for (const PairForm& form : forms) {
        if (!is_form(*push, form.prefix, form.push)) continue;
        const std::optional<Instruction> load = tracer.before(push->address);
        if (!load || !is_form(*load, form.prefix, form.load)) return;
        tracer.enter(tracer.word(load->address + load->length - 2u));
        return;
    }
}

}  // namespace kiro::tracing
