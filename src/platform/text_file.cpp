// SPDX-License-Identifier: MIT
// The text-mode line reader, in large blocks.
#include "text_file.h"

#include <cerrno>
#include <cstring>

#include "system.h"

namespace kiro::platform {
namespace {

constexpr std::size_t block_size = 1 << 16;
constexpr char carriage_return = '\r';
constexpr char end_of_file_mark = 0x1A;  // Ctrl-Z

// Refills the block when it is used up; false once the file has ended.
bool ensure_data(TextFile& file) {
    if (file.next < file.filled) return true;
    if (file.ended) return false;
    const long count = system::read_bytes(file.fd, file.block.get(), block_size);
    file.next = 0;
    file.plain_end = 0;
    file.filled = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (count <= 0) file.ended = true;
    if (count < 0) file.read_error = errno;
    return count > 0;
}

// The first Ctrl-Z ends the file: nothing after it is read.
void end_at_mark(TextFile& file) {
    file.ended = true;
    file.next = file.filled;
}

// Most characters are above Ctrl-Z, so one comparison lets them through.
bool is_plain(char c) {
    return static_cast<unsigned char>(c) > end_of_file_mark ||
           (c != '\n' && c != carriage_return && c != end_of_file_mark);
}

// Where the next carriage return or Ctrl-Z stands in the block, from `from` on; one search
// serves every line before it, which in most files is the whole block.
std::size_t find_plain_end(const TextFile& file, std::size_t from) {
    const char* begin = file.block.get() + from;
    const std::size_t size = file.filled - from;
    const auto* mark = static_cast<const char*>(std::memchr(begin, carriage_return, size));
    const std::size_t searched = mark != nullptr ? static_cast<std::size_t>(mark - begin) : size;
    const auto* end_mark = static_cast<const char*>(std::memchr(begin, end_of_file_mark, searched));
    if (end_mark != nullptr) mark = end_mark;
    return mark != nullptr ? static_cast<std::size_t>(mark - file.block.get()) : file.filled;
}

// A line that lies whole in the block with nothing to drop is read where it stands; that
// is nearly every line of a real file, records of 255 data bytes included.
bool read_plain_line(TextFile& file, std::size_t longest, std::string_view& line) {
    if (file.next >= file.plain_end) file.plain_end = find_plain_end(file, file.next);
    const char* start = file.block.get() + file.next;
    const std::size_t available = file.filled - file.next;
    const auto* end = static_cast<const char*>(std::memchr(start, '\n', available));
    if (end == nullptr) return false;
    const auto length = static_cast<std::size_t>(end - start);
    if (file.next + length > file.plain_end) return false;
    line = {start, length < longest ? length : longest};  // the rest of a long line is passed over
    file.next += length + 1;
    return true;
}

// Every other line is copied into kept, character by character.
LineRead copy_line(TextFile& file, std::span<char> kept, std::size_t& length) {
    length = 0;
    while (ensure_data(file)) {
        while (file.next < file.filled) {
            const char c = file.block[file.next];
            if (is_plain(c)) {
                if (length == kept.size()) return LineRead::cut;
                kept[length++] = c;
                ++file.next;
                continue;
            }
            ++file.next;
            if (c == '\n') return LineRead::whole;
            if (c == end_of_file_mark) {
                end_at_mark(file);
                return length > 0 ? LineRead::whole : LineRead::none;
            }
        }
    }
    return length > 0 && file.read_error == 0 ? LineRead::whole : LineRead::none;
}

}  // namespace

bool open_text_file(TextFile& file, const char* name) {
    if (!file.block) {  // not cleared: filled before it is read, but for its padding
        file.block.reset(new char[block_size + text_block_padding]);
        std::memset(file.block.get() + block_size, 0, text_block_padding);
    }
    file.fd = system::open_for_reading(name);
    file.ended = false;
    file.read_error = 0;
    file.next = file.filled = file.plain_end = 0;
    return file.fd >= 0;
}

void close_text_file(TextFile& file) {
    if (file.fd >= 0) system::close_file(file.fd);
    file.fd = -1;
}

LineRead read_line(TextFile& file, std::span<char> kept, std::string_view& line) {
    if (ensure_data(file) && read_plain_line(file, kept.size(), line)) return LineRead::whole;
    std::size_t length = 0;
    const LineRead read = copy_line(file, kept, length);
    line = {kept.data(), length};
    return read;
}

CharactersAhead look_further(TextFile& file) {
    if (!ensure_data(file)) return {};
    if (file.next >= file.plain_end) file.plain_end = find_plain_end(file, file.next);
    const char* chars = file.block.get() + file.next;
    return {chars, file.plain_end - file.next, file.filled - file.next};
}

bool is_same_file(const TextFile& file, int fd) { return system::same_file(file.fd, fd); }

void skip_rest_of_line(TextFile& file) {
    while (ensure_data(file)) {
        while (file.next < file.filled) {
            const char c = file.block[file.next++];
            if (c == '\n') return;
            if (c == end_of_file_mark) return end_at_mark(file);
        }
    }
}

}  // namespace kiro::platform
