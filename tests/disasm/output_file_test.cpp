// SPDX-License-Identifier: MIT
// kiro-disasm's -o from outside: links, modes, owners, hard links, read-only folders, names
// of descriptors, the output being an input, long names, signals and file size limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "disasm/run_disasm.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using kiro_test::read_file;

constexpr uid_t nobody = 65534;
const bool root = geteuid() == 0;

using kiro_test::disasm;

// A fresh folder that everyone may enter and write, for runs as another user.
std::string open_folder() {
    char pattern[] = "/tmp/kiro-output-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    chmod(pattern, 0777);
    return pattern;
}

void write_file(const std::string& path, const std::string& content, mode_t mode) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(content.data(), 1, content.size(), file);
    fclose(file);
    chmod(path.c_str(), mode);
}

std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

struct stat status_of(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

// The source of one HALT; `rebuild` is the pasmo command its header gives.
std::string source_of(const std::string& input, const std::string& rebuild) {
    return "; kiro-disasm: " + input + "\n; The image again, byte for byte:\n;   " + rebuild +
           "\n\tORG 0000h\nL0000:\n\tHALT\n";
}

// Through a link to the file it leads to, in another folder: the link stays, the file gets
// the source and keeps its mode (and its owner, where root may give it); a link to no file
// makes that file.
TEST(DisasmOutputFile, LinksAreFollowedAndModeAndOwnerKept) {
    const std::string folder = open_folder();
    fs::create_directory(folder + "/files");
    fs::create_directory(folder + "/links");
    const std::string input = folder + "/in.bin";
    write_file(input, "\x76", 0644);
    write_file(folder + "/files/secret.asm", "old\n", 0600);
    fs::create_symlink("../files/secret.asm", folder + "/links/secret.asm");
    fs::create_symlink("../files/made.asm", folder + "/links/dangling.asm");
    if (root) chown((folder + "/files/secret.asm").c_str(), nobody, nobody);

    for (const char* link : {"secret.asm", "dangling.asm"}) {
        SCOPED_TRACE(link);
        const kiro_test::RunResult result =
            disasm({"-o", folder + "/links/" + std::string(link), "-e", "0", input});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(S_ISLNK(status_of(folder + "/links/" + link).st_mode));
    }
    EXPECT_EQ(read_file(folder + "/files/secret.asm"),
              source_of(input, "pasmo secret.asm secret.bin"));
    EXPECT_EQ(read_file(folder + "/files/made.asm"),
              source_of(input, "pasmo dangling.asm dangling.bin"));
    const struct stat kept = status_of(folder + "/files/secret.asm");
    EXPECT_EQ(kept.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(kept.st_uid, nobody);
    }
    EXPECT_EQ(entries(folder + "/files"), (std::set<std::string>{"made.asm", "secret.asm"}));
    EXPECT_EQ(entries(folder + "/links"), (std::set<std::string>{"dangling.asm", "secret.asm"}));

    // Links that lead round in a circle: the system's reason, at once.
    fs::create_symlink("loop-b", folder + "/links/loop-a");
    fs::create_symlink("loop-a", folder + "/links/loop-b");
    const kiro_test::RunResult loop = disasm({"-o", folder + "/links/loop-a", input});
    EXPECT_EQ(loop.status, 1);
    EXPECT_EQ(loop.err,
              "kiro-disasm: " + folder + "/links/loop-a: Too many levels of symbolic links\n");
    fs::remove_all(folder);
}

// Where a new file in its place could not be the same file to its other names, its owner or
// its readers, the target is left as it was, with one line and status 1. A file that may be
// written in a folder that may not: the message names the folder.
TEST(DisasmOutputFile, RefusedWhereAReplacementCannotKeepTheFile) {
    const std::string folder = open_folder();
    const std::string input = folder + "/in.bin";
    write_file(input, "\x76", 0644);
    write_file(folder + "/linked.asm", "old\n", 0666);
    fs::create_hard_link(folder + "/linked.asm", folder + "/other-name.asm");
    write_file(folder + "/read-only.asm", "old\n", 0444);
    write_file(folder + "/theirs.asm", "old\n", 0666);
    fs::create_directory(folder + "/shut");
    write_file(folder + "/shut/open.asm", "old\n", 0666);
    chmod((folder + "/shut").c_str(), 0555);
    const struct {
        std::string target;
        std::string error;
        bool needs_root;  // to make a file that is another user's
    } cases[] = {
        {"linked.asm", "linked.asm: has other hard links, which a replacement would part from it",
         false},
        {"read-only.asm", "read-only.asm: Permission denied", false},
        {"theirs.asm",
         "theirs.asm: owned by another user or group, which a replacement could not keep", true},
        {"shut/open.asm",
         "shut: Permission denied (" + folder + "/shut/open.asm" +
             " is written there as a new file)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        if (c.needs_root && !root) continue;
        kiro_test::KiroRun run;
        run.arguments = {"-o", folder + "/" + c.target, "-e", "0", input};
        run.as_nobody = true;  // where root runs the tests: the files are root's
        const kiro_test::RunResult result = disasm(run);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "kiro-disasm: " + folder + "/" + c.error + "\n");
        EXPECT_EQ(read_file(folder + "/" + c.target), "old\n");
    }
    EXPECT_EQ(read_file(folder + "/other-name.asm"), "old\n");
    EXPECT_EQ(entries(folder + "/shut"), std::set<std::string>{"open.asm"});
    chmod((folder + "/shut").c_str(), 0755);
    fs::remove_all(folder);
}

// A descriptor's name is written through the descriptor: the name is never replaced, and
// what was written lands where the descriptor points. "-" is standard output too.
TEST(DisasmOutputFile, DescriptorNamesAndDashWriteStandardOutput) {
    const std::string folder = open_folder();
    const std::string input = folder + "/in.bin";
    write_file(input, "\x76", 0644);
    fs::create_symlink("/proc/self/fd/1", folder + "/to-output");
    const std::string written = folder + "/written.asm";
    for (const std::string& target : {folder + "/to-output", std::string("/dev/stdout"),
                                      std::string("/dev/fd/1"), std::string("-")}) {
        SCOPED_TRACE(target);
        kiro_test::KiroRun run;
        run.arguments = {"-o", target, "-e", "0", input};
        run.output_path = written;
        // The system's own names only as a user: an old fault replaced them as root.
        run.as_nobody = target.starts_with("/dev");
        const kiro_test::RunResult result = disasm(run);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read_file(written), source_of(input, "pasmo in.asm in-rebuilt.bin"));
        fs::remove(written);
    }
    EXPECT_TRUE(S_ISLNK(status_of(folder + "/to-output").st_mode));
    EXPECT_EQ(entries(folder), (std::set<std::string>{"in.bin", "to-output"}));
    EXPECT_FALSE(fs::exists("-"));
    fs::remove_all(folder);
}

