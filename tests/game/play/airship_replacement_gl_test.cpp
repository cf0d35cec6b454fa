// The player's airship lost and bought back with key 8, on levels whose
// ground lies differently about the player's factory.
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "game/play/product.h"
#include "game/units/components/goto_component.h"
#include "game/units/components/magnet_component.h"
#include "game/units/components/thruster_component.h"
#include "game/units/unit_message.h"
#include "physics_sdk/phys.h"
#include "tests/game/play/field_pixels.h"
#include "tests/game/play/play_fixture.h"

namespace {

struct Ground {
    const char* name;
    bool lesson;
    int number;
};

std::ostream& operator<<(std::ostream& out, const Ground& ground) { return out << ground.name; }

const Ground GROUNDS[] = {
    {"Level0", false, 0},
    {"Level8", false, 8},
    {"Level10", false, 10},
    {"Lesson2", true, 2},
};

const PropertyKey THRUSTER_COMPONENT("ThrusterComponent");
const PropertyKey GOTO_COMPONENT("GotoComponent");
const PropertyKey MAGNET_COMPONENT("MagnetComponent");

// Side 2's computer draws its purchases with rand().
const unsigned PURCHASE_SEED = 8;

// Frames watched once the new airship is out, and how far it may stray
// from where it came out above the factory's door meanwhile, in pixels.
const int WATCHED_FRAMES = 900;
const float STRAY = 30.0f;

class AirshipReplacementTest : public PlayFixture, public testing::WithParamInterface<Ground> {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        std::srand(PURCHASE_SEED);
        orvel::GlobalProperties().SetBool(PropertyKey("isTutorialLevel"), GetParam().lesson);
        SetLevel(GetParam().number);
        StartLevel();
    }

    ComponentBody& Airship() const { return *game->GetGoodAirship(); }

    GotoComponent& Goto() const {
        return *static_cast<GotoComponent*>(Airship().GetComponent(GOTO_COMPONENT));
    }

    // The lowest point of the airship, its gondola's bottom, in pixels.
    float GondolaBottom() const {
        float min[3];
        float max[3];
        PhysCollisionCalculateAABB(Airship().GetCollision()->GetPhysCollision(),
                                   Airship().GetMatrix().m, min, max);
        return min[1] * WORLD_SCALE;
    }

    // The highest ground under the airship's hull, in pixels.
    float GroundUnder() const {
        const float x = PixelsOf(Airship()).x;
        const float half = HalfWidth(Airship());
        float highest = GroundAt(game->GetLevel(), x + half);
        for (float dx = -half; dx < half; dx += 4.0f) {
            highest = std::max(highest, GroundAt(game->GetLevel(), x + dx));
        }
        return highest;
    }
};

// The new airship comes out over the factory clear of the ground, without
// the target that the lost one flew to, and waits there for its pilot,
// whose controls drive its parts.
TEST_P(AirshipReplacementTest, ABoughtBackAirshipWaitsClearOfTheGroundOverItsFactory) {
    // The player clicks far east on the field, and the airship sets off.
    ScriptedFrame click;
    click.mouseX = 780;
    click.mouseY = 250;
    click.mouseButtons = 1;
    Play(30, nullptr);
    Play(60, [&](int frame) { return frame < 2 ? click : ScriptedFrame(); });
    ASSERT_TRUE(Goto().IsActive());
    ASSERT_EQ(game->GetGotoMarker()->alpha, 1.0f);

    // On the way its fuel runs out.
    Airship().SendMessage(MESSAGE_DAMAGE, Airship().GetHitPoints());
    for (int i = 0; i < 600 && Airship().IsAlive(); ++i) {
        Play(1, nullptr);
    }
    FactoryComponent& factory = *game->GetGoodFactory();
    ASSERT_TRUE(factory.CanBuy(PRODUCT_AIRSHIP));
    EXPECT_EQ(game->GetGotoMarker()->alpha, 0.0f);
    EXPECT_EQ(game->GetThruster(), nullptr);
    EXPECT_EQ(game->GetGotoComponent(), nullptr);
    EXPECT_EQ(game->GetMagnet(), nullptr);

    factory.SetDollars(factory.GetMaxDollars());
    for (int i = 0; i < 600 && !Airship().IsAlive(); ++i) {
        const bool tap = i % 2 == 0 && factory.CanBuy(PRODUCT_AIRSHIP);
        Play(1, [&](int) {
            return tap ? Keys({orvel::KEY_SLOT_NUMBER_ROW_1 + PRODUCT_AIRSHIP}) : ScriptedFrame();
        });
    }
    ASSERT_TRUE(Airship().IsAlive());

    const float door =
        PixelsOf(*game->GetGoodFactoryBody()).x + factory.GetSpawnPoint().x * WORLD_SCALE;
    const float height = PixelsOf(Airship()).y;
    for (int frame = 0; frame < WATCHED_FRAMES; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_GT(GondolaBottom(), GroundUnder()) << "at x " << PixelsOf(Airship()).x;
        ASSERT_NEAR(PixelsOf(Airship()).x, door, STRAY);
        ASSERT_NEAR(PixelsOf(Airship()).y, height, STRAY);
        Play(1, nullptr);
    }
    EXPECT_EQ(game->GetGotoMarker()->alpha, 0.0f);
    EXPECT_EQ(static_cast<const Component*>(game->GetThruster()),
              Airship().GetComponent(THRUSTER_COMPONENT));
    EXPECT_EQ(game->GetGotoComponent(), &Goto());
    EXPECT_EQ(static_cast<const Component*>(game->GetMagnet()),
              Airship().GetComponent(MAGNET_COMPONENT));
}

INSTANTIATE_TEST_SUITE_P(Grounds, AirshipReplacementTest, testing::ValuesIn(GROUNDS),
                         [](const testing::TestParamInfo<Ground>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
