// SPDX-License-Identifier: MIT
// The entry: the run mode chosen from the arguments, the start address read, and the demo.
#include "app/entry.h"

#include <cstdint>

#include "app/modes.h"
#include "app/usage.h"
#include "decoder/lookup.h"
#include "kiro/decoder.h"
#include "platform/standard_output.h"

namespace kiro::app {
namespace {

constexpr std::string_view demo_code_strings[] = {
    "0e8079a0ca09273e01f60c3202f0e601f60e3202f0",
    "cb0979e680ca02273a0070e680ca1d27c9",
};

void run_demo() {
    platform::write_output("\x1b[36m-Demo Sample Dis Assemble-");
    platform::write_output("\n\n");
    for (const std::string_view code : demo_code_strings) walk_code_string(code);
    platform::write_closing_colour();
}

// "$" and four hex digits as the second of exactly two arguments; 0 in every other case.
std::uint16_t start_address_of(std::span<const char* const> arguments) {
    if (arguments.size() != 2) return 0;
    const std::string_view text = arguments[1];
    if (text.size() < 5 || text[0] != '$') return 0;
    return static_cast<std::uint16_t>(256 * lookup::hex_pair_value(text.substr(1)) +
                                      lookup::hex_pair_value(text.substr(3)));
}

}  // namespace

void run_kiro(std::span<const char* const> arguments) {
    platform::write_output("\n");
    if (arguments.empty()) show_usage();
    const std::string_view first = arguments[0];
    if (first.starts_with('-')) {
        const char letter = first.size() > 1 ? first[1] : '\0';
        if (letter == 'D' || letter == 'd') {
            run_demo();
        } else if (letter == 'L' || letter == 'l') {
            if (arguments.size() > 1) walk_code_string(arguments[1]);
        } else {
            show_usage();
        }
        return;
    }
    list_hex_file(arguments[0], start_address_of(arguments));
}

}  // namespace kiro::app
