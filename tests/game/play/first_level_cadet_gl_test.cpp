// The first battle at Cadet as a newcomer meets it: the hints come up one
// after another and are closed with Enter. A player who does nothing else
// still holds the level after five minutes; a player with the simplest plan
// (buy infantry and engineers, carry an engineer into the enemy's factory)
// wins it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/key_codes.h"
#include "game/play/tutorial_dialog.h"
#include "game/units/components/magnet_component.h"
#include "physics_sdk/phys.h"
#include "tests/game/play/play_fixture.h"

namespace {

const int CADET = 0;
const int FRAMES_PER_MINUTE = 60 * 60;
const int HELD_MINUTES = 5;
const int PLAN_LIMIT_MINUTES = 7;
const PropertyKey ENGINEER("Engineer");

orvel::Vector4 PixelsOf(const orvel::Body& body) {
    const orvel::Vector4 p = body.GetPosition();
    return orvel::Vector4(p.x * WORLD_SCALE, p.y * WORLD_SCALE, 0.0f);
}

// One axis of the arrow-key pilot: thrust toward the speed that brings the
// airship to its target and slows it down on the way in.
int ThrustToward(float offset, float speed) {
    const float wanted = std::max(-150.0f, std::min(150.0f, offset * 1.5f));
    if (speed < wanted - 10.0f) {
        return 1;
    }
    return speed > wanted + 10.0f ? -1 : 0;
}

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

    // Plays frames with input from `plan` for the frames in which no hint
    // stands shown; a shown hint gets Enter on every other frame. Returns the
    // frames run until the level ended or `frames` passed.
    int Play(int frames, const std::function<ScriptedFrame(int)>& plan) {
        int frame = 0;
        while (frame < frames && !next) {
            ScriptedFrame input;
            if (game->GetTutorialDialog().GetPhase() == TutorialDialog::SHOWN) {
                if (frame % 2 == 0) {
                    input.keys.insert(orvel::KEY_SLOT_ENTER);
                }
            } else if (plan) {
                input = plan(frame);
            }
            frame += Run(1, [&](int) { return input; });
        }
        return frame;
    }

    // Side 1's engineer closest to the airship that stands on the ground
    // (not held), or null.
    ComponentBody* NearestFreeEngineer(const orvel::Vector4& from) const {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        World().CopyBodyList(bodies);
        ComponentBody* nearest = nullptr;
        float best = 1e9f;
        for (const auto& body : bodies) {
            auto* unit = dynamic_cast<ComponentBody*>(body.get());
            if (unit == nullptr || !unit->IsAlive() || unit->GetTeam() != TEAM_GOOD ||
                unit->GetObjectName() != ENGINEER || Held(unit)) {
                continue;
            }
            const float distance = std::fabs(PixelsOf(*unit).x - from.x);
            if (distance < best) {
                best = distance;
                nearest = unit;
            }
        }
        return nearest;
    }

    MagnetComponent& Magnet() const {
        return *static_cast<MagnetComponent*>(
            game->GetGoodAirship()->GetComponent(PropertyKey("MagnetComponent")));
    }

    bool Held(const ComponentBody* unit) const {
        const std::vector<ComponentBody*>& held = Magnet().GetHeldBodies();
        return std::find(held.begin(), held.end(), unit) != held.end();
    }

    bool HoldsEngineer() const {
        for (const ComponentBody* held : Magnet().GetHeldBodies()) {
            if (held->GetObjectName() == ENGINEER) {
                return true;
            }
        }
        return false;
    }

