// SPDX-License-Identifier: MIT
// The text-mode line reader: carriage returns, Ctrl-Z, long lines, block boundaries.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/text_file.h"

namespace kiro::platform {
namespace {

// mkstemp fills in the X's in place, so path is a writable array. The caller unlinks the file.
std::string write_temporary(const std::string& content) {
    char path[] = "/tmp/kiro-text-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    return path;
}

struct ReadLine {
    std::string text;
    LineRead how;
    // Lets EXPECT_EQ compare whole vectors, by text and by how each line was read.
    bool operator==(const ReadLine&) const = default;
};

// Every line of the content, each kept to at most `keep` characters and the rest skipped.
std::vector<ReadLine> lines_of(const std::string& content, std::size_t keep = 600) {
    const std::string path = write_temporary(content);
    TextFile file;
    EXPECT_TRUE(open_text_file(file, path.c_str()));
    std::vector<ReadLine> lines;
    // The buffer's size is the limit on a line's length.
    std::vector<char> kept(keep);
    for (;;) {
        std::string_view line;
        const LineRead how = read_line(file, kept, line);
        if (how == LineRead::none) break;
        // Copied at once, because kept is reused for the next line.
        lines.push_back({std::string(line), how});
        // Only after a cut: a whole line is already passed, and skipping then would lose the next
        // one.
        if (how == LineRead::cut) skip_rest_of_line(file);
    }
    close_text_file(file);
    unlink(path.c_str());
    return lines;
}

using Lines = std::vector<ReadLine>;
constexpr LineRead whole = LineRead::whole;
constexpr LineRead cut = LineRead::cut;

TEST(TextFile, DropsCarriageReturnsWhereverTheyStand) {
    // A carriage return alone ends no line, so "b\rc" becomes "bc", and "\r\r\n" is an empty line.
    EXPECT_EQ(lines_of("a\r\nb\rc\r\n\r\r\n"), (Lines{{"a", whole}, {"bc", whole}, {"", whole}}));
}

TEST(TextFile, TheFirstCtrlZEndsTheFile) {
    // The literal is split because "\x1ac" would be read as one longer hex escape.
    EXPECT_EQ(lines_of("a\nb\x1a"
                       "c\nd\n"),
              (Lines{{"a", whole}, {"b", whole}}));
    // Ctrl-Z at the start of a line adds no empty line.
    EXPECT_EQ(lines_of("a\n\x1a\n"), (Lines{{"a", whole}}));
}

TEST(TextFile, ALastLineWithoutLineEndIsStillALine) {
    EXPECT_EQ(lines_of("a\nlast"), (Lines{{"a", whole}, {"last", whole}}));
    EXPECT_EQ(lines_of(""), Lines{});
    // Two line ends make two lines, with no third after the last.
    EXPECT_EQ(lines_of("\n\n"), (Lines{{"", whole}, {"", whole}}));
}

TEST(TextFile, KeepsTheStartOfALongLineAndSkipsTheRest) {
    // Read in place, the rest already passed over; through the copy (a carriage return in the
    // line), cut for skip_rest_of_line.
    EXPECT_EQ(lines_of("abcdef\nxyz\n", 4), (Lines{{"abcd", whole}, {"xyz", whole}}));
    // The dropped carriage return takes no room: a, b, c and d fill the four places, and "ef" is
    // skipped.
    EXPECT_EQ(lines_of("abc\rdef\nxyz\n", 4), (Lines{{"abcd", cut}, {"xyz", whole}}));
    EXPECT_EQ(lines_of("abcd\n", 4), (Lines{{"abcd", whole}}));
    // Exactly four characters fit, and the carriage return behind them does not make the line cut.
    EXPECT_EQ(lines_of("abcd\r\n", 4), (Lines{{"abcd", whole}}));
    // Skipping the rest stops at Ctrl-Z too, so "ignored" gives no line.
    EXPECT_EQ(lines_of("abcdef\x1aignored\n", 4), (Lines{{"abcd", cut}}));
}

TEST(TextFile, LinesRunAcrossBlockBoundaries) {
    const std::string first(70000, 'x'), second(200000, 'y');
    // The limit of 300000 is above the longest line, 200000, so nothing is cut.
    const Lines lines = lines_of(first + "\r\n" + second + "\nend", 300000);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, first);
    EXPECT_EQ(lines[1].text, second);
    EXPECT_EQ(lines[2].text, "end");
}

TEST(TextFile, DirectoriesAndMissingFilesDoNotOpen) {
    TextFile file;
    // On Linux a plain open for reading succeeds on a directory, so refusing one takes a check of
    // its own.
    EXPECT_FALSE(open_text_file(file, "/tmp"));
    EXPECT_FALSE(open_text_file(file, "/nonexistent/file.hex"));
}

}  // namespace
}  // namespace kiro::platform
