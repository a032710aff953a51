// SPDX-License-Identifier: MIT
// Temporary files that a terminating signal removes. The names are the handler's only
// state, and it calls nothing but unlink, signal and raise.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "system.h"
#include "temporary_files.h"

namespace kiro::platform {

namespace {

struct HeldName {
    volatile sig_atomic_t held = 0;  // set once name is whole, cleared before it changes
    char name[PATH_MAX];
};
HeldName held_names[temporary_files_held];

// The signals that a user, a parent or a limit sends to end a run.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

extern "C" void remove_and_end(int signal_number) {
    for (HeldName& held : held_names)
        if (held.held) unlink(held.name);
    // Delivered with its default action once the handler returns, which ends the program
    // with the signal's status.
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// A signal that a parent had ignored (nohup) stays ignored.
void catch_ending_signals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    for (const int signal_number : ending_signals) {
        struct sigaction action {};
        if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            continue;
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        for (const int other : ending_signals) sigaddset(&action.sa_mask, other);
        action.sa_flags = 0;
        sigaction(signal_number, &action, nullptr);
    }
}

// While the names change the handler must not run: the ending signals wait until after.
struct SignalsHeldBack {
    sigset_t before;
    SignalsHeldBack() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal_number : ending_signals) sigaddset(&ending, signal_number);
        sigprocmask(SIG_BLOCK, &ending, &before);
    }
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

HeldName* slot_of(const char* name) {
    for (HeldName& held : held_names)
        if (held.held && std::strcmp(held.name, name) == 0) return &held;
    return nullptr;
}

}  // namespace

int create_temporary_file(const char* name) {
    catch_ending_signals();
    const std::size_t size = std::strlen(name) + 1;
    if (size > PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const SignalsHeldBack held_back;
    HeldName* free_slot = nullptr;
    for (HeldName& held : held_names)
        if (!held.held && free_slot == nullptr) free_slot = &held;
    if (free_slot == nullptr) {
        errno = EMFILE;
        return -1;
    }
    const int fd = system::create_new_file(name);
    if (fd < 0) return -1;
    std::memcpy(free_slot->name, name, size);
    free_slot->held = 1;
    return fd;
}

bool rename_temporary_file(const char* name, const char* target) {
    const SignalsHeldBack held_back;
    if (!system::replace_file(name, target)) return false;
    if (HeldName* held = slot_of(name)) held->held = 0;
    return true;
}

void remove_temporary_file(const char* name) {
    const SignalsHeldBack held_back;
    system::remove_file(name);
    if (HeldName* held = slot_of(name)) held->held = 0;
}

}  // namespace kiro::platform
