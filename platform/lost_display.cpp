#include "platform/lost_display.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xlib.h>

namespace {

// How long the thread that met the loss waits for the main thread to stop the
// game and save; the main loop ends within a frame unless it is stuck.
const std::chrono::seconds MAIN_THREAD_WAIT(2);
const std::chrono::milliseconds WAIT_STEP(10);

LostDisplayActions installedActions = {nullptr, nullptr, 1};
// Where the line goes: a copy of standard error as it was when the handler was
// installed, so that the line arrives wherever a library points standard
// error later.
int reportDescriptor = STDERR_FILENO;
pthread_t mainThread;
std::atomic<bool> displayLost(false);
std::atomic<bool> endClaimed(false);

[[noreturn]] void WaitForTheEnd() {
    for (;;) {
        pause();
    }
}

// Saves and ends the process, unless another thread already does.
[[noreturn]] void ClaimTheEnd() {
    if (endClaimed.exchange(true)) {
        WaitForTheEnd();
    }
    if (installedActions.save != nullptr) {
        installedActions.save();
    }
    _exit(installedActions.exitStatus);
}

void ReportLoss(Display* display) {
    const char* name = DisplayString(display);
    const std::string line = "The connection to the X display \"" +
                             std::string(name != nullptr ? name : "") +
                             "\" was lost; the game ends.\n";
    const ssize_t written = write(reportDescriptor, line.data(), line.size());
    (void)written;
}

int OnInputOutputError(Display* display) {
    const bool first = !displayLost.exchange(true);
    if (first) {
        ReportLoss(display);
    }
    // The main thread is inside an X call here, not halfway through changing
    // what is saved: it saves at once.
    if (pthread_equal(pthread_self(), mainThread)) {
        ClaimTheEnd();
    }
    if (!first) {
        WaitForTheEnd();
    }
    if (installedActions.askToEnd != nullptr) {
        installedActions.askToEnd();
    }
    const auto deadline = std::chrono::steady_clock::now() + MAIN_THREAD_WAIT;
    while (!endClaimed && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(WAIT_STEP);
    }
    ClaimTheEnd();
}

// A write to a connection whose server has gone raises SIGPIPE, which would
// end the process, without a word, before Xlib could see the broken
// connection. With this handler of no effect the write fails instead and Xlib
// calls ours; not ignored outright, so that the programs the game starts get
// the usual SIGPIPE.
void OnBrokenPipe(int) {}

// The faults that a library's dereference of a reply it never got raises.
const int FAULT_SIGNALS[] = {SIGSEGV, SIGBUS};
const int FAULT_SIGNAL_COUNT = sizeof(FAULT_SIGNALS) / sizeof(FAULT_SIGNALS[0]);
struct sigaction previousFaultActions[FAULT_SIGNAL_COUNT];

// True when the X server has closed its end of the connection.
bool HasHungUp(Display* display) {
    pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
    return poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR)) != 0;
}

// A fault while the connection has hung up is the loss of the display; any
// other goes back to the handler that was there before, which then meets the
// same fault again.
void OnFault(int signal) {
    Display* display = _xwin.display;
    if (display != nullptr && HasHungUp(display)) {
        OnInputOutputError(display);
    }
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) {
        if (FAULT_SIGNALS[i] == signal) {
            sigaction(signal, &previousFaultActions[i], nullptr);
        }
    }
}

}  // namespace

void WatchForFaultsOnLostDisplay() {
    struct sigaction action = {};
    action.sa_handler = OnFault;
    sigemptyset(&action.sa_mask);
    // On the sanitizer's own stack where it set one up, so that a stack
    // overflow still reaches its report.
    action.sa_flags = SA_ONSTACK;
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) {
        sigaction(FAULT_SIGNALS[i], &action, &previousFaultActions[i]);
    }
}

void InstallLostDisplayHandler(const LostDisplayActions& actions) {
    installedActions = actions;
    mainThread = pthread_self();
    if (reportDescriptor != STDERR_FILENO) {
        close(reportDescriptor);
    }
    const int copy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    reportDescriptor = copy >= 0 ? copy : STDERR_FILENO;
    struct sigaction brokenPipe = {};
    brokenPipe.sa_handler = OnBrokenPipe;
    sigemptyset(&brokenPipe.sa_mask);
    brokenPipe.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &brokenPipe, nullptr);
    XSetIOErrorHandler(OnInputOutputError);
}

bool IsDisplayLost() { return displayLost; }

void EndAfterLostDisplay() { ClaimTheEnd(); }
