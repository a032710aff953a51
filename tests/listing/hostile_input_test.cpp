// SPDX-License-Identifier: MIT
// What people feed a disassembler by mistake: each gets its defined result and a clean
// exit, never a hang, a crash or memory that grows with the input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "support/run_program.h"

namespace kiro_test {
namespace {

void expect_clean_end(const RunResult& result) {
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
    EXPECT_TRUE(result.out.starts_with("\n"));
    EXPECT_EQ(result.err, "");
}

TEST(HostileInput, ABinaryFileIsAFormatError) {
    const RunResult result = spawn_kiro({KIRO_BINARY});
    EXPECT_EQ(result.out, "\nFile Format Error\n");
    EXPECT_EQ(result.status, 1);
}

TEST(HostileInput, DeviceFilesAndNoiseEndAtOnce) {
    const RunResult zero = spawn_kiro({"/dev/zero"});
    EXPECT_EQ(zero.out, "\nFile Format Error\n");
    EXPECT_EQ(zero.status, 1);
    std::mt19937 random(20261220);  // seeded: the same bytes every run
    for (int run = 0; run < 20; ++run) {
        std::string noise(4096, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        expect_clean_end(spawn_kiro({temporary_file("noise.hex", noise)}));
    }
    const RunResult null = spawn_kiro({"/dev/null"});
    EXPECT_EQ(null.out, "\n");
    EXPECT_EQ(null.status, 0);
}

// Twice the memory bound: a reader that kept the line would pass it.
TEST(HostileInput, AnEightMegabyteLineKeepsMemoryFlat) {
    const RunResult small = spawn_kiro({temporary_file("short-line.hex", ":00000000\n")});
    const std::string path = temporary_file("long-line.hex", "");
    {
        std::ofstream file(path, std::ios::binary);
        file << ":01000000C9";
        const std::string block(1 << 20, '7');
        for (int k = 0; k < 8; ++k) file << block;
    }
    const RunResult big = spawn_kiro({path});
    unlink(path.c_str());
    EXPECT_EQ(big.out, "\n 00000 : C9       : RET \n");
    EXPECT_EQ(big.status, 0);
    EXPECT_LT(big.peak_rss_kib - small.peak_rss_kib, 4096) << big.peak_rss_kib << " KiB";
}

TEST(HostileInput, NulBytesInARecordAreCharactersThatCountAsZero) {
    const std::string file = std::string(
                                 ":03010000C9\0\0"
                                 "76FF\n",
                                 18) +
                             std::string("\0", 1);
    const RunResult result = spawn_kiro({temporary_file("nul.hex", file)});
    EXPECT_EQ(result.out,
              "\n 00100 : C9       : RET \n 00101 : 00       : NOP    \n"
              " 00102 : 76       : HALT \nFile Format Error\n");
    EXPECT_EQ(result.status, 1);
}

TEST(HostileInput, FilesThatCannotBeOpenedAreFileErrors) {
    const std::string file = temporary_file("vanishing.hex", ":00000001FF\n");
    unlink(file.c_str());
    const std::vector<std::vector<std::string>> calls = {
        {file}, {"/etc/passwd/x"}, {""}, {"/nonexistent/kiro.hex"}, {"/tmp"}, {"/tmp", "$0100"}};
    for (const auto& arguments : calls) {
        const RunResult result = spawn_kiro(arguments);
        EXPECT_EQ(result.out, "\nFile error\n") << arguments[0];
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
    }
}

// A failed read is no end of the file: the reason goes to standard error, status 1.
TEST(HostileInput, AReadErrorIsAFileErrorWithTheSystemsReason) {
    const RunResult result = spawn_kiro({"/proc/self/mem"});
    EXPECT_EQ(result.out, "\nFile error\n");
    EXPECT_EQ(result.err, "kiro: /proc/self/mem: Input/output error\n");
    EXPECT_EQ(result.status, 1);
}

// Run by root, kiro runs as user nobody, from a copy in a folder that nobody can reach.
TEST(HostileInput, AnUnreadableFileIsAFileError) {
    char pattern[] = "/tmp/kiro-unreadable-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    chmod(folder.c_str(), 0755);
    std::filesystem::copy_file(KIRO_BINARY, folder + "/kiro");
    const std::string locked = folder + "/locked.hex";
    std::ofstream(locked) << ":00000001FF\n";
    chmod(locked.c_str(), 0);
    KiroRun run;
    run.binary = folder + "/kiro";
    run.arguments = {locked};
    run.as_nobody = true;
    const RunResult result = spawn_kiro(run);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(result.out, "\nFile error\n");
    EXPECT_EQ(result.status, 1);
}

// Every byte value as a record's start code: only ':' starts a record.
TEST(HostileInput, EveryStartCodeButAColonIsAFormatError) {
    const std::string record = ":0301000000C976FF\n";
    for (int byte = 0; byte < 256; ++byte) {
        std::string line = record;
        line[0] = static_cast<char>(byte);
        const RunResult result = spawn_kiro({temporary_file("start-code.hex", line)});
        expect_clean_end(result);
        if (byte != ':' && byte != '\r' && byte != 0x1A) {
            EXPECT_EQ(result.out, "\nFile Format Error\n") << byte;
        }
    }
}

}  // namespace
}  // namespace kiro_test
