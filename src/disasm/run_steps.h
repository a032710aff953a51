// SPDX-License-Identifier: MIT
// The steps that a run of one image and a run over banks share: messages, statuses, reading
// inputs that are not the outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "disasm/options.h"
#include "platform/system.h"
#include "source/analyse_image.h"

namespace kiro::disasm {

inline constexpr int status_input = 1;
inline constexpr int status_usage = 2;

void say(std::string_view text, int fd);
// "kiro-disasm: message" on standard error; gives status.
int complain(const std::string& message, int status);
std::string shown_name(const char* name);                   // "standard input" for "-"
std::string shown_output(const char* name);                 // "standard output" for none or "-"
std::string at_line(const char* name, std::uint32_t line);  // "NAME:LINE: "

// The regular files that the outputs replace or write, so that no input is one of them.
struct Outputs {
    std::string names[2];  // "" where the output is no regular file
    platform::system::FileId ids[2];
};

Outputs existing_outputs(const Options& options);

// The file, up to limit and one byte past; a complaint's status where it cannot be read or is
// one of the outputs.
int read_or_complain(const char* name, std::string& content, std::size_t limit,
                     const Outputs& outputs);
// A block or symbol file, up to 32 MiB.
int read_text_file(const char* name, std::string& content, const Outputs& outputs);

// The options' request of analyse_image (set, CPU, syntax, comments, vectors) with the lists
// that the run gathers.
ImageRequest image_request(const Options& options, std::span<const std::uint16_t> entries,
                           const BlockList& blocks, std::span<const Symbol> symbols,
                           std::span<const InlineData> inline_data,
                           std::span<const std::uint16_t> no_return,
                           std::span<const std::string> notes);

// Whether the input, read whole as content, is a 128K Spectrum snapshot.
bool holds_spectrum_pages(const Options& options, std::string_view content);

// Splits the image into banks and writes a source for each: the input, or content where it
// was read already.
int run_banks(const Options& options, const Outputs& outputs,
              std::optional<std::string> content = std::nullopt);

}  // namespace kiro::disasm
