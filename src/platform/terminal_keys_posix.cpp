// SPDX-License-Identifier: MIT
// Keys from a POSIX terminal. The settings change only for the length of one wait, and a
// signal that ends or stops the program meanwhile restores them first.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "escape_sequences.h"
#include "system.h"
#include "terminal_keys.h"

namespace kiro::platform {
namespace {

// The bytes of a key's escape sequence arrive together; a lone Escape has none after it.
constexpr int sequence_gap_ms = 30;

// Signals that end the program by default: during a wait, each restores the terminal first,
// the real-time signals SIGRTMIN to SIGRTMAX too. SIGKILL cannot be caught, and SIGXFSZ is
// ignored from start-up on.
constexpr int restoring_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
#ifdef SIGRTMIN
constexpr std::size_t most_realtime_signals = 64;
#else
constexpr std::size_t most_realtime_signals = 0;
#endif
constexpr std::size_t most_restoring_signals = std::size(restoring_signals) + most_realtime_signals;
// Job control: the terminal goes back before a stop and raw again on resuming.
constexpr int job_control_signals[] = {SIGTSTP, SIGCONT};

// What the signal handlers need to know about the wait in progress.
termios saved_settings;
termios raw_settings;
volatile sig_atomic_t waiting_fd = -1;
volatile sig_atomic_t terminal_raw = 0;

// tcsetattr from a background process would stop it with SIGTTOU; putting the settings
// back is wanted even then.
void set_terminal(int fd, const termios& settings) {
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    tcsetattr(fd, TCSANOW, &settings);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// A background job leaves its shared terminal alone; its read then stops it with SIGTTIN,
// and SIGCONT after fg comes back here. The terminal counts as raw before the change: a
// signal that lands during it restores the settings all the same.
void enter_raw_mode(int fd) {
    const pid_t foreground = tcgetpgrp(fd);  // fails for a terminal that is not ours to control
    if (terminal_raw || (foreground >= 0 && foreground != getpgrp())) return;
    terminal_raw = 1;
    if (tcsetattr(fd, TCSANOW, &raw_settings) != 0) terminal_raw = 0;
}

// Raw until the settings are back: a signal meanwhile restores them once more, harmlessly.
void leave_raw_mode(int fd) {
    if (!terminal_raw) return;
    set_terminal(fd, saved_settings);
    terminal_raw = 0;
}

void restore_and_die(int signal_number) {
    if (waiting_fd >= 0) leave_raw_mode(waiting_fd);
    raise(signal_number);  // the handler was reset to the default, which ends the program
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void stop_with_terminal_restored(int) {
    const int saved_errno = errno;
    const int fd = waiting_fd;
    if (fd >= 0) leave_raw_mode(fd);
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until SIGCONT
    install(SIGTSTP, stop_with_terminal_restored, 0);
    if (fd >= 0) enter_raw_mode(fd);
    errno = saved_errno;
}

void resume_wait(int) {
    const int saved_errno = errno;
    if (waiting_fd >= 0) enter_raw_mode(waiting_fd);
    errno = saved_errno;
}

constexpr std::size_t handled_count = most_restoring_signals + std::size(job_control_signals);

// Non-canonical, no echo, no signal keys, for the lifetime of the guard, whenever the
// process has the terminal's foreground.
struct RawModeGuard {
    int fd = -1;
    std::size_t count = 0;  // signals handled
    int signals[handled_count] = {};
    struct sigaction previous[handled_count];

    explicit RawModeGuard(int terminal_fd) {
        if (tcgetattr(terminal_fd, &saved_settings) != 0) return;
        raw_settings = saved_settings;
        raw_settings.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
        raw_settings.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
        raw_settings.c_cc[VMIN] = 1;
        raw_settings.c_cc[VTIME] = 0;
        for (const int signal_number : restoring_signals) {
            install_keeping_ignored(signal_number, restore_and_die, SA_RESETHAND);
        }
#ifdef SIGRTMIN
        for (int signal_number = SIGRTMIN;
             signal_number <= SIGRTMAX && count < most_restoring_signals; ++signal_number) {
            install_keeping_ignored(signal_number, restore_and_die, SA_RESETHAND);
        }
#endif
        for (const int signal_number : job_control_signals) {
            const auto handler =
                signal_number == SIGTSTP ? stop_with_terminal_restored : resume_wait;
            install_keeping_ignored(signal_number, handler, 0);
        }
        fd = terminal_fd;
        waiting_fd = fd;
        enter_raw_mode(fd);
    }

    ~RawModeGuard() {
        if (fd < 0) return;
        sigset_t all, previous_mask;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous_mask);  // no handler sees half a restore
        waiting_fd = -1;
        leave_raw_mode(fd);
        for (std::size_t k = 0; k < count; ++k) sigaction(signals[k], &previous[k], nullptr);
        sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    }

    RawModeGuard(const RawModeGuard&) = delete;
    RawModeGuard& operator=(const RawModeGuard&) = delete;

  private:
    // A signal the user had ignored (nohup) stays ignored.
    void install_keeping_ignored(int signal_number, void (*handler)(int), int flags) {
        signals[count] = signal_number;
        sigaction(signal_number, nullptr, &previous[count]);
        if (previous[count].sa_handler != SIG_IGN) install(signal_number, handler, flags);
        ++count;
    }
};

bool read_byte(int fd, unsigned char& byte) { return system::read_bytes(fd, &byte, 1) == 1; }

bool byte_within_gap(int fd, unsigned char& byte) {
    pollfd waiting = {fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&waiting, 1, sequence_gap_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && read_byte(fd, byte);
}

// Reads the rest of an escape sequence whose first byte after ESC is `first`.
int read_sequence_code(int fd, unsigned char first) {
    char sequence[17] = {static_cast<char>(first)};
    std::size_t length = 1;
    unsigned char byte;
    while (!sequence_complete({sequence, length}) && byte_within_gap(fd, byte)) {
        sequence[length++] = static_cast<char>(byte);
    }
    return sequence_code({sequence, length});
}

}  // namespace

int read_terminal_key(KeyReader& keys) {
    const RawModeGuard guard(keys.fd);
    unsigned char byte;
    if (!read_byte(keys.fd, byte)) {
        keys.input_ended = true;
        return ordinary_key;
    }
    if (byte != escape_key) return byte;
    unsigned char next;
    if (!byte_within_gap(keys.fd, next)) return escape_key;
    // Two Escapes in quick succession are two presses of Escape.
    keys.pending_code = next == escape_key ? escape_key : read_sequence_code(keys.fd, next);
    return next == escape_key ? escape_key : 0;
}

}  // namespace kiro::platform
