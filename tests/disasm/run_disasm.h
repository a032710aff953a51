// SPDX-License-Identifier: MIT
// kiro-disasm run from outside, as this folder's tests run it: the built program with
// arguments and standard input, its status and both outputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace kiro_test {

inline RunResult disasm(KiroRun run) {
    run.binary = KIRO_DISASM_BINARY;
    return spawn_kiro(run);
}

inline RunResult disasm(std::vector<std::string> arguments, std::string input = {}) {
    KiroRun run;
    run.arguments = std::move(arguments);
    run.input = std::move(input);
    return disasm(std::move(run));
}

}  // namespace kiro_test
