// SPDX-License-Identifier: MIT
// The program as shells and parent processes leave it: closed or non-blocking standard
// descriptors, pipes whose reader goes away, limits, FIFOs, job control and signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "listing/list_in_process.h"
#include "support/run_program.h"
#include "support/terminal.h"

namespace kiro_test {
namespace {

using Clock = std::chrono::steady_clock;

// Records of 255 NOPs, without the end record.
std::string many_records(int count) {
    std::string file;
    for (int k = 0; k < count; ++k) file += ":FF000000" + std::string(2 * 255, '0') + "FF\n";
    return file;
}

// Larger than the reader's 64 KiB block, its listing many times the writer thread's ring.
const std::string big_file = temporary_file("big.hex", many_records(300) + ":00000001FF\n");
const std::string small_file = temporary_file("small.hex", ":01010000C9FF\n:00000001FF\n");

// The listing made in-process, away from standard output and its writer thread, behind the
// blank line that the program writes first.
const std::string& big_listing() {
    static const std::string listing = "\n" + list(read_file(big_file)).lines;
    return listing;
}

int thread_count(pid_t process) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    std::error_code error;
    const auto threads = std::filesystem::directory_iterator(tasks, error);
    return static_cast<int>(std::distance(begin(threads), end(threads)));
}

struct FaultCase {
    const char* name;
    std::function<void(KiroRun&)> arrange;
    int status;
    bool whole_listing;  // the output is the whole listing of the big file
    std::string err;
};

TEST(ProcessFaults, EachEndsAsAUnixFilterWould) {
    ASSERT_GT(big_listing().size(), std::size_t{1} << 20);
    const std::string output_file = temporary_file("limited.out", "");
    const FaultCase cases[] = {
        {"standard input closed: every wait goes on, nothing of the file read as keys",
         [](KiroRun& run) { run.close_input = true; }, 0, true, ""},
        {"a stack of 60 KiB", [](KiroRun& run) { run.stack_limit = 60 * 1024; }, 0, true, ""},
        {"the file piped in as standard input: no keys, nothing of the records lost",
         [](KiroRun& run) {
             run.arguments = {"/dev/stdin"};
             run.input = read_file(big_file);
             run.pipe_input = true;
         },
         0, true, ""},
        {"reader gone: SIGPIPE ends the program silently",
         [](KiroRun& run) { run.output_reader_gone = true; }, 128 + SIGPIPE, false, ""},
        {"reader gone with SIGPIPE ignored: a write error",
         [](KiroRun& run) {
             run.output_reader_gone = true;
             run.ignore_sigpipe = true;
         },
         1, false, "kiro: write error: Broken pipe\n"},
        {"file size limit: a write error, not SIGXFSZ",
         [&](KiroRun& run) {
             run.output_path = output_file;
             run.file_size_limit = 1000;
         },
         1, false, "kiro: write error: File too large\n"},
        {"a failed write ends the run before the next key is awaited",
         [](KiroRun& run) {
             run.output_path = "/dev/full";
             run.input = std::string(200, 'x');  // then the held pipe has no more keys
             run.hold_input = true;
             run.timeout_seconds = 5;
         },
         1, false, "kiro: write error: No space left on device\n"},
        {"a failed write of a full block ends the run while more records are awaited",
         [&](KiroRun& run) {
             run.arguments = {"/dev/stdin"};
             // A block of listing and half the next, then the held pipe has no more.
             run.input = many_records(14);
             run.hold_input = true;
             run.output_path = output_file;
             run.file_size_limit = 1000;  // the blank line first goes out
             run.timeout_seconds = 5;
         },
         1, false, "kiro: write error: File too large\n"},
    };
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        KiroRun run;
        run.arguments = {big_file};
        fault.arrange(run);
        const RunResult result = spawn_kiro(run);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, fault.status);
        EXPECT_EQ(result.err, fault.err);
        if (fault.whole_listing) {
            EXPECT_TRUE(result.out == big_listing());
        }
    }
}

// Where no thread can be started, a batch run writes each block itself. Root has no limit on
// threads, so root runs it as user nobody, from a folder that user can read.
TEST(ProcessFaults, NoThreadToBeHadListsEverythingWithoutOne) {
    char pattern[] = "/tmp/kiro-threads-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    chmod(folder.c_str(), 0755);
    std::filesystem::copy_file(KIRO_BINARY, folder + "/kiro");
    const std::string input = folder + "/big.hex";
    std::filesystem::copy_file(big_file, input);
    chmod(input.c_str(), 0644);
    KiroRun run;
    run.binary = folder + "/kiro";
    run.arguments = {input};
    run.as_nobody = true;
    run.process_limit = 1;
    // LeakSanitizer, in a build that has it, needs a thread of its own at the end.
    const char* const options = std::getenv("ASAN_OPTIONS");
    const std::string kept = options != nullptr ? options : "";
    setenv("ASAN_OPTIONS", (kept + ":detect_leaks=0").c_str(), 1);
    const RunResult result = spawn_kiro(run);
    setenv("ASAN_OPTIONS", kept.c_str(), 1);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == big_listing());
}

