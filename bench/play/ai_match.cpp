#include "bench/play/ai_match.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/play/bench_setup.h"
#include "engine/core/attributes.h"
#include "engine/core/input.h"
#include "game/play/mechanica_state.h"
#include "game/play/tutorial_dialog.h"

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

MatchResult PlayMatch(int limitMinutes, unsigned seed) {
    std::srand(seed);
    auto game = std::make_shared<MechanicaState>(PropertyKey("TARNMOORE_STATE_Mechanica"));
    const auto start = std::chrono::steady_clock::now();
    orvel::Input input(QuietInput());
    const long limit = long(limitMinutes) * 60 * 60;
    MatchResult result;
    while (result.frames < limit && game->GetOutcome() == 0) {
        input.Poll();
        game->Update(input, MATCH_FRAME);
        ++result.frames;
    }
    result.outcome = game->GetOutcome();
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

std::string MatchClock(long frames) {
    const long seconds = long(float(frames) * MATCH_FRAME);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}
