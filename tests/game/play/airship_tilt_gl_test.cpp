// The computer against itself, watched for how far the airships lean: they
// ram each other, carry loads and are shot at, and still keep level.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/play/tutorial_dialog.h"
#include "tests/game/play/play_fixture.h"

namespace {

const int MATCH_FRAMES = 3 * 60 * 60;
// Within this the player sees an airship as upright.
const float MOST_TILT_DEGREES = 15.0f;

// How far a body leans from upright, in degrees: 0 level, 180 upside down.
float TiltDegrees(const orvel::Body& body) {
    const float up = std::clamp(body.GetMatrix().GetRow(1).y, -1.0f, 1.0f);
    return std::acos(up) * 180.0f / 3.14159265f;
}

// The most either airship of the level in play leans now, the wrecks left out.
float MostTilt(const MechanicaState& game) {
    float most = 0.0f;
    for (const ComponentBodyPtr& airship : {game.GetGoodAirship(), game.GetBadAirship()}) {
        if (airship && airship->IsAlive() && !airship->IsDead()) {
            most = std::max(most, TiltDegrees(*airship));
        }
    }
    return most;
}

class AirshipTiltTest : public PlayFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        orvel::Attributes& registry = orvel::GlobalProperties();
        registry.SetBool(PropertyKey("isSkirmishMode"), true);
        registry.SetString(PropertyKey("levelPath"),
                           "resources/Level" + std::to_string(GetParam()));
        SetTutorialDialogsEnabled(0);
        std::srand(1);
    }
};

// Three minutes of game time, match after match, every frame looked at.
TEST_P(AirshipTiltTest, TheAirshipsKeepLevelThroughAComputerMatch) {
    float most = 0.0f;
    int frame = 0;
    while (frame < MATCH_FRAMES) {
        StartLevel();
        while (frame < MATCH_FRAMES) {
            frame += Run(1);
            if (!Fired().empty()) {
                break;
            }
            most = std::max(most, MostTilt(*game));
        }
        game.reset();
    }
    RecordProperty("mostTiltDegrees", std::to_string(most));
    EXPECT_LT(most, MOST_TILT_DEGREES);
}

// The first level, and one whose opponent flies at the player's factory.
INSTANTIATE_TEST_SUITE_P(Levels, AirshipTiltTest, testing::Values(0, 15),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// The first level at Cadet with a player who touches nothing: the opponent's
// airship comes for the player's factory and meets the player's airship
// hanging over it. Both keep level for the first two minutes.
TEST_F(PlayFixture, APassivePlayersAirshipKeepsLevelWhenTheOpponentComes) {
    orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), 0);
    std::srand(1);
    StartLevel();
    float most = 0.0f;
    for (int frame = 0; frame < 2 * 60 * 60 && Fired().empty(); ++frame) {
        Run(1);
        most = std::max(most, MostTilt(*game));
    }
    RecordProperty("mostTiltDegrees", std::to_string(most));
    EXPECT_LT(most, MOST_TILT_DEGREES);
}

}  // namespace
