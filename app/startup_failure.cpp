/*
 * Shows the AllegroGL install-failure text at process exit, but only when the exit comes while an
 * OpenGlSetUpWatch is alive. The watch sets a shared atomic flag on construction and clears it on
 * destruction, and the exit handler reads that flag.
 */
#include "app/startup_failure.h"

#include <atomic>
#include <cstdlib>

#include "app/show_message.h"

const char ALLEGRO_GL_INSTALL_FAILED[] =
    "Installation of AllegroGL failed.  This probably\n"
    "means that either your video card isn't up to snuff\n"
    "or your OpenGL drivers are out of date.  See the\n"
    "readme.txt for details.";

namespace {
std::atomic<bool> openGlSetUpUnderWay(false);
}  // namespace

void RegisterStartupFailureReport() {
    // The function-local static is initialised once, so calling this again never registers the
    // exit handler a second time.
    static const bool registered = std::atexit(ReportStartupFailure) == 0;
    (void)registered;
}

void ReportStartupFailure() {
    if (openGlSetUpUnderWay) {
        ShowMessage(ALLEGRO_GL_INSTALL_FAILED);
    }
}

OpenGlSetUpWatch::OpenGlSetUpWatch() { openGlSetUpUnderWay = true; }

OpenGlSetUpWatch::~OpenGlSetUpWatch() { openGlSetUpUnderWay = false; }
