// SPDX-License-Identifier: MIT
// kiro-disasm: Z80 images into source that assembles back to the same bytes.
#include "disasm/run.h"
#include "platform/arguments.h"
#include "platform/process_start.h"

int main(int argc, char** argv) {
    kiro::platform::prepare_process();
    return kiro::disasm::run(kiro::platform::program_arguments(argc, argv));
}
