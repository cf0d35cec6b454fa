// What the computer's airship chooses to do, from a table of situations on
// the first level: the planner's tasks and votes with the choice rules.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/mechanica.h"
#include "game/units/component_body.h"
#include "game/units/components/ai_component.h"
#include "game/units/components/ai_planner.h"
#include "level_test_world.h"
#include "level_zero_world.h"
#include "world_measures.h"

namespace {

// The good airship hangs here, pixels; its magnet point is 81 pixels lower.
const float SHIP_X = 800.0f;
// Pixels, like SHIP_X; Scene divides by SCALE to get the world units the physics uses, and rows
// that call MoveShip replace this height.
const float SHIP_Y = 300.0f;

// One situation: the good computer's airship over the first level with
// both factories, and whatever a row adds.
struct Scene {
    // Each row builds a fresh Scene, so both factories and the ship are placed anew and nothing
    // from an earlier row reaches the planner.
    Scene() {
        // The factory's centre goes 60 pixels above the ground at its x, so it stands on the
        // ground there.
        goodFactory = PlaceOnGround("Static_Factory", 1, GOOD_FACTORY_X, 60.0f);
        badFactory = PlaceOnGround("Static_Factory", -1, BAD_FACTORY_X, 60.0f);
        ship = level.Place("GoodAirShip_AI", 1, SHIP_X, SHIP_Y);
        // Plan reads the steering contexts through this pointer, so it must be set before Plan
        // runs.
        ai = static_cast<AIComponent*>(ship->GetComponent("AIComponent"));
    }

    std::shared_ptr<ComponentBody> PlaceOnGround(const char* name, int team, float x,
                                                 float halfHeight = 15.0f) {
        // The unit's centre goes halfHeight pixels above the ground at x; the default 15 is used
        // for infantry and engineers, while tanks and flak trucks pass 20.
        return level.Place(name, team, x, level.GroundAt(x) + halfHeight);
    }

    // A unit in the magnet, hanging under the airship.
    std::shared_ptr<ComponentBody> Hold(const char* name, int team) {
        // The ship's position is in world units and is multiplied by SCALE because Place takes
        // pixels; the unit goes 2 units below the ship's centre.
        auto unit = level.Place(name, team, ship->GetPosition().x * SCALE,
                                (ship->GetPosition().y - 2.0f) * SCALE);
        // No magnet call is made here; the load reaches the planner through situation.held.
        situation.held.push_back(unit.get());
        return unit;
    }

    // Only the height changes; x is reset to SHIP_X, and both are converted from pixels to world
    // units.
    void MoveShip(float y) { ship->SetPosition(orvel::Vector4(SHIP_X / SCALE, y / SCALE, 0.0f)); }

    orvel::Vector4 Home() const {
        const orvel::Vector4 factory = goodFactory->GetPosition();
        // 30 pixels short of the good factory's centre and 120 above it, in world units; z is kept
        // from the factory.
        return orvel::Vector4(factory.x - 30.0f / SCALE, factory.y + 120.0f / SCALE, factory.z);
    }

    // Call after the row's setUp: the planner is built here from situation and cooldown, so
    // whatever a row sets in hunting, updateCounter, capabilities or cooldown must already be in
    // place.
    bool Plan() {
        situation.owner = ship.get();
        orvel::Vector4 point = ship->GetPosition();
        // The magnet point sits kMagnetDrop below the ship's centre.
        point.y -= AIComponent::kMagnetDrop;
        situation.magnetPoint = point;
        situation.scale = SCALE;
        // Pointers into the AI component's own steering, so the planner works with the same
        // distance and speed contexts the ship flies by.
        situation.distance = &ai->GetSteering().distanceContext;
        situation.speed = &ai->GetSteering().speedContext;
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        // The world's bodies as they stand now, after setUp, are what Plan receives.
        level.world->CopyBodyList(bodies);
        // A new planner on every call, so tasks and votes from an earlier Plan are not carried
        // over.
        planner.reset(new AIPlanner(situation, cooldown));
        return planner->Plan(bodies);
    }

