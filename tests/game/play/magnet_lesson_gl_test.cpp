// The magnet lesson played as a newcomer reads it: fly over a soldier, come
// down until the gondola is no more than three soldiers' heights (90
// pixels) above him, press Ctrl, and he is taken and carried up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/key_codes.h"
#include "game/play/play_field.h"
#include "game/units/components/magnet_component.h"
#include "game/units/components/unit_physics.h"
#include "tests/game/play/field_pixels.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/gl_projection.h"
#include "tests/support/screenshot_png.h"

namespace {

// Level0's flat ground right of the player's factory: pixels.
const float FLAT_RIGHT_X = 700.0f;
const float FLAT_RIGHT_Y = 112.0f;
// The airship's gondola ends this far below its middle, and a soldier is
// 30 pixels tall: pixels.
const float GONDOLA_BOTTOM = 36.0f;
const float SOLDIER_HALF_HEIGHT = 15.0f;
// The most the lesson lets the gondola stay above the soldier.
const float LESSON_GAP = 90.0f;
// The help and story pictures (tools/art/draw_story.py) hang a held unit
// by its top 18 pixels under the gondola: the magnet holds him about there.
const float HELD_GAP_LEAST = 10.0f;
const float HELD_GAP_MOST = 26.0f;

// The airship's thrusts in pixels a second per second, as the player feels
// them: up or down, and along.
const float VERTICAL_THRUST = 150.0f;
const float HORIZONTAL_THRUST = 180.0f;

// The key that brings a speed towards the one that stops `distance` away in
// time, at 80 % of `thrust`, no faster than `fastest`; none when close.
int Steer(float distance, float velocity, float thrust, float fastest, int towards, int back) {
    const float wanted = std::copysign(
        std::min(fastest, std::sqrt(2.0f * 0.8f * thrust * std::fabs(distance))), distance);
    if (velocity < wanted - 8.0f) {
        return towards;
    }
    if (velocity > wanted + 8.0f) {
        return back;
    }
    return 0;
}

class MagnetLessonTest : public PlayFixture {
protected:
    // The level afresh, with the same chances every time.
    void Restart() {
        game.reset();
        std::srand(1);
        StartLevel();
        Run(1);
    }

    ComponentBody& Airship() const { return *game->GetGoodAirship(); }

    MagnetComponent& Magnet() const {
        return *static_cast<MagnetComponent*>(
            Airship().GetComponent(PropertyKey("MagnetComponent")));
    }

    ComponentBodyPtr Stand(const char* type, float x) {
        const ComponentBodyPtr unit = std::make_shared<ComponentBody>();
        unit->SpawnUnit(&World(), game->GetSpriteManager().get(), game->GetSoundManager().get(),
                        game->GetObjectProperties(), PropertyKey(type), TEAM_GOOD);
        unit->SetPosition(
            orvel::Vector4(x / WORLD_SCALE, (FLAT_RIGHT_Y + 16.0f) / WORLD_SCALE, 0.0f));
        World().AddBody(unit);
        return unit;
    }

    // The arrow keys a player holds to bring the airship over the unit with
    // the gondola `gap` pixels above its head, and what is left to go.
    ScriptedFrame FlyOver(const orvel::Body& unit, float gap, float& along, float& down) const {
        const orvel::Vector4 ship = PixelsOf(Airship().GetPosition());
        const orvel::Vector4 v = PixelsOf(VelocityOf(Airship()));
        const orvel::Vector4 at = PixelsOf(unit.GetPosition());
        along = at.x - ship.x;
        down = (ship.y - GONDOLA_BOTTOM) - (at.y + SOLDIER_HALF_HEIGHT) - gap;
        ScriptedFrame frame;
        for (int key : {Steer(along, v.x, HORIZONTAL_THRUST, 180.0f, orvel::KEY_SLOT_RIGHT,
                              orvel::KEY_SLOT_LEFT),
                        Steer(-down, v.y, VERTICAL_THRUST, 90.0f, orvel::KEY_SLOT_UP,
                              orvel::KEY_SLOT_DOWN)}) {
            if (key != 0) {
                frame.keys.insert(key);
            }
        }
        return frame;
    }

