#include "platform/lost_display.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// After gtest, whose names the X headers' macros would replace.
#include <allegro.h>
#include <xalleg.h>

#include <X11/Xlib.h>

// The sanitizer's hooks on every allocation and release; null where the
// tests run without it. Declared here: the compiler ships no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*allocationHook)(const volatile void*, size_t), void (*releaseHook)(const volatile void*))
    __attribute__((weak));

namespace {

const int LOST_STATUS = 7;

// An X server that the child process starts for itself and kills; its
// display name once it takes connections, empty when it did not start.
struct PrivateServer {
    pid_t pid = -1;
    std::string name;
};

PrivateServer StartServer() {
    PrivateServer server;
    int ends[2];
    if (pipe(ends) != 0) {
        return server;
    }
    server.pid = fork();
    if (server.pid == 0) {
        close(ends[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        dup2(quiet, STDOUT_FILENO);
        const std::string fd = std::to_string(ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    char c = 0;
    std::string number;
    while (read(ends[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ends[0]);
    server.name = number.empty() ? std::string() : ":" + number;
    return server;
}

// What the handler did, for the child to report on standard error.
pthread_t mainThread;
std::atomic<bool> endAsked(false);

void AskToEnd() { endAsked = true; }

void Save() {
    const char* line = pthread_equal(pthread_self(), mainThread) ? "saved on the main thread\n"
                                                                 : "saved on another thread\n";
    const ssize_t written = write(STDERR_FILENO, line, std::string(line).size());
    (void)written;
}

// The child's start: a connection to a display of its own, the handler in
// place, and the display gone; no X request has met the loss yet.
Display* ConnectAndLoseTheDisplay() {
    mainThread = pthread_self();
    InstallLostDisplayHandler({AskToEnd, Save, LOST_STATUS});
    const PrivateServer server = StartServer();
    Display* display = server.name.empty() ? nullptr : XOpenDisplay(server.name.c_str());
    if (display == nullptr) {
        _exit(120);
    }
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
    return display;
}

// Another thread of the child meets the loss, as the game library's input
// thread does.
void MeetTheLossOnAnotherThread(Display* display) {
    std::thread([display] {
        for (;;) {
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }).detach();
}

// What the game's main thread does once its loop has ended: the save of the
// normal end, then the lost display's end when the display is lost.
void EndTheMainLoop() {
    SaveUnlessDisplayLost(Save);
    if (IsDisplayLost()) {
        EndAfterLostDisplay();
    }
}

void WaitUntilAskedToEnd() {
    while (!endAsked) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A heap that the faulting thread holds: once armed, the next allocation
// faults inside the allocator, and every allocation or release after it, on
// any thread, waits for good, as on the lock of an allocator that faulted
// while it held it.
enum HeapState { HEAP_FREE, HEAP_FAULTS_NEXT, HEAP_HELD };
std::atomic<int> heapState(HEAP_FREE);

void WaitWhileTheHeapIsHeld() {
    while (heapState == HEAP_HELD) {
        pause();
    }
}

void OnAllocation(const volatile void*, size_t) {
    int armed = HEAP_FAULTS_NEXT;
    if (heapState.compare_exchange_strong(armed, HEAP_HELD)) {
        raise(SIGSEGV);
    }
    WaitWhileTheHeapIsHeld();
}

void OnRelease(const volatile void*) { WaitWhileTheHeapIsHeld(); }

// The child's own limit on a hang: SIGALRM ends it, and the test then fails on
// the signal instead of waiting for the test's timeout.
const unsigned HANG_LIMIT_SECONDS = 15;

class LostDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

const char LOST_LINE[] = "The connection to the X display \":[0-9]+\" was lost; the game ends.\n";

TEST_F(LostDisplayTest, TheMainThreadThatMeetsTheLossSavesAndEnds) {
    EXPECT_EXIT(
        {
            Display* display = ConnectAndLoseTheDisplay();
            XSync(display, False);
            _exit(1);
        },
        ::testing::ExitedWithCode(LOST_STATUS),
        std::string("^") + LOST_LINE + "saved on the main thread\n$");
}

TEST_F(LostDisplayTest, AMainLoopAskedToEndSavesAndEnds) {
    EXPECT_EXIT(
        {
            MeetTheLossOnAnotherThread(ConnectAndLoseTheDisplay());
            while (!endAsked) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!IsDisplayLost()) {
                _exit(2);
            }
            EndAfterLostDisplay();
        },
        ::testing::ExitedWithCode(LOST_STATUS),
        std::string("^") + LOST_LINE + "saved on the main thread\n$");
}

// A write to the broken connection before any read has seen it broken, as
// the X library's write of a request may be.
TEST_F(LostDisplayTest, AWriteToTheBrokenConnectionDoesNotEndTheProcessSilently) {
    EXPECT_EXIT(
        {
            Display* display = ConnectAndLoseTheDisplay();
            const char request[4] = {};
            const ssize_t written = write(ConnectionNumber(display), request, sizeof(request));
            (void)written;
            XSync(display, False);
            _exit(1);
        },
        ::testing::ExitedWithCode(LOST_STATUS),
        std::string("^") + LOST_LINE + "saved on the main thread\n$");
}

// The game library's thread meets the loss while standard error points
// elsewhere: the line still goes where standard error was.
TEST_F(LostDisplayTest, ALossMetWhileStandardErrorIsSilencedStillShowsItsLine) {
    EXPECT_EXIT(
        {
            Display* display = ConnectAndLoseTheDisplay();
            const int shown = dup(STDERR_FILENO);
            const int nowhere = open("/dev/null", O_WRONLY);
            dup2(nowhere, STDERR_FILENO);
            MeetTheLossOnAnotherThread(display);
            while (!endAsked) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            dup2(shown, STDERR_FILENO);
            EndAfterLostDisplay();
        },
        ::testing::ExitedWithCode(LOST_STATUS),
        std::string("^") + LOST_LINE + "saved on the main thread\n$");
}

// The GL driver meets the loss on calls of its own and crashes on the reply
// it never got; the connection stands for the game library's. The faulting
// thread, here the main one, may not save inside its fault handler: another
// thread saves.
TEST_F(LostDisplayTest, AFaultAfterTheServerHungUpEndsAsTheLossDoes) {
    EXPECT_EXIT(
        {
            _xwin.display = ConnectAndLoseTheDisplay();
            WatchForFaultsOnLostDisplay();
            raise(SIGSEGV);
            _exit(2);
        },
        ::testing::ExitedWithCode(LOST_STATUS),
        std::string("^") + LOST_LINE + "saved on another thread\n$");
}

// The thread that faulted holds the heap, which the save needs: the save
// never ends, and the process still ends soon, with its line and without the
// save. A fault handler that used the heap would wait for good.
TEST_F(LostDisplayTest, AFaultThatHoldsTheHeapEndsWithItsLineAndWithoutTheSave) {
    if (__sanitizer_install_malloc_and_free_hooks == nullptr) {
        GTEST_SKIP() << "needs the sanitizer's allocation hooks";
    }
    EXPECT_EXIT(
        {
            _xwin.display = ConnectAndLoseTheDisplay();
            WatchForFaultsOnLostDisplay();
            __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnRelease);
            alarm(HANG_LIMIT_SECONDS);
            heapState = HEAP_FAULTS_NEXT;
            char* volatile block = static_cast<char*>(malloc(1));
            free(block);
            _exit(2);
        },
        ::testing::ExitedWithCode(LOST_STATUS), std::string("^") + LOST_LINE + "$");
}

// Wherever the loss is met, the settings are saved once, by the main thread
// that comes to end the game: the main loop that ends after the loss leaves
// the save to the lost display's end, and a loss met after the normal end's
// save does not save again.
struct SaveOnceCase {
    const char* name;
    void (*child)();
    bool savedBeforeTheLoss;
};

const SaveOnceCase SAVE_ONCE_CASES[] = {
    {"the loss met on another thread, then the loop's end",
     [] {
         MeetTheLossOnAnotherThread(ConnectAndLoseTheDisplay());
         WaitUntilAskedToEnd();
         EndTheMainLoop();
     },
     false},
    {"a fault on another thread, then the loop's end",
     [] {
         _xwin.display = ConnectAndLoseTheDisplay();
         WatchForFaultsOnLostDisplay();
         std::thread([] { raise(SIGSEGV); }).detach();
         WaitUntilAskedToEnd();
         EndTheMainLoop();
     },
     false},
    {"the loop's end, then the loss met on another thread",
     [] {
         Display* display = ConnectAndLoseTheDisplay();
         EndTheMainLoop();
         MeetTheLossOnAnotherThread(display);
         for (;;) {
             pause();
         }
     },
     true},
};

TEST_F(LostDisplayTest, TheSettingsAreSavedOnce) {
    const std::string saved = "saved on the main thread\n";
    for (const SaveOnceCase& entry : SAVE_ONCE_CASES) {
        SCOPED_TRACE(entry.name);
        EXPECT_EXIT(
            {
                alarm(HANG_LIMIT_SECONDS);
                entry.child();
            },
            ::testing::ExitedWithCode(LOST_STATUS),
            "^" + (entry.savedBeforeTheLoss ? saved + LOST_LINE : LOST_LINE + saved) + "$");
    }
}

// A fault with the display still there is a crash of its own: it goes back
// to the handler that was there before (the sanitizer's, or the default),
// which meets the fault when the faulting instruction runs again.
TEST_F(LostDisplayTest, AFaultWithTheDisplayThereGoesBackToThePreviousHandler) {
    EXPECT_EXIT(
        {
            InstallLostDisplayHandler({AskToEnd, Save, LOST_STATUS});
            const PrivateServer server = StartServer();
            _xwin.display = server.name.empty() ? nullptr : XOpenDisplay(server.name.c_str());
            if (_xwin.display == nullptr) {
                _exit(120);
            }
            struct sigaction previous = {};
            sigaction(SIGSEGV, nullptr, &previous);
            WatchForFaultsOnLostDisplay();
            raise(SIGSEGV);
            struct sigaction now = {};
            sigaction(SIGSEGV, nullptr, &now);
            kill(server.pid, SIGKILL);
            waitpid(server.pid, nullptr, 0);
            _exit(now.sa_handler == previous.sa_handler ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), ::testing::Not(::testing::HasSubstr("was lost")));
}

TEST_F(LostDisplayTest, AStuckMainThreadLeavesTheSaveToTheThreadThatMetTheLoss) {
    EXPECT_EXIT(
        {
            MeetTheLossOnAnotherThread(ConnectAndLoseTheDisplay());
            for (;;) {
                pause();
            }
        },
        ::testing::ExitedWithCode(LOST_STATUS),
        std::string("^") + LOST_LINE + "saved on another thread\n$");
}

}  // namespace
