#pragma once

#include <functional>
#include <set>
#include <string>

class MechanicaState;

// The computer against itself on one level: both airships flown and both
// sides bought for by the computer (a skirmish with no control flags),
// frames of 1/60 s at full speed with no input. Shared by the soak tool and
// the campaign's match table, which also plays a campaign level against a
// scripted player of side 1.

const float MATCH_FRAME = 1.0f / 60.0f;

// Sets the registry as the skirmish setup leaves it with both sides left to
// the computer, for the level in `folder` (e.g. "resources/Level0"), on top of
// the benchmarks' registry with the game's samples. Run from the repository
// root.
void PrepareMatchRegistry(const std::string& folder);

// Sets the registry as the map screen leaves it for campaign level `level`
// (0 for resources/Level0) at `difficulty` (0 Cadet, 1 Veteran, 2 Hero): side
// 1 is the player's, side 2 the computer's with the level's own buying. The
// hints are on, as for a newcomer; each one holds the game until the player
// closes it.
void PrepareCampaignRegistry(int level, int difficulty);

// The keys that side 1's player holds down in a frame (`frame` counts the
// frames played, hints left out); none for a player who does nothing.
using MatchPlayer = std::function<std::set<int>(MechanicaState& game, long frame)>;

// How a match ended: +1 side 1 won, -1 side 2 won, 0 undecided at the limit.
struct MatchResult {
    int outcome = 0;
    // Frames of game time: those in which a hint held the game are left out.
    long frames = 0;
    // Wall-clock seconds of the frames, the level's loading left out.
    double seconds = 0.0;
};

// Plays one match on the prepared level until a factory falls or
// `limitMinutes` of game time have passed. The game draws its chances from
// rand(), seeded with `seed` before the level loads, so that a match played
// again with the same seed is the same match. Throws the engine's
// exceptions.
MatchResult PlayMatch(int limitMinutes, unsigned seed, const MatchPlayer& player = nullptr);

// Game time of `frames` as minutes:seconds.
std::string MatchClock(long frames);
