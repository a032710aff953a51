// SPDX-License-Identifier: MIT
// kiro-disasm run from outside, as this folder's tests run it: the built program with
// arguments and standard input, its status and both outputs.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace kiro_test {

// The program where user nobody may run it: the build tree may lie in a folder only its
// owner enters (a clone in a mktemp -d folder), so a copy goes into a folder of its own.
inline const std::string& binary_for_everyone() {
    static const std::string path = [] {
        char pattern[] = "/tmp/kiro-disasm-bin-XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (folder == nullptr) return std::string(KIRO_DISASM_BINARY);
        chmod(folder, 0755);
        const std::string copy = std::string(folder) + "/kiro-disasm";
        std::filesystem::copy_file(KIRO_DISASM_BINARY, copy);
        chmod(copy.c_str(), 0755);
        return copy;
    }();
    return path;
}

inline RunResult disasm(KiroRun run) {
    run.binary = run.as_nobody && geteuid() == 0 ? binary_for_everyone() : KIRO_DISASM_BINARY;
    return spawn_kiro(run);
}

inline RunResult disasm(std::vector<std::string> arguments, std::string input = {}) {
    KiroRun run;
    run.arguments = std::move(arguments);
    run.input = std::move(input);
    return disasm(std::move(run));
}

}  // namespace kiro_test
