// SPDX-License-Identifier: MIT
// Reading a text file a line at a time as a DOS text-mode stream: carriage returns are
// dropped wherever they stand, and the first Ctrl-Z ends the file.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace kiro::platform {

struct TextFile {
    int fd = -1;
    bool ended = false;  // end of file, a Ctrl-Z or a read error
    int read_error = 0;  // errno of the read that failed, 0 while none has
    std::size_t next = 0;
    std::size_t filled = 0;
    std::size_t plain_end = 0;      // the block holds no carriage return or Ctrl-Z before this
    std::unique_ptr<char[]> block;  // 64 KiB and its padding, from the first open on
};

// Characters past the block's end that may always be read, though what they hold means
// nothing: a reader may load whole words near the end of what was read.
inline constexpr std::size_t text_block_padding = 64;

enum class LineRead { none, whole, cut };

// False when the name cannot be opened for reading or names a directory. A FIFO's open
// waits for a writer.
bool open_text_file(TextFile& file, const char* name);
void close_text_file(TextFile& file);

// Reads a line without its line end, at most kept.size() characters of it. The line is
// in kept or, when it needs no change, still in the file's block; either way it stays
// valid until the next read. none: there is no further line. cut: the line goes on past
// kept; skip_rest_of_line then passes over the rest. A longer line read in place comes
// whole, its rest already passed over. A failed read ends the file with read_error set,
// the line it cut short dropped: it is no end of the file.
LineRead read_line(TextFile& file, std::span<char> kept, std::string_view& line);
void skip_rest_of_line(TextFile& file);

// The characters ahead in the block: `size` of them, of which the first `plain` need no change
// (no carriage return or Ctrl-Z among them). Empty at the end of the file; a line may go on
// past them, in the next block. pass_over then takes some of them as read.
struct CharactersAhead {
    const char* chars = nullptr;
    std::size_t plain = 0;
    std::size_t size = 0;
};
CharactersAhead look_further(TextFile& file);  // refills the block or finds the next mark
// Inline: the listing looks ahead at every record.
inline CharactersAhead look_ahead(TextFile& file) {
    if (file.next < file.plain_end) [[likely]] {
        return {file.block.get() + file.next, file.plain_end - file.next, file.filled - file.next};
    }
    return look_further(file);
}
inline void pass_over(TextFile& file, std::size_t count) { file.next += count; }

// Whether the file is the one open on fd, as a pipe read both as the file and as keys.
bool is_same_file(const TextFile& file, int fd);

}  // namespace kiro::platform
