/*
 * Drives real message windows on the test's X display. ShowMessageBox runs on a thread of its own
 * through std::async while the test, on a separate X connection, polls the root's window stack for
 * the mapped window that is transient for the game's top-level window. Once found, its title,
 * placement and stacking are checked. A file-level flag answers the close-request check handed to
 * ShowMessageBox, and setting it is how most tests end the wait. SetUp turns headless messages
 * off, and TearDown turns them back on for the other tests.
 */
#include "platform/message_box.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/top_level_window.h"
#include "platform/window_tag.h"
#include "platform/window_title.h"
#include "tests/support/gl_context.h"

#include <allegro.h>
#include <xalleg.h>
// After gtest, whose names the X headers' macros would replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Apart from the tags of the window-tag test, which may run at the same time.
const long TEST_TAG = 98770;
// The bound on each wait, both for the message window to appear and for ShowMessageBox to return.
const std::chrono::seconds TIMEOUT(20);

std::atomic<bool> closeRequested(false);
// Handed to ShowMessageBox as its close check; atomic because the box's thread reads it while the
// test thread sets it.
bool IsCloseRequested() { return closeRequested; }

// A real message window on the test's display, watched from a connection of
// the test's own.
class MessageBoxGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Any value but "1" makes the box open a real window, which these tests need; TearDown
        // restores "1".
        setenv("GEARHAVEN_HEADLESS_MESSAGES", "0", 1);
        closeRequested = false;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // The window compared against each candidate's transient-for owner in WaitForMessageWindow
        // and used for stacking and placement checks.
        gameWindow = TopLevelWindow(display, _xwin.window);
    }
    void TearDown() override {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        setenv("GEARHAVEN_HEADLESS_MESSAGES", "1", 1);
    }

    std::future<MessageEnd> Show(const std::string& text) {
        // The text is captured by value because the lambda runs after Show returns, and
        // launch::async forces a new thread so the test can watch the window while the box waits.
        return std::async(std::launch::async,
                          [text] { return ShowMessageBox(text, IsCloseRequested); });
    }

    // The top-level windows in stacking order, bottom first.
    std::vector<Window> Stack() {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> windows;
        // XQueryTree lists the root's children bottom first; the list is copied, then freed, and a
        // failed query gives an empty vector.
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            windows.assign(children, children + count);
            XFree(children);
        }
        return windows;
    }

    // The mapped window that declares itself transient for the game's window.
    Window WaitForMessageWindow() {
        const auto deadline = std::chrono::steady_clock::now() + TIMEOUT;
        while (std::chrono::steady_clock::now() < deadline) {
            for (Window window : Stack()) {
                Window owner = None;
                XWindowAttributes attributes;
                // The conditions short-circuit, so attributes are fetched only for windows owned
                // by the game's window; a window not yet viewable keeps the loop polling every 20
                // ms until the deadline, after which None comes back.
                if (XGetTransientForHint(display, window, &owner) && owner == gameWindow &&
                    XGetWindowAttributes(display, window, &attributes) &&
                    attributes.map_state == IsViewable) {
                    return window;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return None;
    }

    int StackIndex(Window window) {
        const std::vector<Window> windows = Stack();
        for (size_t i = 0; i < windows.size(); ++i) {
            if (windows[i] == window) {
                return int(i);
            }
        }
        // A window no longer among the root's children gives -1, below every real index.
        return -1;
    }

    Display* display = nullptr;
    Window gameWindow = None;
};

TEST_F(MessageBoxGlTest, OnlyOneMakesMessagesHeadless) {
    // Only the exact value "1" counts; other words meaning yes still show windows.
    for (const char* value : {"0", "yes", "true", "2"}) {
        setenv("GEARHAVEN_HEADLESS_MESSAGES", value, 1);
        EXPECT_FALSE(MessagesAreHeadless()) << value;
    }
    setenv("GEARHAVEN_HEADLESS_MESSAGES", "1", 1);
    EXPECT_TRUE(MessagesAreHeadless());
}

TEST_F(MessageBoxGlTest, CloseRequestEndsTheWait) {
    SetWindowTitle("Gearhaven test");
    std::future<MessageEnd> end = Show("Error: something failed.\nSecond line.");
    const Window message = WaitForMessageWindow();
    ASSERT_NE(message, Window(None));
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(display, message, &name));
    EXPECT_STREQ(name, "Gearhaven test");
    XFree(name);
    // Still pending after 300 ms shows the box waits instead of ending on its own.
    EXPECT_EQ(end.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

    closeRequested = true;
    ASSERT_EQ(end.wait_for(TIMEOUT), std::future_status::ready);
    EXPECT_EQ(end.get(), MessageEnd::CloseRequested);
}

TEST_F(MessageBoxGlTest, ClosingTheMessageAcknowledgesIt) {
    std::future<MessageEnd> end = Show("Closed by its own close button.");
    const Window message = WaitForMessageWindow();
    ASSERT_NE(message, Window(None));
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = message;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW is what a window manager sends when
    // the close button is pressed.
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, message, False, NoEventMask, &event);
    XFlush(display);
    ASSERT_EQ(end.wait_for(TIMEOUT), std::future_status::ready);
    EXPECT_EQ(end.get(), MessageEnd::Acknowledged);
}

// A refusal that names a level's file by a path far wider than the game's
// window, most of it without a space to wrap at.
TEST_F(MessageBoxGlTest, ALongPathKeepsTheMessageWithinTheGameWindowAndTheScreen) {
    // The runs of 64 and 72 letters hold no space or slash, so the wrapping has to break inside
    // them.
    const std::string path =
        "extra levels/" + std::string(64, 'F') + "/aaaa/../" + std::string(72, 'b') + "/t.bbq";
    std::future<MessageEnd> end =
        Show("The level \"Long\" cannot be played: its ground is damaged.\nFile: " + path);
    const Window message = WaitForMessageWindow();
    ASSERT_NE(message, Window(None));
    XWindowAttributes box;
    XWindowAttributes game;
    ASSERT_TRUE(XGetWindowAttributes(display, message, &box));
    ASSERT_TRUE(XGetWindowAttributes(display, gameWindow, &game));
    // Outer size counts the border on both sides, so the right edge is x plus width plus twice the
    // border.
    const int boxWidth = box.width + 2 * box.border_width;
    const int boxHeight = box.height + 2 * box.border_width;
    const int screen = DefaultScreen(display);
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + boxWidth, DisplayWidth(display, screen));
    EXPECT_LE(box.y + boxHeight, DisplayHeight(display, screen));
    // Besides fitting on the screen, the box must stay within the game window's horizontal extent.
    EXPECT_GE(box.x, game.x);
    EXPECT_LE(box.x + boxWidth, game.x + game.width + 2 * game.border_width)
        << "message at x " << box.x << ", " << boxWidth << " wide; game window at x " << game.x
        << ", " << game.width << " wide";

    closeRequested = true;
    ASSERT_EQ(end.wait_for(TIMEOUT), std::future_status::ready);
}

TEST_F(MessageBoxGlTest, ShowingTheTaggedWindowRaisesItsMessageWithIt) {
    std::future<MessageEnd> end = Show("Stays on top.");
    const Window message = WaitForMessageWindow();
    ASSERT_NE(message, Window(None));
    // The player clicks the game's window: it comes above the message.
    XRaiseWindow(display, gameWindow);
    XSync(display, False);
    // Stack lists bottom first, so a larger index means higher in the stacking order.
    ASSERT_GT(StackIndex(gameWindow), StackIndex(message));

    // A second copy shows the first one's window.
    SetWindowTag(TEST_TAG);
    // The tag set on the game's window here is found, and showing it must bring its message back
    // above it.
    ASSERT_TRUE(FindAndShowTaggedWindow(TEST_TAG));
    XSync(display, False);
    EXPECT_GT(StackIndex(message), StackIndex(gameWindow));

    // Setting the flag lets ShowMessageBox return so the async thread finishes before the future
    // is destroyed.
    closeRequested = true;
    ASSERT_EQ(end.wait_for(TIMEOUT), std::future_status::ready);
}

}  // namespace
