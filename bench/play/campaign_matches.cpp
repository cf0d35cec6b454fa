// One match on every campaign level, each played to its end or to the limit
// of game time (30 minutes by default). By default the computer plays
// against itself (each level loaded as a skirmish with both sides left to
// the computer); with --player the level is played as a campaign level at
// --difficulty (0 Cadet, the default, 1 Veteran, 2 Hero) against the
// level's own opponent by a scripted side 1 that closes every hint with
// Enter: "passive" does nothing else, "foot" buys an engineer and an
// infantry every three seconds and never flies, "plan" plays the
// SoldierRaidPlan of the campaign's play tests, which buys the same and
// carries. Game time leaves out the frames a hint held.
// Prints a Markdown table: level, game time to the end, winner, frames per
// second (simulated frames per wall-clock second, loading left out). Exits
// with 1 when a level fails to load or a match stays undecided. Every match
// is played with the same seed (--seed, 1 by default), so a run repeats and
// a single level played alone is the same match as in the full run. Needs
// an X display and the built datafile; run from the repository root:
//
//   xvfb-run -a build/release/bench/play/campaign_matches [--seed N]
//       [--player computer|passive|foot|plan] [--difficulty D] [limit minutes]
//       [level ...]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/play/ai_match.h"
#include "bench/play/bench_setup.h"
#include "engine/core/exception.h"
#include "engine/core/key_codes.h"
#include "game/play/tutorial_dialog.h"
#include "tests/game/play/buying_taps.h"
#include "tests/game/play/soldier_raid_plan.h"

namespace {

const int CAMPAIGN_LEVELS = 17;
const int DEFAULT_LIMIT_MINUTES = 30;
const unsigned DEFAULT_SEED = 1;

const char* Winner(int outcome) {
    return outcome > 0 ? "side 1" : outcome < 0 ? "side 2" : "none (limit)";
}

// Side 1's player for --player: null for the computer; a player who closes
// each hint with Enter (a press on every other frame) and otherwise plays
// the plan, only buys (foot) or, passive, does nothing. A fresh plan for
// each match.
MatchPlayer PlayerFor(const std::string& player) {
    if (player == "computer") {
        return nullptr;
    }
    auto plan = player == "plan" ? std::make_shared<SoldierRaidPlan>() : nullptr;
    const bool buys = player == "foot";
    auto hintFrames = std::make_shared<long>(0);
    return [plan, buys, hintFrames](MechanicaState& game, long frame) {
        if (game.GetTutorialDialog().GetPhase() == TutorialDialog::SHOWN) {
            return ++*hintFrames % 2 == 0 ? std::set<int>{orvel::KEY_SLOT_ENTER} : std::set<int>();
        }
        if (plan) {
            return plan->Keys(game, frame);
        }
        return buys ? BuyingTaps(frame) : std::set<int>();
    };
}

}  // namespace

int main(int argc, char** argv) {
    unsigned seed = DEFAULT_SEED;
    std::string player = "computer";
    int difficulty = 0;
    std::vector<const char*> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--player") == 0 && i + 1 < argc) {
            player = argv[++i];
        } else if (std::strcmp(argv[i], "--difficulty") == 0 && i + 1 < argc) {
            difficulty = std::atoi(argv[++i]);
        } else {
            numbers.push_back(argv[i]);
        }
    }
    const int limit = numbers.empty() ? DEFAULT_LIMIT_MINUTES : std::atoi(numbers[0]);
    std::vector<int> levels;
    for (size_t i = 1; i < numbers.size(); ++i) {
        levels.push_back(std::atoi(numbers[i]));
    }
    if (levels.empty()) {
        for (int n = 0; n < CAMPAIGN_LEVELS; ++n) {
            levels.push_back(n);
        }
    }
    const bool campaign = player != "computer";
    if (limit <= 0 || (campaign && player != "passive" && player != "foot" && player != "plan") ||
        difficulty < 0 || difficulty > 2) {
        std::fprintf(stderr,
                     "usage: campaign_matches [--seed N] [--player computer|passive|foot|plan] "
                     "[--difficulty 0|1|2] [limit minutes] [level ...]\n");
        return 2;
    }
    if (!OpenBenchDisplay()) {
        std::fprintf(stderr, "campaign_matches: no OpenGL display (run under xvfb-run)\n");
        return 1;
    }
    bool allDecided = true;
    std::printf("| level | game time to the end | winner | frames per second |\n");
    std::printf("|---|---|---|---|\n");
    for (int level : levels) {
        if (campaign) {
            PrepareCampaignRegistry(level, difficulty);
        } else {
            PrepareMatchRegistry("resources/Level" + std::to_string(level));
        }
        try {
            const MatchResult result = PlayMatch(limit, seed, PlayerFor(player));
            std::printf("| %d | %s | %s | %.0f |\n", level, MatchClock(result.frames).c_str(),
                        Winner(result.outcome), double(result.frames) / result.seconds);
            allDecided = allDecided && result.outcome != 0;
        } catch (const orvel::Exception& error) {
            std::printf("| %d | - | failed: %s | - |\n", level, error.What().c_str());
            allDecided = false;
        }
        std::fflush(stdout);
    }
    return allDecided ? 0 : 1;
}