// An output that is one of the inputs (the same file by any name) is a bad command line:
// status 2, and the input is left as it was.
TEST(DisasmOutputFile, AnOutputThatIsAnInputIsRefused) {
    const std::string folder = open_folder();
    const std::string input = folder + "/same.bin";
    const std::string blocks = folder + "/same.blocks";
    write_file(input, "\x76", 0666);  // for a user to append to
    write_file(blocks, "code 0 0\n", 0644);
    fs::create_symlink("same.bin", folder + "/link.bin");
    const struct {
        std::vector<std::string> arguments;
        std::string error;
        bool appended_to_input = false;  // standard output, as with >> same.bin
    } cases[] = {
        {{"-o", input, input}, "output " + input + " is the input " + input},
        {{"-o", folder + "/link.bin", input},
         "output " + folder + "/link.bin is the input " + input},
        {{"--write-symbols", input, input}, "output " + input + " is the input " + input},
        {{"-o", blocks, "-b", blocks, input}, "output " + blocks + " is the input " + blocks},
        {{input}, "output standard output is the input " + input, true},
        {{"-o", "/dev/stdout", input}, "output /dev/stdout is the input " + input, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        kiro_test::KiroRun run;
        run.arguments = c.arguments;
        if (c.appended_to_input) {
            run.output_path = input;
            run.append_output = true;
            run.as_nobody = true;  // an old fault replaced /dev/stdout as root
        }
        const kiro_test::RunResult result = disasm(run);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "kiro-disasm: " + c.error + " (see kiro-disasm --help)\n");
        EXPECT_EQ(read_file(input), "\x76");
        EXPECT_EQ(read_file(blocks), "code 0 0\n");
    }
    fs::remove_all(folder);
}

// A name as long as a name may be: the new file beside it still has a name of its own.
TEST(DisasmOutputFile, ALongTargetNameIsWritten) {
    const std::string folder = open_folder();
    const std::string input = folder + "/in.bin";
    write_file(input, "\x76", 0644);
    const std::string target = folder + "/" + std::string(250, 'n');
    const kiro_test::RunResult result = disasm({"-o", target, "-e", "0", input});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string name(250, 'n');
    EXPECT_EQ(read_file(target), source_of(input, "pasmo " + name + " " + name + ".bin"));
    fs::remove_all(folder);
}

// Killed while its new file exists (its symbol file a FIFO that nobody reads, whose open
// waits): the new file is removed and the run ends by the signal, the target untouched.
TEST(DisasmOutputFile, AKilledRunRemovesItsNewFile) {
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) {
        SCOPED_TRACE(signal_number);
        const std::string folder = open_folder();
        const std::string input = folder + "/in.bin";
        write_file(input, "\x76", 0644);
        write_file(folder + "/out.asm", "old\n", 0644);
        ASSERT_EQ(mkfifo((folder + "/symbols").c_str(), 0644), 0);
        const std::set<std::string> before = entries(folder);
        kiro_test::KiroRun run;
        run.arguments = {"-o", folder + "/out.asm", "--write-symbols", folder + "/symbols", input};
        bool new_file_seen = false;
        run.while_running = [&](pid_t child) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!new_file_seen && std::chrono::steady_clock::now() < deadline) {
                new_file_seen = entries(folder).size() > before.size();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            kill(child, signal_number);
        };
        const kiro_test::RunResult result = disasm(run);
        EXPECT_TRUE(new_file_seen);
        EXPECT_EQ(result.status, 128 + signal_number);
        EXPECT_EQ(entries(folder), before);
        EXPECT_EQ(read_file(folder + "/out.asm"), "old\n");
        fs::remove_all(folder);
    }
}

// A write that the file size limit stops leaves the target as it was (the message is lost:
// standard error, a file here, is under the limit too).
TEST(DisasmOutputFile, AFileSizeLimitLeavesTheTarget) {
    const std::string folder = open_folder();
    const std::string input = folder + "/in.bin";
    write_file(input, "\x76", 0644);
    write_file(folder + "/out.asm", "old\n", 0644);
    kiro_test::KiroRun run;
    run.arguments = {"-o", folder + "/out.asm", input};
    run.file_size_limit = 0;
    const kiro_test::RunResult result = disasm(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(folder + "/out.asm"), "old\n");
    EXPECT_EQ(entries(folder), (std::set<std::string>{"in.bin", "out.asm"}));
    fs::remove_all(folder);
}

}  // namespace
