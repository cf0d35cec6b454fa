#pragma once

#include <cstdlib>
#include <functional>
#include <set>

#include "engine/core/key_codes.h"
#include "game/play/tutorial_dialog.h"
#include "tests/game/play/play_fixture.h"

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

    // Plays frames with the keys of `player` (given the frames played) in
    // the frames in which no hint stands shown; a shown hint gets Enter on
    // every other frame. Returns the frames run until the level ended or
    // `frames` passed.
    int Play(int frames, const std::function<std::set<int>(int)>& player) {
        int frame = 0;
        while (frame < frames && !next) {
            ScriptedFrame input;
            if (game->GetTutorialDialog().GetPhase() == TutorialDialog::SHOWN) {
                if (frame % 2 == 0) {
                    input.keys.insert(orvel::KEY_SLOT_ENTER);
                }
            } else if (player) {
                input.keys = player(frame);
            }
            frame += Run(1, [&](int) { return input; });
        }
        return frame;
    }
};
