#pragma once

#include <memory>
#include <string>

#include "engine/core/properties.h"
#include "engine/sound/ogg_player.h"

// A level's music on the program's one music player (the registry's
// "qOggPlayer"; without it, and without a track, every call does nothing).
// The stream plays while the setting "TARNMOORE_Music" is on and is stopped
// whenever play stops: a hint, the pause menu, leaving the level. Each frame
// of play feeds it again, which restarts a stopped stream.
class LevelMusic {
public:
    // `settings` is the settings group that holds the music switch.
    explicit LevelMusic(orvel::PropertiesPtr settings);

    // Opens the level's track; an empty name leaves the player closed.
    void Open(const std::string& track);
    // Starts the stream when needed and refills its buffer.
    void Feed();
    void Stop();
    // Ramps the volume down to silence over `milliseconds`.
    void FadeOut(int milliseconds);
    // Closes the player's track when the level is left for good.
    void Close();

private:
    orvel::PropertiesPtr settings;
    std::shared_ptr<orvel::OggPlayer> oggPlayer;
};
