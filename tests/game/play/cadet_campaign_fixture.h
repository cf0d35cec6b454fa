#pragma once

#include <cstdlib>
#include <functional>
#include <set>

#include "tests/game/play/play_fixture.h"
#include "tests/game/play/soldier_raid_plan.h"

// A campaign level at Cadet as a newcomer meets it: the hints come up one
// after another and are closed with Enter, and the game draws its chances
// from a seeded rand().
class CadetCampaignFixture : public PlayFixture {
protected:
    CadetCampaignFixture() { campaignHintsSeen = false; }

    void StartCadetLevel(int level, unsigned seed) {
        std::srand(seed);
        orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), CADET);
        SetLevel(level);
        StartLevel();
    }

    // Plays as PlayFixture::Play does, with a player who gives only keys.
    int Play(int frames, const std::function<std::set<int>(int)>& player) {
        if (!player) {
            return PlayFixture::Play(frames, nullptr);
        }
        return PlayFixture::Play(frames, [&](int frame) {
            ScriptedFrame input;
            input.keys = player(frame);
            return input;
        });
    }

    // Plays with a player who buys soldiers and carries them over with the
    // magnet (SoldierRaidPlan); returns the frames played.
    int PlayTheRaid(int frames) {
        SoldierRaidPlan plan;
        return Play(frames, [&plan, this](int frame) { return plan.Keys(*game, frame); });
    }
};