    // Arrow keys that steer the airship toward the play-field point.
    ScriptedFrame SteerTo(float x, float y) const {
        ComponentBody& airship = *game->GetGoodAirship();
        const orvel::Vector4 at = PixelsOf(airship);
        float velocity[3] = {};
        PhysBodyGetVelocity(airship.GetPhysBody(), velocity);
        ScriptedFrame input;
        const int across = ThrustToward(x - at.x, velocity[0] * WORLD_SCALE);
        const int up = ThrustToward(y - at.y, velocity[1] * WORLD_SCALE);
        if (across != 0) {
            input.keys.insert(across > 0 ? orvel::KEY_SLOT_RIGHT : orvel::KEY_SLOT_LEFT);
        }
        if (up != 0) {
            input.keys.insert(up > 0 ? orvel::KEY_SLOT_UP : orvel::KEY_SLOT_DOWN);
        }
        return input;
    }

    // The plan: a tap on 2 (engineer) and on 1 (infantry) every three
    // seconds; the airship fetches the nearest engineer of its own with the
    // magnet (Ctrl switches it) and carries it over the enemy's factory,
    // where it lets go.
    ScriptedFrame PlanFrame(int frame) {
        ScriptedFrame input;
        // A fallen factory leaves the play to the end-of-level countdown.
        const ComponentBodyPtr& airship = game->GetGoodAirship();
        if (airship && airship->IsAlive() && game->GetGoodFactoryBody() &&
            game->GetBadFactoryBody()) {
            input = HoldsEngineer() ? Carry() : Fetch();
        }
        if (frame % 180 == 0) {
            input.keys.insert(orvel::KEY_SLOT_NUMBER_ROW_1 + 1);
        } else if (frame % 180 == 90) {
            input.keys.insert(orvel::KEY_SLOT_NUMBER_ROW_1);
        }
        return input;
    }

    ScriptedFrame Fetch() {
        const orvel::Vector4 at = PixelsOf(*game->GetGoodAirship());
        if (game->IsMagnetOn()) {
            // Caught no engineer within a second: switch it off and try again.
            return ++magnetOnFrames > 60 ? MagnetTap() : ScriptedFrame();
        }
        magnetOnFrames = 0;
        const ComponentBody* engineer = NearestFreeEngineer(at);
        if (engineer == nullptr) {
            const orvel::Vector4 home = PixelsOf(*game->GetGoodFactoryBody());
            return SteerTo(home.x + 150.0f, home.y + 120.0f);
        }
        const orvel::Vector4 target = PixelsOf(*engineer);
        ScriptedFrame input = SteerTo(target.x, target.y + 50.0f);
        if (std::fabs(target.x - at.x) < 10.0f && std::fabs(target.y + 50.0f - at.y) < 15.0f) {
            return MagnetTap();
        }
        return input;
    }

    ScriptedFrame Carry() {
        const orvel::Vector4 at = PixelsOf(*game->GetGoodAirship());
        const orvel::Vector4 factory = PixelsOf(*game->GetBadFactoryBody());
        if (std::fabs(factory.x - at.x) < 15.0f && at.y > factory.y) {
            return MagnetTap();
        }
        return SteerTo(factory.x, factory.y + 160.0f);
    }

    // Ctrl down this frame after a frame without it, so that each tap is one
    // press.
    ScriptedFrame MagnetTap() {
        ScriptedFrame input;
        if (!ctrlDown) {
            input.keys.insert(orvel::KEY_SLOT_LEFT_CTRL);
        }
        ctrlDown = !ctrlDown;
        return input;
    }

    bool ctrlDown = false;
    int magnetOnFrames = 0;
};

TEST_F(FirstLevelCadetTest, APlayerWhoOnlyClosesHintsStillHoldsAfterFiveMinutes) {
    const int frames = Play(HELD_MINUTES * FRAMES_PER_MINUTE, nullptr);
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "") << "the level ended after " << frames / 60 << " s";
    EXPECT_TRUE(game->GetGoodFactoryBody()) << "side 1's factory still stands";
}

TEST_F(FirstLevelCadetTest, BuyingAndCarryingAnEngineerInWins) {
    const int frames = Play(PLAN_LIMIT_MINUTES * FRAMES_PER_MINUTE,
                            [this](int frame) { return PlanFrame(frame); });
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "Win") << "after " << frames / 60 << " s";
}

}  // namespace
