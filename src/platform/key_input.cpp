// Key reading. On a terminal the settings change only for the length of one wait, and a
// signal that ends the program meanwhile restores them first.
#include "key_input.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace kiro {
namespace {

// Given for every wait once input has ended: any code but Escape would do; this is Enter.
constexpr int ordinary_key = '\r';

// The bytes of a key's escape sequence arrive together; a lone Escape has none after it.
constexpr int sequence_gap_ms = 30;

constexpr int restoring_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

termios saved_settings;
volatile sig_atomic_t changed_terminal_fd = -1;

void restore_and_die(int signal_number) {
    if (changed_terminal_fd >= 0) tcsetattr(changed_terminal_fd, TCSANOW, &saved_settings);
    raise(signal_number);  // the handler was reset to the default, which ends the program
}

// Non-canonical, no echo, no signal keys, for the lifetime of the guard.
struct RawModeGuard {
    int fd = -1;
    struct sigaction previous[std::size(restoring_signals)];

    explicit RawModeGuard(int terminal_fd) {
        if (tcgetattr(terminal_fd, &saved_settings) != 0) return;
        struct sigaction restore = {};
        restore.sa_handler = restore_and_die;
        restore.sa_flags = SA_RESETHAND;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < std::size(restoring_signals); ++i) {
            sigaction(restoring_signals[i], nullptr, &previous[i]);
            // A signal the user had ignored (nohup) stays ignored.
            if (previous[i].sa_handler != SIG_IGN)
                sigaction(restoring_signals[i], &restore, nullptr);
        }
        fd = terminal_fd;
        changed_terminal_fd = fd;
        termios raw = saved_settings;
        raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
        raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
    }

    ~RawModeGuard() {
        if (fd < 0) return;
        tcsetattr(fd, TCSANOW, &saved_settings);
        changed_terminal_fd = -1;
        for (std::size_t i = 0; i < std::size(restoring_signals); ++i) {
            sigaction(restoring_signals[i], &previous[i], nullptr);
        }
    }

    RawModeGuard(const RawModeGuard&) = delete;
    RawModeGuard& operator=(const RawModeGuard&) = delete;
};

bool read_byte(int fd, unsigned char& byte) {
    ssize_t count;
    do {
        count = read(fd, &byte, 1);
    } while (count < 0 && errno == EINTR);
    return count == 1;
}

bool byte_within_gap(int fd, unsigned char& byte) {
    pollfd waiting = {fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&waiting, 1, sequence_gap_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && read_byte(fd, byte);
}

// The second code of a key, as a DOS console numbers it (72 for cursor up, 59 for F1).
int code_of_final(unsigned char final, int number) {
    switch (final) {
        case 'A': return 72;
        case 'B': return 80;
        case 'C': return 77;
        case 'D': return 75;
        case 'H': return 71;
        case 'F': return 79;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return 59 + (final - 'P');
        case '~': break;
        default: return final;
    }
    switch (number) {
        case 1:
        case 7: return 71;
        case 2: return 82;
        case 3: return 83;
        case 4:
        case 8: return 79;
        case 5: return 73;
        case 6: return 81;
        case 23: return 133;
        case 24: return 134;
        default: break;
    }
    if (number >= 11 && number <= 15) return 59 + (number - 11);
    if (number >= 17 && number <= 21) return 64 + (number - 17);
    return final;
}

// Reads the rest of an escape sequence: ESC [ or ESC O, parameters, one final byte.
int read_sequence_code(int fd, unsigned char first) {
    if (first != '[' && first != 'O') return first;  // Alt with a key
    int number = 0;
    bool first_parameter = true;
    unsigned char byte;
    for (int count = 0; count < 16 && byte_within_gap(fd, byte); ++count) {
        if (byte >= 0x40 && byte <= 0x7E) return code_of_final(byte, number);
        if (byte == ';') first_parameter = false;
        if (first_parameter && byte >= '0' && byte <= '9' && number < 1000) {
            number = number * 10 + (byte - '0');
        }
    }
    return first;
}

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

int read_piped_key(KeyReader& keys) {
    if (keys.next == keys.filled) {
        ssize_t count;
        do {
            count = read(keys.fd, keys.block, sizeof keys.block);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            keys.input_ended = true;
            return ordinary_key;
        }
        keys.next = 0;
        keys.filled = static_cast<std::size_t>(count);
    }
    return keys.block[keys.next++];
}

}  // namespace

void open_key_reader(KeyReader& keys, int fd) {
    keys.fd = fd;
    keys.terminal = isatty(fd) != 0;
    keys.input_ended = false;
    keys.pending_code = -1;
    keys.next = keys.filled = 0;
}

int read_key(KeyReader& keys) {
    if (keys.pending_code >= 0) {
        const int code = keys.pending_code;
        keys.pending_code = -1;
        return code;
    }
    if (keys.input_ended) return ordinary_key;
    return keys.terminal ? read_terminal_key(keys) : read_piped_key(keys);
}

}  // namespace kiro