    LevelTestWorld level;
    std::shared_ptr<ComponentBody> goodFactory, badFactory, ship;
    AIComponent* ai = nullptr;
    AISituation situation;
    // Handed to the planner's constructor; one row sets 1.0 to stand for a drop just made, and
    // expects the waiting engineer to be passed over.
    float cooldown = 0.0f;
    std::unique_ptr<AIPlanner> planner;
};

// The flag names Capabilities writes; AICapabilities::FromProperties reads a set built from them.
const char* const CAPABILITIES[] = {
    "putInfantryInBunker",       "dropInfantryOnArtillery",  "putEngineerInTurret",
    "putEngineerInFactory",      "killEnemyTanks",           "killEnemyInfantry",
    "carryFlakTruckOffensively", "carryFlakTruckDefensively"};

// A capability set with every flag at `value`.
orvel::PropertiesPtr Capabilities(bool value) {
    auto set = std::make_shared<orvel::Properties>();
    for (const char* name : CAPABILITIES) {
        // PropertyKey turns each name into the key the set stores it under.
        set->SetBool(PropertyKey(name), value);
    }
    return set;
}

// Origin means no body at (0, 0), Home means Scene::Home, Unit means the body setUp returned, and
// Point means pointX, pointY.
enum class Goal { Origin, Home, Unit, Point };
// Lies outside 0 and 1, so it can't be mistaken for an off or on vote; it means ChooseVote must
// return null.
const int NO_VOTE = -1;

struct Situation {
    const char* name;
    // Sets the scene up; returns the unit expected as the target, if any.
    std::function<std::shared_ptr<ComponentBody>(Scene&)> setUp;
    Goal goal;
    int magnet;  // 1 on, 0 off, NO_VOTE
    // For Goal::Point: the expected point, world units; unused by the others.
    float pointX = 0.0f;
    float pointY = 0.0f;
};

// Rows run in order, each on its own Scene; a failing ASSERT ends the whole test, not just its
// row.
TEST(AIPlannerTest, PicksTheTaskThatScoresBest) {
    const float shipX = SHIP_X / SCALE;
    const Situation situations[] = {
        {"nothing to do: it steers for the origin", [](Scene&) { return nullptr; }, Goal::Origin,
         NO_VOTE},
        {"damaged, nothing to do: home",
         [](Scene& s) {
             // A tenth of the maximum; hit points serve as the airship's fuel, and this low level
             // is what sends it home.
             s.ship->SetHitPoints(s.ship->GetMaxHitPoints() / 10);
             return nullptr;
         },
         Goal::Home, NO_VOTE},
        {"an own engineer waits by the factory: fetch him",
         [](Scene& s) { return s.PlaceOnGround("Engineer", 1, 650.0f); }, Goal::Unit, 1},
        {"the engineer waits, but a drop was just made",
         [](Scene& s) {
             s.cooldown = 1.0f;
             // The engineer is placed but nullptr is returned, because the origin is the expected
             // target.
             s.PlaceOnGround("Engineer", 1, 650.0f);
             return nullptr;
         },
         Goal::Origin, NO_VOTE},
        {"an enemy tank near outranks the engineer",
         [](Scene& s) {
             s.PlaceOnGround("Engineer", 1, 650.0f);
             // Only the tank is returned: it, and not the engineer at 650, must be chosen.
             return s.PlaceOnGround("Tank", -1, 900.0f, 20.0f);
         },
         Goal::Unit, 1},
        {"an enemy tank guarded by a flak truck is left alone",
         [](Scene& s) {
             s.PlaceOnGround("Tank", -1, 900.0f, 20.0f);
             s.PlaceOnGround("FlakTruck", -1, 1000.0f, 20.0f);
             // The engineer is returned: the tank at 900 has a flak truck 100 pixels off and must
             // lose to him.
             return s.PlaceOnGround("Engineer", 1, 650.0f);
         },
         Goal::Unit, 1},
        {"enemy infantry walking near",
         [](Scene& s) {
             // A few frames, so that the soldier is seen walking.
             auto unit = s.PlaceOnGround("Infantry", -1, 850.0f);
             s.level.RunSeconds(0.1f);
             return unit;
         },
         Goal::Unit, 1},
        {"units left of the field are not seen",
         [](Scene& s) {
             // At -15 pixels the engineer is left of x 0, and must bring no task.
             s.PlaceOnGround("Engineer", 1, -15.0f);
             return nullptr;
         },
         Goal::Origin, NO_VOTE},
        {"carrying an own engineer: to the enemy factory, magnet kept on",
         [](Scene& s) {
             s.Hold("Engineer", 1);
             return s.badFactory;
         },
         Goal::Unit, 1},
        {"carrying an own engineer, fuel low: home first",
         [](Scene& s) {
             s.Hold("Engineer", 1);
             s.ship->SetHitPoints(s.ship->GetMaxHitPoints() / 10);
             return nullptr;
         },
         Goal::Home, 1},
        {"an enemy engineer in the magnet is let go",
         [](Scene& s) {
             s.Hold("Engineer", -1);
             return s.badFactory;
         },
         Goal::Unit, 0},
        {"carrying an enemy tank low: towards the enemy factory first",
         [](Scene& s) {
             // Lowered to 250 pixels, 50 under SHIP_Y, so the load is carried low.
             s.MoveShip(250.0f);
             s.Hold("Tank", -1);
             return s.badFactory;
         },
         Goal::Unit, 1},
        {"carrying an enemy tank, 128 updates on: towards the own factory",
         [](Scene& s) {
             s.MoveShip(250.0f);
             // With the counter at 128, the same low load is expected to aim at the own factory
             // instead of the enemy's.
             s.situation.updateCounter = 128;
             s.Hold("Tank", -1);
             return s.goodFactory;
         },
         Goal::Unit, 1},
        {"carrying an enemy tank at height 7.3: dropped",
         [](Scene& s) {
             // At the default height the target stays the enemy factory, but the vote turns the
             // magnet off.
             s.Hold("Tank", -1);
             return s.badFactory;
         },
         Goal::Unit, 0},
        {"an enemy engineer in the magnet is let go while it gathers infantry and anti-air "
         "guards the enemy factory",
         [](Scene& s) {
             // An enemy anti-air turret at 1900 pixels and two enemy soldiers near the ship; the
             // first soldier, at 850, is the expected target.
             s.PlaceOnGround("Static_AntiAirTurret", -1, 1900.0f, 30.0f);
             auto first = s.PlaceOnGround("Infantry", -1, 850.0f);
             s.PlaceOnGround("Infantry", -1, 880.0f);
             s.level.RunSeconds(0.1f);
             s.Hold("Engineer", -1);
             return first;
         },
         Goal::Unit, 0},
        {"an enemy engineer in the magnet is let go with every capability off",
         [](Scene& s) {
             // Every flag false: the target falls back to the origin, yet the enemy engineer is
             // still voted off.
             s.situation.capabilities = AICapabilities::FromProperties(*Capabilities(false));
             s.Hold("Engineer", -1);
             return nullptr;
         },
         Goal::Origin, 0},
        {"an enemy tank out of reach is left alone",
         [](Scene& s) {
             s.PlaceOnGround("Tank", -1, 1800.0f, 20.0f);
             return nullptr;
         },
         Goal::Origin, NO_VOTE},
        {"idle a long while: it hunts the nearest enemy tank out of reach",
         [](Scene& s) {
             // With hunting set, of the two tanks the one at 1500 pixels, nearer the ship at 800,
             // is expected.
             s.situation.hunting = true;
             s.PlaceOnGround("Tank", -1, 1900.0f, 20.0f);
             return s.PlaceOnGround("Tank", -1, 1500.0f, 20.0f);
         },
         Goal::Unit, 1},
        {"hunting: a tank that a flak truck guards is passed over for an unguarded one",
         [](Scene& s) {
             s.situation.hunting = true;
             // The nearer tank at 1400 has a flak truck 50 pixels off, so the farther one at 1900
             // is expected.
             s.PlaceOnGround("Tank", -1, 1400.0f, 20.0f);
             s.PlaceOnGround("FlakTruck", -1, 1450.0f, 20.0f);
             return s.PlaceOnGround("Tank", -1, 1900.0f, 20.0f);
         },
         Goal::Unit, 1},
        {"hunting, but an own engineer waits near: the engineer comes first",
         [](Scene& s) {
             s.situation.hunting = true;
             s.PlaceOnGround("Tank", -1, 1800.0f, 20.0f);
             return s.PlaceOnGround("Engineer", 1, 650.0f);
         },
         Goal::Unit, 1},
        {"carrying enemy infantry low: straight up",
         [](Scene& s) {
             // The expected point is straight above the ship: x is shipX, y is 12 world units.
             s.MoveShip(250.0f);
             s.Hold("Infantry", -1);
             return nullptr;
         },
         Goal::Point, 1, shipX, 12.0f},
        {"carrying enemy infantry at height 9: dropped",
         [](Scene& s) {
             // Raised to 352 pixels; the same point is expected, but the vote now turns the magnet
             // off.
             s.MoveShip(352.0f);
             s.Hold("Infantry", -1);
             return nullptr;
         },
         Goal::Point, 0, shipX, 12.0f},
        {"more than four held: let go",
         [](Scene& s) {
             // Five own soldiers in situation.held, one more than four.
             for (int i = 0; i < 5; ++i) {
                 s.Hold("Infantry", 1);
             }
             return nullptr;
         },
         Goal::Origin, 0},
        {"every capability off: the enemy tank is left alone",
         [](Scene& s) {
             s.situation.capabilities = AICapabilities::FromProperties(*Capabilities(false));
             s.PlaceOnGround("Tank", -1, 900.0f, 20.0f);
             s.PlaceOnGround("Infantry", -1, 850.0f);
             s.PlaceOnGround("Engineer", 1, 650.0f);
             return nullptr;
         },
         Goal::Origin, NO_VOTE},
    };
    for (const Situation& row : situations) {
        SCOPED_TRACE(row.name);
        Scene scene;
        // setUp changes the scene before planning; what it returns is the body expected for
        // Goal::Unit.
        const std::shared_ptr<ComponentBody> unit = row.setUp(scene);
        ASSERT_TRUE(scene.Plan());
        // ChooseTarget is static and picks from the task list alone.
        const AITarget target = AIPlanner::ChooseTarget(scene.planner->GetTasks());
        switch (row.goal) {
            case Goal::Origin:
                EXPECT_EQ(target.body, nullptr);
                // Compared exactly: the origin target must be zero, not merely near it.
                EXPECT_EQ(target.position.x, 0.0f);
                EXPECT_EQ(target.position.y, 0.0f);
                break;
            case Goal::Home:
                EXPECT_EQ(target.body, nullptr);
                // 1e-4 world units allows for float rounding from the pixel-to-unit divisions.
                EXPECT_NEAR(target.position.x, scene.Home().x, 1e-4f);
                EXPECT_NEAR(target.position.y, scene.Home().y, 1e-4f);
                break;
            case Goal::Unit:
                EXPECT_EQ(target.body, unit);
                break;
            case Goal::Point:
                EXPECT_EQ(target.body, nullptr);
                EXPECT_NEAR(target.position.x, row.pointX, 1e-4f);
                EXPECT_NEAR(target.position.y, row.pointY, 1e-4f);
                break;
        }
        // Null when no task cast a magnet vote.
        const MagnetVote* vote = AIPlanner::ChooseVote(scene.planner->GetVotes());
        if (row.magnet == NO_VOTE) {
            EXPECT_EQ(vote, nullptr);
        } else {
            ASSERT_NE(vote, nullptr);
            // on is compared with the row's 1 or 0.
            EXPECT_EQ(vote->on, row.magnet);
        }
    }
}

}  // namespace
