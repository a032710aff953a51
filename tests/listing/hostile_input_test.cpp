// SPDX-License-Identifier: MIT
// What people feed a disassembler by mistake: each gets its defined result and a clean
// exit, never a hang, a crash or memory that grows with the input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
    const RunResult result = run_kiro({KIRO_BINARY});
    EXPECT_EQ(result.out, "\nFile Format Error\n");
    EXPECT_EQ(result.status, 1);
}

TEST(HostileInput, DeviceFilesEndAtOnce) {
    const RunResult zero = run_kiro({"/dev/zero"});
    EXPECT_EQ(zero.out, "\nFile Format Error\n");
    EXPECT_EQ(zero.status, 1);
    for (int run = 0; run < 20; ++run) expect_clean_end(run_kiro({"/dev/urandom"}));
    const RunResult null = run_kiro({"/dev/null"});
    EXPECT_EQ(null.out, "\n");
    EXPECT_EQ(null.status, 0);
}

TEST(HostileInput, AHundredMegabyteLineKeepsMemoryFlat) {
    const RunResult small = run_kiro({temporary_file("short-line.hex", ":00000000\n")});
    const std::string path = temporary_file("long-line.hex", "");
    {
        std::ofstream file(path, std::ios::binary);
        file << ":01000000C9";
        const std::string block(1 << 20, '7');
        for (int k = 0; k < 100; ++k) file << block;
    }
    const RunResult big = run_kiro({path});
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
    const RunResult result = run_kiro({temporary_file("nul.hex", file)});
    EXPECT_EQ(result.out,
              "\n 00100 : C9       : RET \n 00101 : 00       : NOP    \n"
              " 00102 : 76       : HALT \nFile Format Error\n");
    EXPECT_EQ(result.status, 1);
}

TEST(HostileInput, FilesThatCannotBeOpenedAreFileErrors) {
    const std::string file = temporary_file("vanishing.hex", ":00000001FF\n");
    unlink(file.c_str());
    for (const std::string& name : {file, std::string("/etc/passwd/x"), std::string("")}) {
        const RunResult result = run_kiro({name});
        EXPECT_EQ(result.out, "\nFile error\n") << name;
        EXPECT_EQ(result.status, 1);
    }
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
    const RunResult result = run_kiro(run);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(result.out, "\nFile error\n");
    EXPECT_EQ(result.status, 1);
}

TEST(HostileInput, FileModeReportsAFailedWrite) {
    KiroRun run;
    run.arguments = {temporary_file("write-error.hex", ":01010000C9FF\n")};
    run.output_path = "/dev/full";
    const RunResult full = run_kiro(run);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "kiro: write error: No space left on device\n");
    run.output_path.clear();
    run.close_output = true;
    EXPECT_EQ(run_kiro(run).status, 1);
}

// Every byte value in every field of a record, and as the start code.
TEST(HostileInput, EveryByteInEveryFieldEndsCleanly) {
    const std::string record = ":0301000000C976FF\n";
    for (const std::size_t position : {0u, 1u, 2u, 3u, 6u, 7u, 8u, 9u, 10u, 13u}) {
        std::string file;
        for (int byte = 0; byte < 256; ++byte) {
            std::string line = record;
            line[position] = static_cast<char>(byte);
            file += line;
        }
        expect_clean_end(
            run_kiro({temporary_file("field" + std::to_string(position) + ".hex", file)}));
    }
    for (int byte = 0; byte < 256; ++byte) {
        std::string line = record;
        line[0] = static_cast<char>(byte);
        const RunResult result = run_kiro({temporary_file("start-code.hex", line)});
        expect_clean_end(result);
        if (byte != ':' && byte != '\r' && byte != 0x1A) {
            EXPECT_EQ(result.out, "\nFile Format Error\n") << byte;
        }
    }
}

}  // namespace
}  // namespace kiro_test
