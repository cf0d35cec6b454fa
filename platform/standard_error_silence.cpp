/*
 * Points descriptor 2 at /dev/null on construction, keeping a duplicate of the original, and
 * restores that duplicate on destruction.
 */
#include "platform/standard_error_silence.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

StandardErrorSilence::StandardErrorSilence() : savedDescriptor(dup(STDERR_FILENO)) {
    // Buffered text is flushed first so it reaches the real standard error.
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedDescriptor >= 0 && nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
}

StandardErrorSilence::~StandardErrorSilence() {
    if (savedDescriptor < 0) {
        return;
    }
    std::fflush(stderr);
    dup2(savedDescriptor, STDERR_FILENO);
    close(savedDescriptor);
}
