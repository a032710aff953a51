// SPDX-License-Identifier: MIT
// Spawning the binary: memory files for standard input and output, a time limit.
#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace kiro_test {
namespace {

// The content goes into an anonymous file in memory, so output of any size can be captured without
// a reader running alongside. The caller owns the descriptor.
int memory_file(const std::string& content) {
    const int fd = memfd_create("kiro-test", 0);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written <= 0) throw std::runtime_error("memory file write failed");
        done += static_cast<std::size_t>(written);
    }
    // The child inherits this descriptor with its file offset; left at the end, its first read
    // would find no input.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// Rewinds first, because the child's writes moved the offset that both processes share. A read
// error ends the loop like the end of the file, giving what was read so far.
std::string read_all(int fd) {
    lseek(fd, 0, SEEK_SET);
    std::string content;
    char block[65536];
    ssize_t count;
    while ((count = read(fd, block, sizeof block)) > 0)
        content.append(block, static_cast<std::size_t>(count));
    return content;
}

// A negative limit keeps the inherited one. Soft and hard limit are set alike, so an unprivileged
// program cannot raise it again.
void set_limit(int resource, long limit) {
    if (limit < 0) return;
    const rlimit value = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(resource, &value);
}

}  // namespace

// Prepares every descriptor before the fork, rewires them in the child, then polls the child until
// it ends or the time is up. The captures are read only after it has been reaped.
RunResult spawn_kiro(const KiroRun& run) {
    int held[2] = {-1, -1};
    if (run.hold_input) {
        if (pipe(held) != 0) throw std::runtime_error("pipe failed");
        // Nothing reads this pipe yet, so the input must fit into its buffer: a larger one would
        // block here before the fork.
        if (write(held[1], run.input.data(), run.input.size()) !=
            static_cast<ssize_t>(run.input.size()))
            throw std::runtime_error("held input write failed");
    }
    int gone[2] = {-1, -1};
    if (run.output_reader_gone) {
        if (pipe(gone) != 0) throw std::runtime_error("pipe failed");
        close(gone[0]);
    }
    int piped[2] = {-1, -1};
    if (run.pipe_input && pipe(piped) != 0) throw std::runtime_error("pipe failed");
    const int input = run.hold_input ? held[0] : run.pipe_input ? piped[0] : memory_file(run.input);
    const int output = memory_file("");
    const int errors = memory_file("");
    std::vector<char*> argv;
    std::string program = run.binary.empty() ? KIRO_BINARY : run.binary;
    argv.push_back(program.data());
    // A copy, because exec takes pointers to mutable characters and run is const. argv points into
    // these strings, so they must stay unchanged until the exec.
    std::vector<std::string> arguments = run.arguments;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // While the child held its own copy of the write end, its standard input would never reach
        // the end.
        if (run.pipe_input) close(piped[1]);
        dup2(input, 0);
        if (run.close_input) close(0);
        if (run.close_output) {
            close(1);
        } else if (run.output_reader_gone) {
            dup2(gone[1], 1);
        } else if (!run.output_path.empty()) {
            const int fd =
                open(run.output_path.c_str(),
                     O_WRONLY | O_CREAT | (run.append_output ? O_APPEND : O_TRUNC), 0644);
            dup2(fd, 1);
        } else {
            dup2(output, 1);
        }
        dup2(errors, 2);
        // An ignored signal stays ignored across exec, so the program starts with it that way.
        if (run.ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
        set_limit(RLIMIT_FSIZE, run.file_size_limit);
        set_limit(RLIMIT_STACK, run.stack_limit);
        set_limit(RLIMIT_NPROC, run.process_limit);
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (run.as_nobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        execvp(argv[0], argv.data());
        // Reached only when exec fails. _exit skips the atexit handlers inherited from the parent,
        // one of which may remove the temporary folder still in use there.
        _exit(127);
    }
    if (run.output_reader_gone) close(gone[1]);
    std::thread writer;
    if (run.pipe_input) {
        // With the parent's read end closed, a write after the program has ended fails instead of
        // blocking, which lets the writer finish.
        close(piped[0]);
        // A thread of its own, since input larger than the pipe's buffer blocks until the program
        // reads it, and the time limit must be watched meanwhile.
        writer = std::thread([&run, fd = piped[1]] {
            sigset_t pipe_signal;  // a reader gone early is no reason to end the tests
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            for (std::size_t done = 0; done < run.input.size();) {
                const ssize_t written = write(fd, run.input.data() + done, run.input.size() - done);
                if (written <= 0) break;
                done += static_cast<std::size_t>(written);
            }
            close(fd);
        });
    }
    // Runs before the deadline is set, so time spent in it does not count against the limit.
    if (run.while_running) run.while_running(child);
    RunResult result;
    int status = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(run.timeout_seconds);
    rusage usage{};
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The blocking wait reaps the killed child and fills in status, which then gives 128 +
            // 9 = 137 beside timed_out.
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread refers to run, so it must end before this function returns.
    if (writer.joinable()) writer.join();
    result.peak_rss_kib = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_all(output);
    result.err = read_all(errors);
    // With pipe_input the parent closed this descriptor right after the fork; its number may
    // belong to something else by now.
    if (!run.pipe_input) close(input);
    if (run.hold_input) close(held[1]);
    close(output);
    close(errors);
    return result;
}

RunResult spawn_kiro(std::vector<std::string> arguments, std::string input) {
    KiroRun run;
    run.arguments = std::move(arguments);
    run.input = std::move(input);
    return spawn_kiro(run);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The folder is made on the first call and shared by later ones, so a name used twice overwrites
// the earlier file.
std::string temporary_file(const std::string& name, const std::string& content) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/kiro-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) throw std::runtime_error("mkdtemp failed");
        return std::string(made);
    }();
    // Removed at exit; the folder's name outlives it, as it is never destroyed.
    static const bool removal_registered = [] {
        static const std::string* kept = new std::string(folder);
        return std::atexit([] { std::filesystem::remove_all(*kept); }) == 0;
    }();
    (void)removal_registered;
    const std::string path = folder + "/" + name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // path is handed out.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

}  // namespace kiro_test
