#include "app/startup_sound.h"

#include <iostream>
#include <string>

#include <allegro.h>

#include "platform/sound_library_messages.h"

const char SOUND_OFF[] = "Sound is off: no sound card could be used.";

namespace {

const int VOICE_CAP = 64;

int DetectVoices() {
    const int voices = detect_digi_driver(DIGI_AUTODETECT);
    if (voices > VOICE_CAP) {
        return VOICE_CAP;
    }
    return voices < 0 ? 0 : voices;
}

}  // namespace

int InstallSound() {
    QuietenSoundLibraryMessages();
    const int voices = DetectVoices();
    reserve_voices(voices, 0);
    const bool installed = install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) == 0;
    if (!installed || digi_driver == nullptr || digi_driver->id == DIGI_NONE) {
        // In one piece: the game library's thread may write the line about a
        // lost display at the same moment, and must not land inside this one.
        std::cerr << std::string(SOUND_OFF) + "\n" << std::flush;
        return 0;
    }
    return voices;
}
