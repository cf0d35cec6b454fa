#include "tests/support/gl_context.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <allegro.h>
// After allegro.h, which it needs.
#include <alleggl.h>

#include "tests/support/private_display.h"

// GCC says that AddressSanitizer is on by a macro of its own, clang by a
// feature test that GCC's preprocessor cannot read: each is asked apart.
#if defined(__SANITIZE_ADDRESS__)
#define GEARHAVEN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GEARHAVEN_LEAK_CHECK 1
#endif
#endif

#if defined(GEARHAVEN_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const int SCREEN_WIDTH = 800;
const int SCREEN_HEIGHT = 600;

// The process's own X display, for as long as the process runs (the server
// ends with it). On a display shared with other test processes, another
// process's window created between this one's creation and mapping would
// cover it, and the windowed mode's set-up would then wait for its first
// exposure until that other window went away: minutes when that other test
// is a long one, which happens often on a busy machine.
std::string StartOwnDisplay() {
    static const PrivateDisplay* const display =
        new PrivateDisplay("/dev/null", std::chrono::seconds(60));
    if (display->GetName().empty()) {
        return "Xvfb did not start";
    }
    setenv("DISPLAY", display->GetName().c_str(), 1);
    return std::string();
}

// Leaves what the calling thread allocates while it lives out of the leak
// check. The game library's OpenGL driver never frees the description of the
// visual that Xlib gives it when it sets the mode. Reported at the end of
// every GL test process, that one block had the leak checker read the
// sanitizer's own debug information each time, to match the block against
// the system libraries' suppressions: about a sixth of a second per process.
// Without the sanitizer there is no leak check to pause.
class LeakCheckPause {
public:
#if defined(GEARHAVEN_LEAK_CHECK)
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
#else
    LeakCheckPause() {}
#endif
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// The mode as the tests draw in it: windowed, 32 bits, double-buffered.
bool SetGlMode() {
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    // The software renderer fails a required render method, so it is only suggested.
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    allegro_gl_set(AGL_REQUIRE, AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER);
    allegro_gl_set(AGL_SUGGEST, AGL_WINDOWED | AGL_RENDERMETHOD);
    set_color_depth(32);
    const LeakCheckPause pause;
    return set_gfx_mode(GFX_OPENGL_WINDOWED, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) == 0;
}

// Empty when the context is open, else why it is not.
std::string OpenContext() {
    const std::string display = StartOwnDisplay();
    if (!display.empty()) {
        return display;
    }
    // No exit handler: tearing the context down at exit unloads the GL
    // driver, whose last allocations then show up as leaks without a name.
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0) {
        return std::string("install_allegro failed: ") + allegro_error;
    }
    if (install_allegro_gl() != 0) {
        return std::string("install_allegro_gl failed: ") + allegro_error;
    }
    if (!SetGlMode()) {
        return std::string("set_gfx_mode failed: ") + allegro_error;
    }
    return std::string();
}

}  // namespace

void EnsureGlContext() {
    static const std::string failure = OpenContext();
    ASSERT_EQ(failure, "") << "no OpenGL context";
}

void GlTest::SetUp() { EnsureGlContext(); }
