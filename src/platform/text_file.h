// Reading a text file a line at a time as a DOS text-mode stream: carriage returns are
// dropped wherever they stand, and the first Ctrl-Z ends the file.
#pragma once

#include <cstddef>
#include <span>

namespace kiro {

struct TextFile {
    int fd = -1;
    bool ended = false;  // end of file, a Ctrl-Z or a read error
    std::size_t next = 0;
    std::size_t filled = 0;
    char block[1 << 16];
};

enum class LineRead { none, whole, cut };

// False when the name cannot be opened for reading or names a directory. A FIFO without
// a writer reads as an empty file instead of blocking the open.
bool open_text_file(TextFile& file, const char* name);
void close_text_file(TextFile& file);

// Reads a line into kept, without its line end, keeping at most kept.size() characters.
// none: there is no further line. cut: the line goes on past kept; skip_rest_of_line
// then passes over the rest.
LineRead read_line(TextFile& file, std::span<char> kept, std::size_t& length);
void skip_rest_of_line(TextFile& file);

}  // namespace kiro