// The writer thread's blocks end at 64 KiB boundaries of the file, wherever it began.
TEST(BatchOutput, AFileGetsTheWholeListingAlsoBehindWhatItHeld) {
    for (const std::string& held : {std::string(), std::string("abc"), std::string(70000, 'x')}) {
        const std::string path = temporary_file("batch.out", held);
        KiroRun run;
        run.arguments = {big_file};
        run.output_path = path;
        run.append_output = true;
        const RunResult result = spawn_kiro(run);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(read_file(path) == held + big_listing()) << held.size();
    }
}

// The writer thread meets EAGAIN, while the program waits for it to take another block.
TEST(ProcessFaults, NonBlockingOutputDeliversEveryByteInOrderFromTheWriterThread) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    fcntl(pipe_ends[1], F_SETFL, fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK);
    const pid_t child = fork();
    if (child == 0) {
        const int null_device = open("/dev/null", O_RDONLY);
        dup2(null_device, 0);
        dup2(pipe_ends[1], 1);
        close(pipe_ends[0]);
        execl(KIRO_BINARY, KIRO_BINARY, big_file.c_str(), nullptr);
        _exit(127);
    }
    close(pipe_ends[1]);
    // Nothing is read until the pipe is full (within a page), and then in pieces smaller than
    // the program's writes, so that its writes meet a full pipe and EAGAIN.
    const int nearly_full = fcntl(pipe_ends[0], F_GETPIPE_SZ) - 4096;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int queued = 0;
    while (queued < nearly_full && Clock::now() < deadline) {
        ioctl(pipe_ends[0], FIONREAD, &queued);
    }
    EXPECT_EQ(thread_count(child), 2);
    std::string out;
    char block[4096];
    for (ssize_t count; (count = read(pipe_ends[0], block, sizeof block)) > 0;) {
        out.append(block, static_cast<std::size_t>(count));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(out == big_listing()) << out.size() << " of " << big_listing().size();
}

