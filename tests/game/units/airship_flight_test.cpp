// Airships of the game's own definitions flying over the first level: by
// thrust, by the goto steering, and with their magnet.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "game/units/component_body.h"
#include "game/units/components/goto_component.h"
#include "game/units/components/magnet_component.h"
#include "game/units/components/thruster_component.h"
#include "game/units/components/unit_physics.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"
#include "level_test_world.h"
#include "level_zero_world.h"
#include "world_measures.h"

namespace {

// The height the airships start at, in pixels.
const float START_Y = 300.0f;

class AirshipFlightTest : public ::testing::Test {
protected:
    std::shared_ptr<ComponentBody> Ship(const char* name, int team, float x, float y) {
        auto ship = level.Place(name, team, x, y);
        thruster = static_cast<ThrusterComponent*>(ship->GetComponent("ThrusterComponent"));
        gotoComponent = static_cast<GotoComponent*>(ship->GetComponent("GotoComponent"));
        magnet = static_cast<MagnetComponent*>(ship->GetComponent("MagnetComponent"));
        return ship;
    }

    // Frames with the throttles a controller sets every frame.
    void Thrust(float seconds, bool up, bool down, bool left, bool right) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (up) {
                thruster->FullUpThrottle();
            }
            if (down) {
                thruster->FullDownThrottle();
            }
            if (left) {
                thruster->FullLeftThrottle();
            }
            if (right) {
                thruster->FullRightThrottle();
            }
            level.Step();
        }
    }

    // A ground unit standing on the flat stretch at x pixels.
    std::shared_ptr<ComponentBody> Stand(const char* name, float x) {
        auto unit = level.Place(name, 1, x, FLAT_Y + 16.0f);
        level.RunSeconds(0.5f);
        return unit;
    }

    LevelTestWorld level;
    ThrusterComponent* thruster = nullptr;
    GotoComponent* gotoComponent = nullptr;
    MagnetComponent* magnet = nullptr;
};

float Speed(const orvel::Body& body) {
    const orvel::Vector4 v = VelocityOf(body);
    return std::hypot(v.x, v.y);
}

}  // namespace

// The bare airship climbs at its vertical thrust, 5 units a second per
// second, and the linear damping (0.1) takes a little off.
TEST_F(AirshipFlightTest, ThrustLiftsAndDrivesBothWaysAndBurnsFuel) {
    auto ship = Ship("GoodAirShip", 1, 1200.0f, 200.0f);
    const orvel::Vector4 start = ship->GetPosition();
    Thrust(1.0f, true, false, false, false);
    const float climb = ship->GetPosition().y - start.y;
    EXPECT_NEAR(climb, 0.5f * 5.0f * 1.0f, 0.15f);
    EXPECT_NEAR(VelocityOf(*ship).y, 5.0f, 0.3f);
    Thrust(1.0f, false, true, false, false);
    EXPECT_NEAR(VelocityOf(*ship).y, 0.0f, 0.3f);

    // Two seconds of one throttle at 0.5 litres a second: a litre burnt,
    // charged once the sum passes it.
    EXPECT_EQ(ship->GetHitPoints(), 60);
    EXPECT_NEAR(thruster->GetLitresUsed(), 1.0f, 0.01f);

    float fastest = 0.0f;
    for (int i = 0; i < 4 * 60; ++i) {
        Thrust(1.0f / 60.0f, false, false, false, true);
        fastest = std::max(fastest, VelocityOf(*ship).x);
    }
    const float right = ship->GetPosition().x;
    EXPECT_GT(right - start.x, 15.0f);
    EXPECT_NEAR(fastest, 6.0f, 0.05f);
    float slowest = 0.0f;
    for (int i = 0; i < 5 * 60; ++i) {
        Thrust(1.0f / 60.0f, false, false, true, false);
        slowest = std::min(slowest, VelocityOf(*ship).x);
    }
    EXPECT_LT(ship->GetPosition().x, right - 12.0f);
    EXPECT_NEAR(slowest, -6.0f, 0.05f);
    // Eleven seconds of one throttle: 5.5 litres.
    EXPECT_EQ(ship->GetHitPoints(), 55);

    // Without throttles the airship drifts on and burns nothing.
    level.RunSeconds(4.0f);
    EXPECT_LE(Speed(*ship), 6.0f);
    EXPECT_EQ(ship->GetHitPoints(), 55);
}

