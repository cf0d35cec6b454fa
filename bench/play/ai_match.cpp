/*
 * Prepares the global registry for a skirmish or a campaign level, then plays a match frame by
 * frame until an outcome or a frame limit. A Prepare function must run before PlayMatch, because
 * constructing MechanicaState loads the level from that registry. Each frame, the player's keys go
 * into a HeldKeys source that the engine's Input polls. Frames in which a hint is showing are left
 * out of the count.
 */
#include "bench/play/ai_match.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/play/bench_setup.h"
#include "engine/core/attributes.h"
#include "engine/core/input.h"
#include "game/play/mechanica_state.h"
#include "game/play/tutorial_component.h"
#include "game/play/tutorial_dialog.h"

namespace {

// The keys that the match's player holds down in the frame being read.
class HeldKeys : public orvel::InputSource {
public:
    // Clears every key, then marks each held one. Every held key code must be below keys.size().
    void ReadKeys(std::vector<uint8_t>& keys) override {
        std::fill(keys.begin(), keys.end(), 0);
        for (int key : held) {
            keys[size_t(key)] = 1;
        }
    }
    void ReadMouse(int& x, int& y, int& buttons) override { x = y = buttons = 0; }
    void ReadMickeys(int& x, int& y) override { x = y = 0; }
    std::vector<orvel::JoystickReading> ReadJoysticks() override { return {}; }

    // Replaced by PlayMatch before each poll.
    std::set<int> held;
};

}  // namespace

void PrepareMatchRegistry(const std::string& folder) {
    PrepareBenchRegistry(BenchSamples::Game);
    orvel::Attributes& registry = orvel::GlobalProperties();
    // Nobody is there to close a hint (the airship's death, the full purse),
    // and an open hint holds the game: the player's option turns them off.
    SetTutorialDialogsEnabled(0);
    registry.SetInt(PropertyKey("TARNMOORE_CurrentLevel"), 0);
    registry.SetBool(PropertyKey("isSkirmishMode"), true);
    registry.SetString(PropertyKey("levelPath"), folder);
}

void PrepareCampaignRegistry(int level, int difficulty) {
    PrepareBenchRegistry(BenchSamples::Game);
    // The player's airship carries the hints' watcher of the campaign.
    RegisterTutorialComponent();
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetInt(PropertyKey("TARNMOORE_CurrentLevel"), level);
    registry.SetBool(PropertyKey("isSkirmishMode"), false);
    registry.SetInt(PropertyKey("difficulty"), difficulty);
}

MatchResult PlayMatch(int limitMinutes, unsigned seed, const MatchPlayer& player) {
    // Seeded before the state is constructed, so that loading the level draws from the same
    // sequence.
    std::srand(seed);
    auto game = std::make_shared<MechanicaState>(PropertyKey("TARNMOORE_STATE_Mechanica"));
    // Taken after loading, so result.seconds covers only the played frames.
    const auto start = std::chrono::steady_clock::now();
    const auto keys = std::make_shared<HeldKeys>();
    orvel::Input input(keys);
    // Minutes times 60 seconds times 60 frames: 30 minutes gives 108000 frames.
    const long limit = long(limitMinutes) * 60 * 60;
    MatchResult result;
    while (result.frames < limit && game->GetOutcome() == 0) {
        keys->held = player ? player(*game, result.frames) : std::set<int>();
        // Read before the update, so a frame that starts with a hint showing is not counted. The
        // player's frame argument also stays still while a hint is up.
        const bool held = game->GetTutorialDialog().IsShowing();
        input.Poll();
        game->Update(input, MATCH_FRAME);
        result.frames += held ? 0 : 1;
    }
    result.outcome = game->GetOutcome();
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string MatchClock(long frames) {
    // Truncates to whole seconds: 5430 frames is 90.5 s, which becomes 90 and prints "1:30".
    const long seconds = long(float(frames) * MATCH_FRAME);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}