// An editor driving kiro through two pipes answers what it sees: each record is out
// before the wait for its key.
TEST(ProcessFaults, AFrontEndOnTwoPipesSeesEachRecordBeforeItsWait) {
    int keys[2], screen[2];
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(pipe(screen), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(keys[0], 0);
        dup2(screen[1], 1);
        close(keys[1]);
        close(screen[0]);
        execl(KIRO_BINARY, KIRO_BINARY, small_file.c_str(), nullptr);
        _exit(127);
    }
    close(keys[0]);
    close(screen[1]);
    std::string out;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (out.find("RET") == std::string::npos && Clock::now() < deadline) {
        pollfd readable = {screen[0], POLLIN, 0};
        char block[256];
        if (poll(&readable, 1, 100) <= 0) continue;
        const ssize_t count = read(screen[0], block, sizeof block);
        if (count <= 0) break;
        out.append(block, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(out, "\n 00100 : C9       : RET \n");
    ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
    close(keys[1]);
    int status = 0;
    if (out.empty()) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(screen[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A writer for the FIFO once the process sleeps in a system call (its open, here): a reader
// is there then only if the open waits. -1 once the process has ended.
int open_when_asleep(const std::string& fifo, pid_t process) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    const std::string stat_path = "/proc/" + std::to_string(process) + "/stat";
    while (Clock::now() < deadline) {
        const std::string stat = read_file(stat_path);
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos || stat.compare(name_end + 2, 1, "Z") == 0) return -1;
        if (stat.compare(name_end + 2, 1, "S") != 0) continue;
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) return fd;
    }
    return -1;
}

TEST(ProcessFaults, AFifoWhoseWriterComesLaterIsListedWhole) {
    const std::string path = temporary_file("late-writer.hex", "");
    unlink(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    KiroRun run;
    run.arguments = {path};
    bool written = false;
    run.while_running = [&](pid_t kiro) {
        const int fd = open_when_asleep(path, kiro);
        if (fd < 0) return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::string records = ":01010000C9FF\n:0101010000FF\n:00000001FF\n";
        written = write(fd, records.data(), records.size()) == static_cast<ssize_t>(records.size());
        close(fd);
    };
    const RunResult result = spawn_kiro(run);
    EXPECT_TRUE(written) << "kiro was not waiting for the writer";
    EXPECT_EQ(result.out, "\n 00100 : C9       : RET \n 00101 : 00       : NOP    \n");
    EXPECT_EQ(result.status, 0);
    unlink(path.c_str());
}

// On a terminal.

TEST(ProcessFaults, OutputIsWrittenBeforeEachWaitForATerminalKey) {
    const std::string output = temporary_file("piped-screen.out", "");
    Terminal terminal = start_on_terminal({small_file}, output);
    ASSERT_TRUE(wait_for_key_wait(terminal));
    EXPECT_EQ(read_file(output), "\n 00100 : C9       : RET \n");
    press(terminal, "\x1b");
    EXPECT_EQ(finish(terminal), 0);
    close_terminal(terminal);
}

// A small job-control shell: a session of its own on a new terminal, kiro in a process
// group of its own. Runs in a child process and gives what went wrong, "" when nothing did.
using ShellScript = std::function<std::string(Terminal&, pid_t kiro)>;

std::string run_in_job_control_shell(const std::string& file, bool kiro_in_foreground,
                                     const ShellScript& script) {
    int report[2];
    if (pipe(report) != 0) return "pipe failed";
    const pid_t shell = fork();
    if (shell == 0) {
        close(report[0]);
        Terminal terminal;
        std::string failure;
        if (openpty(&terminal.master, &terminal.slave, nullptr, nullptr, nullptr) != 0 ||
            setsid() < 0 || ioctl(terminal.slave, TIOCSCTTY, 0) != 0) {
            failure = "no terminal";
        } else {
            signal(SIGTTOU, SIG_IGN);  // as a shell does, to hand the terminal around
            tcgetattr(terminal.slave, &terminal.before);
            const pid_t kiro = fork();
            if (kiro == 0) {
                // As a shell does, in the child as in the parent: the job has its group and
                // the terminal before it runs, whichever of the two gets there first.
                setpgid(0, 0);
                if (kiro_in_foreground) tcsetpgrp(terminal.slave, getpid());
                signal(SIGTTOU, SIG_DFL);
                dup2(terminal.slave, 0);
                dup2(terminal.slave, 1);
                dup2(terminal.slave, 2);
                close(terminal.master);
                execl(KIRO_BINARY, KIRO_BINARY, file.c_str(), nullptr);
                _exit(127);
            }
            setpgid(kiro, kiro);
            if (kiro_in_foreground) tcsetpgrp(terminal.slave, kiro);
            terminal.child = kiro;
            failure = script(terminal, kiro);
            kill(kiro, SIGKILL);
        }
        [[maybe_unused]] const ssize_t written = write(report[1], failure.data(), failure.size());
        _exit(0);
    }
    close(report[1]);
    std::string failure;
    char block[512];
    for (ssize_t count; (count = read(report[0], block, sizeof block)) > 0;) {
        failure.append(block, static_cast<std::size_t>(count));
    }
    close(report[0]);
    waitpid(shell, nullptr, 0);
    return failure;
}

// The next change of kiro's state: stopped (and by which signal) or ended.
int next_state(Terminal& terminal, pid_t kiro) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(kiro, &status, WNOHANG | WUNTRACED) == 0) {
        read_screen(terminal);
        if (Clock::now() > deadline) return -1;
    }
    return status;
}

std::string settings_differ(const Terminal& terminal, const char* when) {
    return settings_as_before(terminal) ? "" : std::string("settings changed ") + when;
}

// Gives the terminal to kiro, continues it, and ends its listing with a key and Escape.
std::string continue_and_finish(Terminal& terminal, pid_t kiro) {
    tcsetpgrp(terminal.slave, kiro);
    kill(kiro, SIGCONT);
    if (!wait_for_key_wait(terminal)) return "no raw wait after SIGCONT";
    if (write(terminal.master, "x", 1) != 1) return "key not written";
    if (!wait_for(terminal, "NOP")) return "the key did not go on to the next record";
    if (!wait_for_key_wait(terminal)) return "no second wait";
    if (write(terminal.master, "\x1b", 1) != 1) return "Escape not written";
    const int status = next_state(terminal, kiro);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "Escape did not end the listing";
    if (terminal.screen.find("HALT") != std::string::npos) return "listed past Escape";
    if (terminal.screen.find("^[") != std::string::npos) return "Escape echoed";
    tcsetpgrp(terminal.slave, getpgrp());
    return settings_differ(terminal, "after the end");
}

TEST(ProcessFaults, StoppedDuringAWaitTheTerminalGoesBackAndRawAgainOnResuming) {
    const std::string file = temporary_file("stopped.hex", five_records);
    EXPECT_EQ(run_in_job_control_shell(file, true,
                                       [](Terminal& terminal, pid_t kiro) -> std::string {
                                           if (!wait_for_key_wait(terminal)) return "no wait";
                                           kill(kiro, SIGTSTP);
                                           const int status = next_state(terminal, kiro);
                                           if (!WIFSTOPPED(status)) return "not stopped";
                                           tcsetpgrp(terminal.slave, getpgrp());
                                           std::string failure =
                                               settings_differ(terminal, "while stopped");
                                           if (!failure.empty()) return failure;
                                           return continue_and_finish(terminal, kiro);
                                       }),
              "");
}

TEST(ProcessFaults, ABackgroundJobLeavesTheTerminalAloneUntilItIsInTheForeground) {
    const std::string file = temporary_file("background.hex", five_records);
    EXPECT_EQ(run_in_job_control_shell(file, false,
                                       [](Terminal& terminal, pid_t kiro) -> std::string {
                                           const int status = next_state(terminal, kiro);
                                           if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTTIN)
                                               return "not stopped by its read";
                                           std::string failure =
                                               settings_differ(terminal, "by a background job");
                                           if (!failure.empty()) return failure;
                                           return continue_and_finish(terminal, kiro);
                                       }),
              "");
}

}  // namespace
}  // namespace kiro_test
