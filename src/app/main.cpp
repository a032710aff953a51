// SPDX-License-Identifier: MIT
// kiro: a Z80 disassembler for the command line.
#include <span>

#include "app/entry.h"
#include "platform/arguments.h"
#include "platform/process_start.h"
#include "platform/standard_output.h"

int main(int argc, char** argv) {
    kiro::platform::prepare_process();
    const std::span<const char* const> arguments = kiro::platform::program_arguments(argc, argv);
    kiro::app::run_kiro(arguments);
    kiro::platform::end_program(0);
}
