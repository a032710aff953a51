// SPDX-License-Identifier: MIT
// A CP/M program: loaded at 0100 and started there.
#include "image/file_loaders.h"

namespace kiro::file_loaders {

FileLoad load_com(Bytes file, Image& image, FileContents& contents) {
    constexpr std::uint16_t tpa = 0x0100;
    if (file.empty()) return {};
    if (!place(file, tpa, image).empty())
        return failure(image_size - tpa, "a CP/M program past FFFF");
    contents.entries.push_back(tpa);
    return {};
}

}  // namespace kiro::file_loaders
