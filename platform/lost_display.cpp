#include "platform/lost_display.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xlib.h>

namespace {

// How long the thread that met the loss waits for the main thread to stop the
// game and save; the main loop ends within a frame unless it is stuck.
const std::chrono::seconds MAIN_THREAD_WAIT(2);
// After a fault on the lost display, how long the save may take before the
// process ends without it: the faulting thread may hold a lock that the save
// needs, the heap's above all, and the save then never ends.
const std::chrono::seconds SAVE_WAIT(2);
const std::chrono::milliseconds WAIT_STEP(10);

LostDisplayActions installedActions = {nullptr, nullptr, 1};
// Where the line goes: a copy of standard error as it was when the handler was
// installed, so that the line arrives wherever a library points standard
// error later.
int reportDescriptor = STDERR_FILENO;
pthread_t mainThread;
std::atomic<bool> displayLost(false);

// The one save at the end of the game. The thread that moves it from
// NOT_SAVED saves; every other thread that would save waits for SAVED.
enum SaveProgress { NOT_SAVED, SAVING, SAVED };
std::atomic<int> saveProgress(NOT_SAVED);

// The line that names the lost display. It is made without the heap, so that
// one made in advance can be written from a fault handler.
const char LINE_START[] = "The connection to the X display \"";
const char LINE_END[] = "\" was lost; the game ends.\n";
// Room for any display name X accepts (a host name and a display number); a
// longer one is cut short.
const size_t NAME_CAPACITY = 300;

struct LossLine {
    char text[sizeof(LINE_START) + NAME_CAPACITY + sizeof(LINE_END)];
    size_t length = 0;
};

void Append(LossLine& line, const char* text, size_t most) {
    for (size_t i = 0; i < most && text[i] != '\0'; ++i) {
        line.text[line.length++] = text[i];
    }
}

LossLine ComposeLine(Display* display) {
    const char* name = DisplayString(display);
    LossLine line;
    Append(line, LINE_START, sizeof(LINE_START));
    Append(line, name != nullptr ? name : "", NAME_CAPACITY);
    Append(line, LINE_END, sizeof(LINE_END));
    return line;
}

void Report(const LossLine& line) {
    const ssize_t written = write(reportDescriptor, line.text, line.length);
    (void)written;
}

[[noreturn]] void WaitForTheEnd() {
    for (;;) {
        pause();
    }
}

bool ClaimTheSave() {
    int expected = NOT_SAVED;
    return saveProgress.compare_exchange_strong(expected, SAVING);
}

// Saves, unless another thread has claimed the save, and ends the process
// once the save is made, by whichever thread.
[[noreturn]] void SaveAndEnd() {
    if (ClaimTheSave()) {
        if (installedActions.save != nullptr) {
            installedActions.save();
        }
        saveProgress = SAVED;
    }
    while (saveProgress != SAVED) {
        std::this_thread::sleep_for(WAIT_STEP);
    }
    _exit(installedActions.exitStatus);
}

// For a thread other than the main one: asks the main thread to stop the game
// and come to save, and saves instead when it has not come within
// MAIN_THREAD_WAIT.
[[noreturn]] void SaveAndEndInsteadOfTheMainThread() {
    if (installedActions.askToEnd != nullptr) {
        installedActions.askToEnd();
    }
    const auto deadline = std::chrono::steady_clock::now() + MAIN_THREAD_WAIT;
    while (saveProgress == NOT_SAVED && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(WAIT_STEP);
    }
    SaveAndEnd();
}

int OnInputOutputError(Display* display) {
    const bool first = !displayLost.exchange(true);
    if (first) {
        Report(ComposeLine(display));
    }
    // The main thread is inside an X call here, not halfway through changing
    // what is saved: it saves at once.
    if (pthread_equal(pthread_self(), mainThread)) {
        SaveAndEnd();
    }
    if (!first) {
        WaitForTheEnd();
    }
    SaveAndEndInsteadOfTheMainThread();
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

// The game library's connection, and its line made in advance: the fault
// handler may only use what a signal handler can (no heap, no locks, no
// streams), and the thread that faulted may hold the heap's lock.
Display* watchedDisplay = nullptr;
LossLine faultLine;
// The fault handler's hand-off to the thread that ends the game after a
// fault: which thread faulted, then a post of the semaphore.
sem_t faultMet;
pthread_t faultingThread;
// Posted once that thread runs; WatchForFaultsOnLostDisplay waits for it, as
// a thread that is still starting needs the heap that a fault may hold.
sem_t endThreadRuns;

// What the faulting thread cannot do, done on a thread of its own: asks the
// main thread to end and saves, as after the loss met in an X call.
void EndAfterFault() {
    sem_post(&endThreadRuns);
    int waited = 0;
    do {
        waited = sem_wait(&faultMet);
    } while (waited != 0 && errno == EINTR);
    if (waited != 0) {
        return;
    }
    if (pthread_equal(faultingThread, mainThread)) {
        SaveAndEnd();
    }
    SaveAndEndInsteadOfTheMainThread();
}

// True when the X server has closed its end of the connection.
bool HasHungUp(Display* display) {
    pollfd descriptor = {ConnectionNumber(display), POLLIN, 0};
    return poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR)) != 0;
}

long long MonotonicMilliseconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits inside the fault handler, with the calls a signal handler may make.
void SleepInHandler(std::chrono::milliseconds span) {
    const long long end = MonotonicMilliseconds() + span.count();
    for (long long left = span.count(); left > 0; left = end - MonotonicMilliseconds()) {
        poll(nullptr, 0, static_cast<int>(left));
    }
}

// The faulting thread reports the loss with the line made in advance and
// hands the rest to the thread of EndAfterFault. It never goes back to what
// faulted: it ends the process, without the save, when the save has not ended
// it in time.
// The address sanitizer's bookkeeping before a call that never returns reads
// the thread's stack bounds, with the heap, when it runs on the signal stack;
// this function and OnFault, which make such calls, go without it.
[[noreturn]] __attribute__((no_sanitize_address)) void EndOnFault() {
    if (!displayLost.exchange(true)) {
        Report(faultLine);
        faultingThread = pthread_self();
        sem_post(&faultMet);
    }
    SleepInHandler(MAIN_THREAD_WAIT + SAVE_WAIT);
    _exit(installedActions.exitStatus);
}

// A fault while the connection has hung up is the loss of the display; any
// other goes back to the handler that was there before, which then meets the
// same fault again.
__attribute__((no_sanitize_address)) void OnFault(int signal) {
    const int savedErrno = errno;
    if (HasHungUp(watchedDisplay)) {
        EndOnFault();
    }
    for (int i = 0; i < FAULT_SIGNAL_COUNT; ++i) {
        if (FAULT_SIGNALS[i] == signal) {
            sigaction(signal, &previousFaultActions[i], nullptr);
        }
    }
    errno = savedErrno;
}

}  // namespace

void WatchForFaultsOnLostDisplay() {
    watchedDisplay = _xwin.display;
    if (watchedDisplay == nullptr) {
        return;
    }
    faultLine = ComposeLine(watchedDisplay);
    sem_init(&faultMet, 0, 0);
    sem_init(&endThreadRuns, 0, 0);
    std::thread(EndAfterFault).detach();
    while (sem_wait(&endThreadRuns) != 0 && errno == EINTR) {
    }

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

void SaveUnlessDisplayLost(void (*save)()) {
    if (displayLost || !ClaimTheSave()) {
        return;
    }
    try {
        save();
    } catch (...) {
        saveProgress = SAVED;
        throw;
    }
    saveProgress = SAVED;
}

void EndAfterLostDisplay() { SaveAndEnd(); }
