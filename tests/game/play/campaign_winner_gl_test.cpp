// The computer against itself once on every campaign level, played to the
// fall of a factory: no level's ground or factories leave a match without
// a winner. The game draws its chances from rand(), seeded before the level
// loads, so each level's match is the same on every run; bench/play's
// campaign_matches prints how long each lasts.
#include <cstdlib>
#include <string>

#include "game/play/tutorial_dialog.h"
#include "tests/game/play/play_fixture.h"

namespace {

const unsigned CAMPAIGN_SEED = 1;
// Game time, well above the longest match (about 13 minutes).
const int LIMIT_MINUTES = 30;
// Frames between two looks at the outcome.
const int LOOK_AT_OUTCOME_EVERY = 60;

class CampaignWinnerTest : public PlayFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        orvel::Attributes& registry = orvel::GlobalProperties();
        registry.SetBool(PropertyKey("isSkirmishMode"), true);
        registry.SetString(PropertyKey("levelPath"),
                           "resources/Level" + std::to_string(GetParam()));
        // Nobody is there to close a hint, and an open hint holds the game.
        SetTutorialDialogsEnabled(0);
        std::srand(CAMPAIGN_SEED);
        StartLevel();
    }
};

TEST_P(CampaignWinnerTest, AMatchOfTheComputerAgainstItselfEndsWithAWinner) {
    int frames = 0;
    while (frames < LIMIT_MINUTES * FRAMES_PER_MINUTE && game->GetOutcome() == 0 && !next) {
        frames += Run(LOOK_AT_OUTCOME_EVERY);
    }
    RecordProperty("gameSeconds", frames / 60);
    EXPECT_NE(game->GetOutcome(), 0) << "no factory fell in " << LIMIT_MINUTES << " minutes";
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignWinnerTest, testing::Range(0, CAMPAIGN_LEVELS),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
