// SPDX-License-Identifier: MIT
// The in-process listing: the smallest sink, taken often, into a string.
#include "listing/list_in_process.h"

#include <gtest/gtest.h>

#include <vector>

#include "listing/hex_listing.h"
#include "listing/listing_line.h"
#include "support/run_program.h"

namespace kiro_test {
namespace {

struct Capture {
    std::string lines;
    std::string keys;
    std::size_t next_key = 0;
};

void take_lines(kiro::listing::ListingSink& sink) {
    static_cast<Capture*>(sink.context)->lines.append(sink.buffer.data(), sink.used);
    sink.used = 0;
}

int next_key(void* context) {
    Capture& capture = *static_cast<Capture*>(context);
    return capture.next_key < capture.keys.size()
               ? static_cast<unsigned char>(capture.keys[capture.next_key++])
               : '\r';
}

}  // namespace

Listed list(const std::string& content, std::uint16_t start, const std::string& keys) {
    static int files = 0;
    const std::string path = temporary_file("listing" + std::to_string(++files) + ".hex", content);
    kiro::platform::TextFile file;
    EXPECT_TRUE(kiro::platform::open_text_file(file, path.c_str()));
    Capture capture{"", keys, 0};
    // The least a walk asks for: the sink is taken after nearly every record.
    std::vector<char> buffer(kiro::listing::record_lines_room);
    kiro::listing::ListingSink sink{buffer, 0, take_lines, &capture};
    const kiro::listing::ListingEnd end =
        kiro::listing::list_hex_records(file, start, sink, {next_key, &capture});
    kiro::listing::take_lines(sink);
    kiro::platform::close_text_file(file);
    return {capture.lines, end};
}

}  // namespace kiro_test
