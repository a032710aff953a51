// SPDX-License-Identifier: MIT
// The arguments on Windows, from the wide command line, so that file names of any
// characters arrive whole; as UTF-8, which the file opening turns back.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>
#include <vector>

#include "arguments.h"

namespace kiro::platform {

std::span<const char* const> program_arguments(int, char**) {
    static std::vector<std::string> words;
    static std::vector<const char*> pointers;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int k = 1; k < count; ++k) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, nullptr, 0, nullptr, nullptr);
        std::string word(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
        if (size > 1)
            WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, word.data(), size, nullptr, nullptr);
        words.push_back(std::move(word));
    }
    LocalFree(wide);
    for (const std::string& word : words) pointers.push_back(word.c_str());
    return {pointers.data(), pointers.size()};
}

}  // namespace kiro::platform
