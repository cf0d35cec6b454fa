// The difficulty chosen on the loading screen reaches the computer's pilot.
// The loading screen builds the level first and asks for the difficulty
// afterwards, so the level is built here with the other difficulty in the
// registry (the one of the level played before) and the choice is written
// between building and the first frame, as the screen does.
#include <algorithm>
#include <cstdlib>

#include "game/play/tutorial_dialog.h"
#include "game/units/components/ai_component.h"
#include "game/units/components/magnet_component.h"
#include "tests/game/play/play_fixture.h"

namespace {

// Simulated minutes of play.
const int MINUTES = 5;
const PropertyKey FLAK_TRUCK("FlakTruck");

class DifficultyOpponentTest : public PlayFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        std::srand(44);
        SetTutorialDialogsEnabled(0);
    }

    // Builds the level with the other difficulty in the registry, then
    // chooses. Side 2 has a tank and, well apart from it, a flak truck to
    // set beside it, both within its airship's reach.
    void StartMatch() {
        game.reset();
        next.reset();
        const int chosen = GetParam();
        orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), 1 - chosen);
        StartLevel();
        orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), chosen);
        Place("Tank", 1400.0f);
        Place("FlakTruck", 1750.0f);
    }

    // A unit of side 2 standing on the ground at x pixels.
    void Place(const char* type, float x) {
        const LevelFile& level = game->GetLevel();
        const size_t node = size_t(x) / size_t(level.nodeSpacing);
        const float ground = float(std::max(level.nodeHeights[node], level.nodeHeights[node + 1]));
        const ComponentBodyPtr unit = std::make_shared<ComponentBody>();
        unit->SpawnUnit(&World(), game->GetSpriteManager().get(), game->GetSoundManager().get(),
                        game->GetObjectProperties(), PropertyKey(type), TEAM_BAD);
        unit->SetPosition(orvel::Vector4(x / WORLD_SCALE, (ground + 30.0f) / WORLD_SCALE, 0.0f));
        World().AddBody(unit);
    }

    // Side 2's airship holds a flak truck now.
    bool OpponentHoldsFlakTruck() const {
        const ComponentBodyPtr& airship = game->GetBadAirship();
        if (!airship || !airship->IsAlive()) {
            return false;
        }
        const auto* magnet = static_cast<const MagnetComponent*>(
            airship->GetComponent(PropertyKey("MagnetComponent")));
        for (const ComponentBody* held : magnet->GetHeldBodies()) {
            if (held->GetObjectName() == FLAK_TRUCK) {
                return true;
            }
        }
        return false;
    }
};

// Match after match (the idle player loses each within a minute or two)
// for some minutes of play: a Cadet's opponent never lifts a flak truck, a
// Veteran's soon does.
TEST_P(DifficultyOpponentTest, OnlyAVeteransOpponentLiftsFlakTrucks) {
    const bool veteran = GetParam() == VETERAN;
    int matches = 0;
    int liftedAt = -1;
    int frame = 0;
    while (frame < MINUTES * FRAMES_PER_MINUTE && liftedAt < 0) {
        StartMatch();
        ++matches;
        Run(1);
        ++frame;
        const orvel::PropertiesPtr published =
            orvel::GlobalProperties().GetProperties(PropertyKey("AI_COMPONENT_Capabilities"));
        EXPECT_EQ(published->GetBool(PropertyKey("carryFlakTruckOffensively")), veteran);
        EXPECT_EQ(published->GetBool(PropertyKey("carryFlakTruckDefensively")), veteran);
        const auto* pilot = static_cast<const AIComponent*>(
            game->GetBadAirship()->GetComponent(PropertyKey("AIComponent")));
        ASSERT_NE(pilot, nullptr);
        EXPECT_EQ(pilot->GetCapabilities().carryFlakTruckOffensively, veteran);
        EXPECT_EQ(pilot->GetCapabilities().carryFlakTruckDefensively, veteran);
        for (; frame < MINUTES * FRAMES_PER_MINUTE && liftedAt < 0 && Fired().empty(); ++frame) {
            Run(1);
            if (OpponentHoldsFlakTruck()) {
                liftedAt = frame;
            }
        }
    }
    if (veteran) {
        EXPECT_GE(liftedAt, 0) << "a Veteran's opponent never lifted a flak truck";
    } else {
        EXPECT_EQ(liftedAt, -1) << "a Cadet's opponent lifted a flak truck at frame " << liftedAt;
    }
    RecordProperty("matches", matches);
    RecordProperty("liftedAtFrame", liftedAt);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, DifficultyOpponentTest, testing::Values(CADET, VETERAN),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == CADET ? "Cadet" : "Veteran";
                         });

}  // namespace
