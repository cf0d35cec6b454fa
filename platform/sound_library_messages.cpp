#include "platform/sound_library_messages.h"

#include <dlfcn.h>

namespace {

// The library's handler type and the call that installs one, as its
// interface declares them; the library is opened at run time, so the game
// neither needs its headers to build nor the library to run.
typedef void (*MessageHandler)(const char* file, int line, const char* function, int error,
                               const char* format, ...);
typedef int (*SetMessageHandler)(MessageHandler handler);

void DropMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietenSoundLibraryMessages() {
    // Kept open for good: the game library's driver opens the same library
    // later, and the handler must stay in place for its probing.
    void* library = dlopen("libasound.so.2", RTLD_NOW);
    if (library == nullptr) {
        return;
    }
    const auto setHandler =
        reinterpret_cast<SetMessageHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) {
        setHandler(DropMessage);
    }
}
