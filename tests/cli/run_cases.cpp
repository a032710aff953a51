// SPDX-License-Identifier: MIT
// Golden command-line cases: each file in the cases folder gives the arguments, standard
// input and expected exit status of one run, and after "stdout:" the exact bytes the run
// must write. The program to run is given on the command line, so that the same cases serve
// every build (`run_cases build/kiro`, `run_cases wine build-windows/kiro.exe`).
//
//   run_cases [--rebase] CASES_FOLDER PROGRAM [WORDS...]
//
// Case lines: "argument: WORD" (one a line, in order; "{cases}" stands for the folder),
// "stdin: TEXT" (\e, \n, \r and \xHH escapes), "status: N", comments starting with "#".
// --rebase rewrites each case's status and stdout with what the program did, for a
// deliberate change; review the diff before committing it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status = 0;
    std::string head;  // everything before the expected output, as written
    std::string out;
};

std::string unescaped(const std::string& text) {
    std::string bytes;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\\' || k + 1 == text.size()) {
            bytes += text[k];
            continue;
        }
        const char code = text[++k];
        if (code == 'e') bytes += '\x1b';
        if (code == 'n') bytes += '\n';
        if (code == 'r') bytes += '\r';
        if (code == '\\') bytes += '\\';
        if (code == 'x' && k + 2 < text.size() + 1) {
            bytes += static_cast<char>(std::stoi(text.substr(k + 1, 2), nullptr, 16));
            k += 2;
        }
    }
    return bytes;
}

Case read_case(const std::filesystem::path& path, const std::string& folder) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Case c;
    const std::size_t marker = text.find("stdout:\n");
    c.head = text.substr(0, marker == std::string::npos ? text.size() : marker + 8);
    if (marker != std::string::npos) c.out = text.substr(marker + 8);
    std::size_t start = 0;
    while (start < c.head.size()) {
        std::size_t end = c.head.find('\n', start);
        if (end == std::string::npos) end = c.head.size();
        std::string line = c.head.substr(start, end - start);
        start = end + 1;
        const auto value = [&](const std::string& key) { return line.substr(key.size()); };
        if (line.starts_with("argument:")) {
            std::string word = value(line.starts_with("argument: ") ? "argument: " : "argument:");
            for (std::size_t at; (at = word.find("{cases}")) != std::string::npos;) {
                word.replace(at, 7, folder);
            }
            c.arguments.push_back(word);
        } else if (line.starts_with("stdin: ")) {
            c.input = unescaped(value("stdin: "));
        } else if (line.starts_with("status: ")) {
            c.status = std::stoi(value("status: "));
        }
    }
    return c;
}

std::string with_status(std::string head, int status) {
    const std::size_t at = head.find("status: ");
    const std::size_t end = head.find('\n', at);
    return head.replace(at, end - at, "status: " + std::to_string(status));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    const bool rebase = !words.empty() && words[0] == "--rebase";
    if (rebase) words.erase(words.begin());
    if (words.size() < 2) {
        std::fprintf(stderr, "usage: run_cases [--rebase] CASES_FOLDER PROGRAM [WORDS...]\n");
        return 2;
    }
    const std::string folder = words[0];
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".case") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    int passed = 0, failed = 0;
    for (const auto& path : paths) {
        const Case c = read_case(path, folder);
        kiro_test::KiroRun run;
        run.binary = words[1];
        run.arguments.assign(words.begin() + 2, words.end());
        run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
        run.input = c.input;
        const kiro_test::RunResult result = kiro_test::spawn_kiro(run);
        if (rebase) {
            std::ofstream(path, std::ios::binary)
                << with_status(c.head, result.status) << result.out;
            continue;
        }
        if (result.out == c.out && result.status == c.status && !result.timed_out) {
            ++passed;
            continue;
        }
        ++failed;
        std::printf("%s: status %d (expected %d)%s%s\n", path.filename().c_str(), result.status,
                    c.status, result.timed_out ? ", timed out" : "",
                    result.out == c.out ? "" : ", standard output differs:");
        if (result.out != c.out) {
            std::printf("--- expected\n%s\n--- got\n%s\n", c.out.c_str(), result.out.c_str());
        }
        if (!result.err.empty()) std::printf("--- standard error\n%s\n", result.err.c_str());
    }
    if (rebase) {
        std::printf("%zu cases rebased\n", paths.size());
        return 0;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
