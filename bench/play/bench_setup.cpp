/*
 * Gives every play benchmark the same starting point: an Allegro OpenGL window, a global registry
 * filled as the program's start-up leaves it, and an input source with no presses.
 * OpenBenchDisplay must succeed before a level's state is built, since that state draws into the
 * window. The game-specific Prepare functions call PrepareBenchRegistry first and then override
 * keys such as difficulty.
 */
#include "bench/play/bench_setup.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include <alleggl.h>
#include <allegro.h>

#include "app/settings.h"
#include "engine/core/attributes.h"
#include "engine/core/property_file.h"
#include "engine/resources/resource.h"
#include "engine/sound/fake_voice_backend.h"
#include "engine/sound/sound_manager.h"

namespace {

class SilentInputSource : public orvel::InputSource {
public:
    // Leaves the key buffer untouched, so whatever the caller put there stands.
    void ReadKeys(std::vector<uint8_t>&) override {}
    void ReadMouse(int& x, int& y, int& buttons) override { x = y = buttons = 0; }
    void ReadMickeys(int& x, int& y) override { x = y = 0; }
    std::vector<orvel::JoystickReading> ReadJoysticks() override { return {}; }
};

}  // namespace

bool OpenBenchDisplay() {
    // Allegro must install before AllegroGL; either failing means no display.
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0 || install_allegro_gl() != 0) {
        return false;
    }
    allegro_gl_clear_settings();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    allegro_gl_set(AGL_DOUBLEBUFFER, 1);
    allegro_gl_set(AGL_WINDOWED, TRUE);
    allegro_gl_set(AGL_RENDERMETHOD, 1);
    // Colour depth and double buffering are required, while windowed mode and the render method
    // are only suggested.
    allegro_gl_set(AGL_REQUIRE, AGL_COLOR_DEPTH | AGL_DOUBLEBUFFER);
    allegro_gl_set(AGL_SUGGEST, AGL_WINDOWED | AGL_RENDERMETHOD);
    set_color_depth(32);
    return set_gfx_mode(GFX_OPENGL_WINDOWED, 800, 600, 0, 0) == 0;
}

void PrepareBenchRegistry(BenchSamples samples) {
    // An overwrite flag of 0 keeps any XDG_CONFIG_HOME already set.
    setenv("XDG_CONFIG_HOME", "/tmp", 0);
#ifdef GEARHAVEN_BUILT_DATAFILE
    orvel::SetDatafilePath(GEARHAVEN_BUILT_DATAFILE);
#endif
    orvel::Attributes& registry = orvel::GlobalProperties();
    const orvel::PropertiesPtr settings = std::make_shared<orvel::Properties>();
    FillSettingsDefaults(*settings);
    registry[PropertyKey("TARNMOORE_Settings")] = settings;
    const auto sounds =
        std::make_shared<orvel::SoundManager>(64, std::make_shared<orvel::FakeVoiceBackend>());
    // With Empty the manager loads no sample list.
    if (samples == BenchSamples::Game) {
        sounds->LoadSoundList("resources/sounds/sounds.txt");
    }
    registry[PropertyKey("qSoundManager")] = sounds;
    registry[PropertyKey("qObjectProperties")] =
        orvel::LoadPropertyFile("resources/objectfile1.txt");
    // The default difficulty; PrepareCampaignRegistry overwrites it afterwards.
    registry.SetInt(PropertyKey("difficulty"), 1);
}

std::shared_ptr<orvel::InputSource> QuietInput() { return std::make_shared<SilentInputSource>(); }