// The airship's hit points are its fuel: the last litre destroys it, its
// engines stop, and the wreck is cleared away after the corpse time.
TEST_F(AirshipFlightTest, RunningDryDestroysTheAirship) {
    auto ship = Ship("GoodAirShip", 1, 1200.0f, 300.0f);
    ship->SetHitPoints(3);
    // Two throttles burn a litre a second.
    Thrust(2.5f, true, false, false, true);
    EXPECT_EQ(ship->GetHitPoints(), 1);
    EXPECT_FALSE(thruster->IsOutOfFuel());
    Thrust(0.6f, true, false, false, true);
    EXPECT_EQ(ship->GetHitPoints(), 0);
    EXPECT_TRUE(thruster->IsOutOfFuel());
    EXPECT_TRUE(ship->IsDead());
    EXPECT_FALSE(thruster->IsEnabled());
    const orvel::Vector4 wreck = ship->GetPosition();
    Thrust(1.0f, true, false, false, true);
    EXPECT_NEAR(ship->GetPosition().y, wreck.y, 0.01f);
    EXPECT_NEAR(ship->GetPosition().x, wreck.x, 0.01f);
    level.RunSeconds(ComponentBody::kCorpseTime);
    EXPECT_FALSE(ship->IsAlive());
}

// Fuel given back (as a refuelling shot's negative damage does) is burnt
// again from the new level.
TEST_F(AirshipFlightTest, FuelGivenBackIsBurntAgain) {
    auto ship = Ship("GoodAirShip", 1, 1200.0f, 300.0f);
    ship->SetHitPoints(5);
    ship->HandleEvent(EVENT_HIT, -40, nullptr);
    EXPECT_EQ(ship->GetHitPoints(), 45);
    Thrust(2.1f, true, false, false, false);
    EXPECT_EQ(ship->GetHitPoints(), 44);
    EXPECT_GT(ship->GetPosition().y, 300.0f / SCALE + 5.0f);
}

// Loaded, the airship lifts the load's weight as well, half of it carried
// by its up thrust: (m a + c g / 2 - c g) / (m + c) units a second per second.
TEST_F(AirshipFlightTest, TheMagnetLiftsCarriesAndDropsAUnit) {
    struct Case {
        const char* unit;
        float mass;
    };
    for (const Case& c : {Case{"Infantry", 1.0f}, Case{"Tank", 6.0f}}) {
        SCOPED_TRACE(c.unit);
        auto ship = Ship("GoodAirShip", 1, FLAT_X, 185.0f);
        auto unit = Stand(c.unit, FLAT_X);
        magnet->Activate();
        ship->SetPosition(orvel::Vector4(FLAT_X / SCALE, 180.0f / SCALE, 0.0f));
        level.RunSeconds(0.1f);
        ASSERT_EQ(magnet->GetHeldBodies().size(), 1u);
        EXPECT_EQ(magnet->GetHeldBodies()[0], unit.get());
        EXPECT_TRUE(unit->IsMagneted());
        EXPECT_FLOAT_EQ(magnet->GetHeldMass(), c.mass);

        // Off the ground first; then two seconds of climbing, whose mean
        // acceleration the joint's sway leaves near the expected one.
        const float hang = ship->GetPosition().y - unit->GetPosition().y;
        Thrust(0.5f, true, false, false, false);
        const float v0 = VelocityOf(*ship).y;
        Thrust(2.0f, true, false, false, false);
        const float m = 10.0f;
        const float g = 9.8f;
        const float expected = (m * 5.0f + 0.5f * c.mass * g - c.mass * g) / (m + c.mass);
        EXPECT_NEAR((VelocityOf(*ship).y - v0) / 2.0f, expected, 0.35f);
        EXPECT_NEAR(ship->GetPosition().y - unit->GetPosition().y, hang, 0.3f);

        for (int i = 0; i < 5 * 60 && VelocityOf(*ship).y > 0.0f; ++i) {
            Thrust(1.0f / 60.0f, false, true, false, false);
        }
        ship->SendMessage(MESSAGE_STOP);
        EXPECT_TRUE(magnet->GetHeldBodies().empty());
        EXPECT_FALSE(unit->IsMagneted());
        level.RunSeconds(1.0f);
        EXPECT_LT(unit->GetPosition().y, ship->GetPosition().y - hang - 2.0f);
        ship->SendMessage(MESSAGE_REMOVE);
        unit->SendMessage(MESSAGE_REMOVE);
        level.RunSeconds(0.1f);
    }
}

