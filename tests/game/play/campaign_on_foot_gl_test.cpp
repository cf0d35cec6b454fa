// From the game's Level 2 on, soldiers bought and left on foot do not take
// the enemy factory: on Levels 2 and 3 at Cadet (folders Level1 and Level2)
// the opponent's artillery turrets before its factory shell them on the way.
// A player who buys and carries them over with the magnet still wins.
#include "tests/game/play/buying_taps.h"
#include "tests/game/play/cadet_campaign_fixture.h"

namespace {

const int ON_FOOT_MINUTES = 10;
const int LATER_LEVEL_CARRYING_MINUTES = 2;
const unsigned ON_FOOT_SEED = 46;

class CampaignOnFootTest : public CadetCampaignFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        CadetCampaignFixture::SetUp();
        StartCadetLevel(GetParam(), ON_FOOT_SEED);
    }
};

TEST_P(CampaignOnFootTest, SoldiersOnFootDoNotWinWithinTenMinutes) {
    const int frames = Play(ON_FOOT_MINUTES * FRAMES_PER_MINUTE, BuyingTaps);
    RecordProperty("framesPlayed", frames);
    EXPECT_NE(Fired(), "Win") << "won on foot after " << frames / 60 << " s";
}

TEST_P(CampaignOnFootTest, CarryingSoldiersInWinsWithinTwoMinutes) {
    const int frames = PlayTheRaid(LATER_LEVEL_CARRYING_MINUTES * FRAMES_PER_MINUTE);
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "Win") << "after " << frames / 60 << " s";
}

INSTANTIATE_TEST_SUITE_P(Levels, CampaignOnFootTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
