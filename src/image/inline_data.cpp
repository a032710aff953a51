// SPDX-License-Identifier: MIT
// Inline data: the bytes a routine reads after its own CALL or RST, data that the flow
// steps over.
#include "image/tracer.h"

namespace kiro::tracing {
namespace {

const InlineData* inline_data_of(const AnalysisOptions& options, std::uint16_t routine) {
    for (const InlineData& data : options.inline_data)
        if (data.routine == routine) return &data;
    return nullptr;
}

// Whether the data ends with byte, the count-th of it.
bool ends_with(const InlineData& data, std::uint8_t byte, std::size_t count) {
    switch (data.kind) {
        case InlineKind::count: return count == data.count;
        case InlineKind::string: return byte == 0;
        case InlineKind::bit7: return (byte & 0x80) != 0;
    }
    return true;
}

}  // namespace

void skip_inline_data(Tracer& tracer, Step& step) {
    const Instruction& instruction = step.instruction;
    if (instruction.flow != Flow::call && instruction.flow != Flow::restart) return;
    if (!instruction.target) return;
    const InlineData* data = inline_data_of(tracer.options, *instruction.target);
    if (data == nullptr) return;
    // Data up to its end, or to the first byte that is absent or already something else;
    // only a whole argument lets the flow go on.
    std::uint32_t at = step.next;
    for (std::size_t count = 1; at < image_size && tracer.free(at); ++count) {
        tracer.out.flags[at] |= forced;
        if (ends_with(*data, tracer.image.bytes[at++], count)) {
            step.next = at;
            return;
        }
    }
    step.next = at;
    step.goes_on = false;
}

}  // namespace kiro::tracing
