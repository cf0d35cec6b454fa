// The first battle at Cadet as a newcomer meets it: the hints come up one
// after another and are closed with Enter. A player who does nothing else
// still holds the level after five minutes; a player with the simplest plan
// (buy infantry and engineers, carry an engineer into the enemy's factory)
// wins it.
#include <cstdlib>
#include <functional>

#include "engine/core/key_codes.h"
#include "game/play/tutorial_dialog.h"
#include "tests/game/play/engineer_raid_plan.h"
#include "tests/game/play/play_fixture.h"

namespace {

const int HELD_MINUTES = 5;
const int PLAN_LIMIT_MINUTES = 7;

class FirstLevelCadetTest : public PlayFixture {
protected:
    FirstLevelCadetTest() { campaignHintsSeen = false; }

    void SetUp() override {
        PlayFixture::SetUp();
        std::srand(46);
        orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), CADET);
        SetLevel(0);
        StartLevel();
    }

    EngineerRaidPlan plan;
};

TEST_F(FirstLevelCadetTest, APlayerWhoOnlyClosesHintsStillHoldsAfterFiveMinutes) {
    const int frames = Play(HELD_MINUTES * FRAMES_PER_MINUTE, nullptr);
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "") << "the level ended after " << frames / 60 << " s";
    EXPECT_TRUE(game->GetGoodFactoryBody()) << "side 1's factory still stands";
}

TEST_F(FirstLevelCadetTest, BuyingAndCarryingAnEngineerInWins) {
    const int frames = Play(PLAN_LIMIT_MINUTES * FRAMES_PER_MINUTE, [this](int frame) {
        ScriptedFrame input;
        input.keys = plan.Keys(*game, frame);
        return input;
    });
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "Win") << "after " << frames / 60 << " s";
}

}  // namespace
