#pragma once

// The last word when a library ends the process while the OpenGL layer is
// being set up, which happens when OpenGL cannot work on the display: the
// player is told that the OpenGL layer could not be installed. An end at any
// other time (a lost display among them) shows nothing here: it has its own
// message, or none is due.

// Registers ReportStartupFailure to run at process exit (once per process).
void RegisterStartupFailureReport();
void ReportStartupFailure();

// Marks the time while the OpenGL layer is being set up: from construction
// to destruction, however the set-up ends.
class OpenGlSetUpWatch {
public:
    OpenGlSetUpWatch();
    ~OpenGlSetUpWatch();
    OpenGlSetUpWatch(const OpenGlSetUpWatch&) = delete;
    OpenGlSetUpWatch& operator=(const OpenGlSetUpWatch&) = delete;
};

// The text shown when the OpenGL layer cannot be installed.
extern const char ALLEGRO_GL_INSTALL_FAILED[];