    // Over the unit sideways only, once the magnet is on: the pull brings him
    // up, and a player who chased him up would press the airship against the
    // ceiling with no room left to carry him.
    ScriptedFrame KeepOver(const orvel::Body& unit, float gap, float& along, float& down) const {
        ScriptedFrame frame = FlyOver(unit, gap, along, down);
        frame.keys.erase(orvel::KEY_SLOT_UP);
        frame.keys.erase(orvel::KEY_SLOT_DOWN);
        return frame;
    }
};

}  // namespace

// From where each new level starts the airship, down to gaps up to the lesson's
// limit: Ctrl once, and within two seconds the soldier is held; up with him,
// and Ctrl again lets him go.
TEST_F(MagnetLessonTest, ThePlayerLiftsASoldierTheWayTheLessonSays) {
    for (float gap : {LESSON_GAP - 5.0f, 60.0f, 30.0f}) {
        SCOPED_TRACE(gap);
        Restart();
        const ComponentBodyPtr soldier = Stand("Infantry", FLAT_RIGHT_X);
        float along = 0.0f;
        float down = 0.0f;
        // Over him and down, until the airship hangs still where wanted.
        for (int i = 0; i < 20 * 60 && !game->IsMagnetOn(); ++i) {
            Run(1, [&](int) {
                ScriptedFrame frame = FlyOver(*soldier, gap, along, down);
                // Moving with him, as he walks on.
                const orvel::Vector4 ship = VelocityOf(Airship());
                const orvel::Vector4 him = VelocityOf(*soldier);
                if (std::fabs(along) < 10.0f && std::fabs(down) < 6.0f &&
                    std::hypot(ship.x - him.x, ship.y - him.y) * WORLD_SCALE < 15.0f) {
                    frame.keys.insert(orvel::KEY_SLOT_LEFT_CTRL);
                }
                return frame;
            });
        }
        ASSERT_EQ(Fired(), "");
        ASSERT_TRUE(game->IsMagnetOn()) << "never over him: " << along << ", " << down;
        // The press is let go; the player keeps over him.
        bool held = false;
        for (int i = 0; i < 2 * 60 && !held; ++i) {
            Run(1, [&](int) { return KeepOver(*soldier, gap, along, down); });
            held = !Magnet().GetHeldBodies().empty();
        }
        ASSERT_TRUE(held) << "nothing taken from " << gap << " pixels";
        EXPECT_EQ(Magnet().GetHeldBodies()[0], soldier.get());
        const float hangs = (PixelsOf(Airship().GetPosition()).y - GONDOLA_BOTTOM) -
                            (PixelsOf(soldier->GetPosition()).y + SOLDIER_HALF_HEIGHT);
        EXPECT_GE(hangs, HELD_GAP_LEAST) << "his top under the gondola";
        EXPECT_LE(hangs, HELD_GAP_MOST) << "his top under the gondola";

        // A picture of him hanging from the magnet, to look at.
        if (gap == LESSON_GAP - 5.0f) {
            Run(30, [&](int) { return KeepOver(*soldier, gap, along, down); });
            SetPixelProjection(-100, 100);
            glLoadIdentity();
            glClear(GL_COLOR_BUFFER_BIT);
            game->Draw();
            EXPECT_TRUE(
                WriteScreenPng(std::string(GEARHAVEN_SCREENSHOT_DIR) + "/magnet_lesson.png"));
        }
        const float before = PixelsOf(soldier->GetPosition()).y;
        Run(60, [](int) {
            ScriptedFrame frame;
            frame.keys.insert(orvel::KEY_SLOT_UP);
            return frame;
        });
        EXPECT_GT(PixelsOf(soldier->GetPosition()).y, before + 40.0f) << "carried up";
        Run(2, [](int i) {
            ScriptedFrame frame;
            if (i == 0) {
                frame.keys.insert(orvel::KEY_SLOT_LEFT_CTRL);
            }
            return frame;
        });
        EXPECT_FALSE(game->IsMagnetOn());
        EXPECT_TRUE(Magnet().GetHeldBodies().empty());
    }
}
