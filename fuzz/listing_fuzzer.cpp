// SPDX-License-Identifier: MIT
// Fuzzes the Intel HEX listing (arbitrary file content, start address and key bytes) and
// the code-string walker with the file content as its code.
// Input: two bytes of start address, one byte giving the number of key bytes, the key
// bytes, then the file.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/modes.h"
#include "discard_output.h"
#include "listing/hex_listing.h"
#include "listing/listing_line.h"
#include "platform/key_input.h"
#include "platform/standard_output.h"

namespace {

int memory_file(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("kiro-fuzz", 0);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = write(fd, data + done, size - done);
        if (written <= 0) std::abort();
        done += static_cast<std::size_t>(written);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

char lines[kiro::listing::record_lines_room];
void discard_lines(kiro::listing::ListingSink& sink) { sink.used = 0; }
int next_key(void* keys) {
    return kiro::platform::read_key(*static_cast<kiro::platform::KeyReader*>(keys));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    discard_standard_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const auto start = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const std::size_t key_count = data[2] < size - 3 ? data[2] : size - 3;
    const int key_fd = memory_file(data + 3, key_count);
    const int file_fd = memory_file(data + 3 + key_count, size - 3 - key_count);

    kiro::platform::TextFile file;
    const std::string name = "/proc/self/fd/" + std::to_string(file_fd);
    if (!kiro::platform::open_text_file(file, name.c_str())) std::abort();
    kiro::platform::KeyReader keys;
    kiro::platform::open_key_reader(keys, key_fd);
    kiro::listing::ListingSink sink{lines, 0, discard_lines, nullptr};
    kiro::listing::list_hex_records(file, start, sink, {next_key, &keys});
    kiro::platform::close_text_file(file);
    close(key_fd);
    close(file_fd);
    kiro::app::walk_code_string(
        {reinterpret_cast<const char*>(data + 3 + key_count), size - 3 - key_count});
    kiro::platform::flush_output();
    return 0;
}
