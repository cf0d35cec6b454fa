// The first battle at Cadet as a newcomer meets it. A player who only closes
// the hints still holds the level after five minutes; a player who buys and
// carries his soldiers over with the magnet wins it well within five minutes,
// and a player who buys the same and leaves them on foot has not won by then.
#include "tests/game/play/buying_taps.h"
#include "tests/game/play/cadet_campaign_fixture.h"

namespace {

const int HELD_MINUTES = 5;
const int FIRST_LEVEL_CARRYING_MINUTES = 2;

class FirstLevelCadetTest : public CadetCampaignFixture {
protected:
    void SetUp() override {
        CadetCampaignFixture::SetUp();
        StartCadetLevel(0, 46);
    }
};

TEST_F(FirstLevelCadetTest, APlayerWhoOnlyClosesHintsStillHoldsAfterFiveMinutes) {
    const int frames = Play(HELD_MINUTES * FRAMES_PER_MINUTE, nullptr);
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "") << "the level ended after " << frames / 60 << " s";
    EXPECT_TRUE(game->GetGoodFactoryBody()) << "side 1's factory still stands";
}

TEST_F(FirstLevelCadetTest, CarryingSoldiersInWinsWithinTwoMinutes) {
    const int frames = PlayTheRaid(FIRST_LEVEL_CARRYING_MINUTES * FRAMES_PER_MINUTE);
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "Win") << "after " << frames / 60 << " s";
}

// The same buying without the airship: the soldiers walk, slower than the
// carrier flies.
TEST_F(FirstLevelCadetTest, SoldiersOnFootHaveNotWonWhenTheCarrierHas) {
    const int frames = Play(FIRST_LEVEL_CARRYING_MINUTES * FRAMES_PER_MINUTE, BuyingTaps);
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "") << "the level ended after " << frames / 60 << " s";
}

}  // namespace