// Airships feel no gravity, so the magnet leaves them where they are.
TEST_F(AirshipFlightTest, TheMagnetLeavesAnotherAirship) {
    auto other = level.Place("BadAirShip", -1, 1200.0f, 200.0f);
    auto ship = Ship("GoodAirShip", 1, 1200.0f, 270.0f);
    magnet->Activate();
    level.RunSeconds(1.0f);
    EXPECT_TRUE(magnet->GetHeldBodies().empty());
    EXPECT_FALSE(other->IsMagneted());
}

// From the good factory to the bad one, as the player's click sends it,
// and as a player on the keys flies it (full ahead, then braking as late as
// the thrust allows, holding its height): the figures of one crossing.
TEST_F(AirshipFlightTest, CrossesFromFactoryToFactory) {
    const float tx = BAD_FACTORY_X / SCALE;
    const float ty = START_Y / SCALE;
    for (bool byGoto : {true, false}) {
        SCOPED_TRACE(byGoto ? "goto" : "keys");
        auto ship = Ship("GoodAirShip", 1, GOOD_FACTORY_X, START_Y);
        if (byGoto) {
            gotoComponent->SetTargetPoint(tx, ty);
        }
        float time = 0.0f;
        float arrived = -1.0f;
        float overshoot = 0.0f;
        while (time < 30.0f) {
            if (!byGoto) {
                // The speed that still stops in time at 80 % of the
                // thrust, and the throttle that holds it.
                const float left = tx - ship->GetPosition().x;
                const float wanted = std::copysign(
                    std::min(6.0f, std::sqrt(2.0f * 0.8f * 6.0f * std::fabs(left))), left);
                const float change = wanted - VelocityOf(*ship).x;
                if (change > 0.0f) {
                    thruster->SetRightThrottle(std::min(1.0f, 2.0f * change));
                } else {
                    thruster->SetLeftThrottle(std::min(1.0f, -2.0f * change));
                }
                // The hanging spar pulls the airship down a little; the
                // player holds the height with a touch of up thrust.
                const float sink = ty - ship->GetPosition().y - 0.5f * VelocityOf(*ship).y;
                if (sink > 0.0f) {
                    thruster->SetUpThrottle(std::min(1.0f, sink));
                }
            }
            level.Step();
            time += level.world->GetFrameTime();
            const orvel::Vector4 p = ship->GetPosition();
            overshoot = std::max(overshoot, p.x - tx);
            if (arrived < 0.0f && std::hypot(p.x - tx, p.y - ty) < 0.5f && Speed(*ship) < 0.3f) {
                arrived = time;
            }
        }
        const float fuel = float(60 - ship->GetHitPoints()) +
                           (byGoto ? gotoComponent->GetDamageFuel() : thruster->GetLitresUsed());
        std::cout << "Crossing " << GOOD_FACTORY_X << " to " << BAD_FACTORY_X << " px by "
                  << (byGoto ? "goto" : "keys") << ": " << arrived << " s, " << fuel
                  << " litres, overshoot " << overshoot * SCALE << " px\n";
        RecordProperty(byGoto ? "gotoSeconds" : "keysSeconds", std::to_string(arrived));
        RecordProperty(byGoto ? "gotoLitres" : "keysLitres", std::to_string(fuel));
        EXPECT_GT(arrived, 0.0f);
        EXPECT_LT(arrived, 15.0f);
        EXPECT_LT(overshoot * SCALE, 15.0f);
        EXPECT_LT(fuel, 10.0f);
        ship->SendMessage(MESSAGE_REMOVE);
        level.RunSeconds(0.1f);
    }
}

