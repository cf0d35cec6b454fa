/*
 * Routes the window's close button and the signals SIGTERM and SIGINT to one function, OnClose,
 * which raises a shared flag and then calls the installed callback. RemoveCloseHandlers undoes
 * what InstallCloseHandlers set, giving back the signal actions saved at the first install.
 */
#include "platform/close_request.h"

#include <atomic>
#include <csignal>

#include <allegro.h>

namespace {

const int CLOSE_SIGNALS[] = {SIGTERM, SIGINT};
const int CLOSE_SIGNAL_COUNT = sizeof(CLOSE_SIGNALS) / sizeof(CLOSE_SIGNALS[0]);

volatile CloseCallback installedCallback = nullptr;
struct sigaction previousActions[CLOSE_SIGNAL_COUNT];
bool signalsInstalled = false;
std::atomic<bool> closeRequested(false);

static_assert(std::atomic<bool>::is_always_lock_free, "the close flag is set in signal handlers");

void OnClose() {
    closeRequested = true;
    // Read once into a local, so a callback cleared between the test and the call is never called
    // as null.
    const CloseCallback callback = installedCallback;
    if (callback != nullptr) {
        callback();
    }
}

void OnCloseSignal(int) { OnClose(); }

}  // namespace

bool InstallCloseHandlers(CloseCallback callback) {
    installedCallback = callback;
    closeRequested = false;
    // A later install only swaps the callback and clears the flag; the actions saved at the first
    // install stay for RemoveCloseHandlers.
    if (!signalsInstalled) {
        struct sigaction action = {};
        action.sa_handler = OnCloseSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART resumes the calls a signal interrupts.
        action.sa_flags = SA_RESTART;
        for (int i = 0; i < CLOSE_SIGNAL_COUNT; ++i) {
            sigaction(CLOSE_SIGNALS[i], &action, &previousActions[i]);
        }
        signalsInstalled = true;
    }
    // Without the library's system driver there is no window to close.
    return system_driver != nullptr && set_close_button_callback(OnClose) == 0;
}

void RemoveCloseHandlers() {
    if (system_driver != nullptr) {
        set_close_button_callback(nullptr);
    }
    if (signalsInstalled) {
        for (int i = 0; i < CLOSE_SIGNAL_COUNT; ++i) {
            sigaction(CLOSE_SIGNALS[i], &previousActions[i], nullptr);
        }
        signalsInstalled = false;
    }
    installedCallback = nullptr;
    closeRequested = false;
}

bool IsCloseRequested() { return closeRequested; }
