/*
 * Drives one level's music through the shared ogg player. Feed is called every frame: it streams
 * only while a track is open and the music setting is nonzero, and it restarts a stopped stream.
 */
#include "game/play/level_music.h"

#include "engine/core/attributes.h"

namespace {

const PropertyKey KEY_MUSIC("TARNMOORE_Music");
const PropertyKey KEY_OGG_PLAYER("qOggPlayer");

}  // namespace

LevelMusic::LevelMusic(orvel::PropertiesPtr settings) : settings(std::move(settings)) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    // Without this registry entry, oggPlayer stays null and every method returns at once.
    if (registry.Contains(KEY_OGG_PLAYER)) {
        oggPlayer = registry.GetOggPlayer(KEY_OGG_PLAYER);
    }
}

void LevelMusic::Open(const std::string& track) {
    if (oggPlayer && !track.empty()) {
        oggPlayer->Open(track);
    }
}

void LevelMusic::Feed() {
    if (!oggPlayer || !oggPlayer->IsOpen() || settings->GetInt(KEY_MUSIC) == 0) {
        return;
    }
    // If the stream fails to start, the buffer is not filled, and the next Feed tries again.
    if (!oggPlayer->IsStreaming() && !oggPlayer->StartStream()) {
        return;
    }
    oggPlayer->FillBuffer();
}

void LevelMusic::Stop() {
    if (oggPlayer) {
        oggPlayer->StopStream();
    }
}

void LevelMusic::FadeOut(int milliseconds) {
    if (oggPlayer && oggPlayer->IsOpen()) {
        oggPlayer->RampVolume(milliseconds, 0);
    }
}

void LevelMusic::Close() {
    if (oggPlayer) {
        oggPlayer->Close();
    }
}