// The goto steering flies to points all over the level and settles there
// without overshooting: within half a unit (15 pixels), slower than 0.3
// units a second, in the time each case allows.
TEST_F(AirshipFlightTest, GotoArrivesAtPointsFromATableOfStarts) {
    struct Case {
        const char* what;
        float fromX, fromY, toX, toY;
        float seconds;
    };
    const Case cases[] = {
        {"across the level to the left", 2128.0f, 300.0f, 512.0f, 250.0f, 15.0f},
        {"straight up", 1200.0f, 200.0f, 1200.0f, 420.0f, 8.0f},
        {"down and to the left", 1300.0f, 420.0f, 1000.0f, 250.0f, 8.0f},
        {"a short hop", 800.0f, 250.0f, 860.0f, 260.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ship = Ship("GoodAirShip", 1, c.fromX, c.fromY);
        const float tx = c.toX / SCALE;
        const float ty = c.toY / SCALE;
        const float way = c.toX > c.fromX ? 1.0f : -1.0f;
        gotoComponent->SetTargetPoint(tx, ty);
        float time = 0.0f;
        float arrived = -1.0f;
        float overshoot = 0.0f;
        while (time < c.seconds + 3.0f) {
            level.Step();
            time += level.world->GetFrameTime();
            const orvel::Vector4 p = ship->GetPosition();
            overshoot = std::max(overshoot, (p.x - tx) * way);
            if (arrived < 0.0f && std::hypot(p.x - tx, p.y - ty) < 0.5f && Speed(*ship) < 0.3f) {
                arrived = time;
            }
        }
        EXPECT_GT(arrived, 0.0f);
        EXPECT_LT(arrived, c.seconds);
        EXPECT_LT(overshoot * SCALE, 5.0f);
        EXPECT_LT(std::hypot(ship->GetPosition().x - tx, ship->GetPosition().y - ty), 0.5f);
        ship->SendMessage(MESSAGE_REMOVE);
        level.RunSeconds(0.1f);
    }
}

// Sent after a tank that drives away, the airship catches up, hovers over
// it, switches its magnet on, takes it and lifts it straight up.
TEST_F(AirshipFlightTest, GotoFetchesADrivingTank) {
    auto tank = Stand("Tank", FLAT_X - 60.0f);
    auto ship = Ship("GoodAirShip", 1, 1100.0f, 320.0f);
    gotoComponent->SetTargetBody(tank.get());
    float time = 0.0f;
    float over = -1.0f;
    while (time < 20.0f && magnet->GetHeldBodies().empty()) {
        level.Step();
        time += level.world->GetFrameTime();
        const orvel::Vector4 aim = tank->GetPosition();
        const orvel::Vector4 p = ship->GetPosition();
        if (over < 0.0f && std::hypot(p.x - (aim.x - 0.5f), p.y - (aim.y + 2.2f)) < 0.5f) {
            over = time;
        }
    }
    std::cout << "over the tank after " << over << " s, holding it after " << time << " s\n";
    EXPECT_GT(over, 0.0f);
    EXPECT_LT(over, 12.0f);
    ASSERT_EQ(magnet->GetHeldBodies().size(), 1u);
    EXPECT_EQ(magnet->GetHeldBodies()[0], tank.get());
    level.Step();
    EXPECT_FALSE(gotoComponent->IsTargetBody());
    const float lifted = tank->GetPosition().y;
    level.RunSeconds(3.0f);
    EXPECT_GT(tank->GetPosition().y, lifted + 2.0f);
    EXPECT_TRUE(magnet->IsActive());
}

// A factory refuels an airship of its own side that hovers over its roof,
// and not an enemy's.
TEST(AirshipRefuellingTest, AFactoryRefuelsItsOwnAirshipOverItsRoofAndNoEnemy) {
    LevelZeroWorld level;
    struct Case {
        const char* what;
        int factoryTeam;
        bool refuelled;
    };
    const Case cases[] = {{"own factory", 1, true}, {"enemy factory", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ComponentBody> factory =
            level.Stand("Static_Factory", c.factoryTeam, 512.0f, 60.0f);
        std::shared_ptr<ComponentBody> ship =
            level.Place("GoodAirShip", 1, 512.0f, level.GroundAt(512.0f) + 200.0f);
        ship->SetHitPoints(30);
        level.RunSeconds(3.0f);
        if (c.refuelled) {
            EXPECT_GE(ship->GetHitPoints(), 40);
        } else {
            EXPECT_EQ(ship->GetHitPoints(), 30);
        }
        ship->SendMessage(MESSAGE_REMOVE);
        factory->SendMessage(MESSAGE_REMOVE);
        level.RunSeconds(0.1f);
    }
}

namespace {

// How far a body leans from upright, in degrees: 0 level, 180 upside down,
// whichever way it turned.
float TiltDegrees(const orvel::Body& body) {
    const float up = std::clamp(body.GetMatrix().GetRow(1).y, -1.0f, 1.0f);
    return std::acos(up) * 180.0f / 3.14159265f;
}

}  // namespace

// Two airships ram each other at full speed, level and with one higher or
// lower than the other, so that the hulls meet off their middles: neither
// ever turns over, each is back within 15 degrees of upright two seconds
// after the hit, and the flight towards each other leans them no further.
TEST_F(AirshipFlightTest, AirshipsStayUprightAfterRamming) {
    for (float offset : {0.0f, 20.0f, 40.0f, -30.0f}) {
        SCOPED_TRACE(offset);
        auto ship = Ship("GoodAirShip", 1, 1000.0f, 300.0f);
        ThrusterComponent* ours = thruster;
        auto other = Ship("BadAirShip", -1, 1400.0f, 300.0f + offset);
        ThrusterComponent* theirs = thruster;
        float hit = -1.0f;
        float time = 0.0f;
        float worst = 0.0f;
        float settled = 0.0f;
        while (time < 6.0f) {
            if (hit < 0.0f) {
                ours->FullRightThrottle();
                theirs->FullLeftThrottle();
            }
            level.Step();
            time += level.world->GetFrameTime();
            // The hulls are 150 pixels long: they touch at 5 units apart.
            if (hit < 0.0f && other->GetPosition().x - ship->GetPosition().x < 5.2f) {
                hit = time;
                EXPECT_GT(std::fabs(VelocityOf(*ship).x - VelocityOf(*other).x), 10.0f);
            }
            const float tilt = std::max(TiltDegrees(*ship), TiltDegrees(*other));
            worst = std::max(worst, tilt);
            if (hit < 0.0f) {
                EXPECT_LT(tilt, 15.0f) << "in flight at " << time << " s";
            } else if (time > hit + 2.0f) {
                settled = std::max(settled, tilt);
            }
        }
        RecordProperty("worstTilt" + std::to_string(int(offset)), std::to_string(worst));
        EXPECT_GT(hit, 0.0f);
        EXPECT_LT(worst, 90.0f);
        EXPECT_LT(settled, 15.0f);
        ship->SendMessage(MESSAGE_REMOVE);
        other->SendMessage(MESSAGE_REMOVE);
        level.RunSeconds(0.1f);
    }
}
