/*
 * Drives units made from the definitions below through messages, events and world frames. It then
 * reads back whether they are dead, their hit points, material group, links, mass, position and
 * the counts in the level's statistics. Each Tank, Buster and Crate carries a probe component that
 * records, in order, the message ids it is offered. The tables can therefore check both the final
 * state and the order in which the unit told its parts. Every test works in the fixture's one
 * world, and only the last builds a fresh world per case.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/watcher.h"
#include "game/units/component_body.h"
#include "game/units/unit_event.h"
#include "game/units/unit_message.h"
#include "probe_component.h"
#include "unit_test_world.h"

namespace {

// Tanks take hits times their damageMultiplier of 2 against 10 hit points. The Buster sets
// fallToDeath. The Crate has no hit points and sets keepInWorld. Infantry has no components, so
// Probe must not be called on it.
const char* const LIFECYCLE_OBJECTS = R"(
struct Tank
{
	float mass: 2
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 30, 60
		}
	}
	int hitPoints: 10
	int damageMultiplier: 2
	bool appliesGravity: true
	string teamName: "team_good"
	list struct Components
	{
		{
			string componentName: "Probe"
		}
	}
}
struct Buster
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 30, 30
		}
	}
	int hitPoints: 5
	bool fallToDeath: true
	bool keepInWorld: false
	string teamName: "team_good"
	list struct Components
	{
		{
			string componentName: "Probe"
		}
	}
}
struct Infantry
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 12, 30
		}
	}
	int hitPoints: 3
	list struct Components
	{
	}
}
struct Crate
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	bool keepInWorld: true
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 30, 30
		}
	}
	list struct Components
	{
		{
			string componentName: "Probe"
		}
	}
}
)";

// One step of a sequence: a message (id, data) or, when `event` is set, an
// event (id, value) raised on the unit.
struct Step {
    bool event;
    int id;
    int value;
};

Step Message(int id, int data = 0) { return {false, id, data}; }
Step Event(int id, int value = 0) { return {true, id, value}; }

// Counts every notification from the body it watches; the corpse test expects exactly one for a
// single death.
struct EventCounter : orvel::Watcher {
    int events = 0;
    void OnWatchedEvent(orvel::Watched*) override { ++events; }
};

class UnitLifecycleTest : public ::testing::Test {
protected:
    // The fixture's world is built before SetUp runs, which is enough here: the probe only has to
    // be registered by the time Place spawns a unit's components.
    void SetUp() override { RegisterProbeComponent(); }

    // Takes the first component as the probe, which holds only for types whose first listed
    // component is Probe.
    static ProbeComponent& Probe(const ComponentBody& unit) {
        return static_cast<ProbeComponent&>(*unit.GetComponents()[0]);
    }

    // Shared by every case of a table: each case places a new unit, and the earlier ones stay in
    // the world.
    UnitTestWorld level{LIFECYCLE_OBJECTS};
};

}  // namespace

TEST_F(UnitLifecycleTest, MessageSequencesLeadToTheirStates) {
    struct Case {
        const char* what;
        const char* type;
        std::vector<Step> steps;
        bool dead;
        int hitPoints;
        const char* group;
        std::vector<int> offered;  // what the component saw, in order
    };
    // A Tank hit of 4 costs 4 × 2 = 8 of its 10 points, leaving 2, while a hit of 5 costs 10 and
    // kills. Damage of 50 on a Crate leaves it alive at -50. When a unit dies, its probe sees
    // SET_ARMED, STOP and DIE before the HURT or DAMAGE that caused it, and the dead move to
    // mg_no_collide. A reset restores 10 hit points, and the probe then sees MOVE, REBUILD_SPRITE,
    // SET_SPRITE_VALUE and RESET.
    const Case cases[] = {
        {"a hit that leaves hit points",
         "Tank",
         {Event(EVENT_HIT, 4)},
         false,
         2,
         "mg_mobile_unit",
         {MESSAGE_HURT}},
        {"a hit times the multiplier kills",
         "Tank",
         {Event(EVENT_HIT, 5)},
         true,
         0,
         "mg_no_collide",
         {MESSAGE_SET_ARMED, MESSAGE_STOP, MESSAGE_DIE, MESSAGE_HURT}},
        {"damage below one kills",
         "Tank",
         {Message(MESSAGE_DAMAGE, 10)},
         true,
         0,
         "mg_no_collide",
         {MESSAGE_SET_ARMED, MESSAGE_STOP, MESSAGE_DIE, MESSAGE_DAMAGE}},
        {"damage without hit points never kills",
         "Crate",
         {Message(MESSAGE_DAMAGE, 50)},
         false,
         -50,
         "mg_mobile_unit",
         {MESSAGE_DAMAGE}},
        {"a hit without hit points changes nothing",
         "Crate",
         {Event(EVENT_HIT, 50)},
         false,
         0,
         "mg_mobile_unit",
         {MESSAGE_HURT}},
        {"dying twice dies once",
         "Tank",
         {Message(MESSAGE_DIE), Message(MESSAGE_DIE)},
         true,
         10,
         "mg_no_collide",
         {MESSAGE_SET_ARMED, MESSAGE_STOP, MESSAGE_DIE}},
        {"a fall to death without fallToDeath kills at once",
         "Tank",
         {Message(MESSAGE_FALL_TO_DEATH)},
         true,
         10,
         "mg_no_collide",
         {MESSAGE_SET_ARMED, MESSAGE_STOP, MESSAGE_DIE}},
        {"a fall to death with fallToDeath waits for the ground",
         "Buster",
         {Message(MESSAGE_FALL_TO_DEATH)},
         false,
         5,
         "mg_mobile_unit",
         {MESSAGE_FALL_TO_DEATH}},
        {"a magneted unit does not move",
         "Tank",
         {Event(EVENT_PICKED_UP), Message(MESSAGE_MOVE)},
         false,
         10,
         "mg_mobile_unit",
         {MESSAGE_STOP, MESSAGE_MAGNETED}},
        {"a dropped unit falls and moves again",
         "Tank",
         {Event(EVENT_PICKED_UP), Event(EVENT_DROPPED), Message(MESSAGE_MOVE)},
         false,
         10,
         "mg_mobile_unit",
         {MESSAGE_STOP, MESSAGE_MAGNETED, MESSAGE_FALL, MESSAGE_MOVE}},
        {"healing to the full says so",
         "Tank",
         {Event(EVENT_HIT, 3), Event(EVENT_HEAL, 9)},
         false,
         10,
         "mg_mobile_unit",
         {MESSAGE_HURT, MESSAGE_HEALED}},
        {"turning the parts turns the components only",
         "Tank",
         {Message(MESSAGE_TURN_AROUND_PARTS)},
         false,
         10,
         "mg_mobile_unit",
         {MESSAGE_TURN_AROUND}},
        {"events become their messages",
         "Tank",
         {Event(EVENT_SIGNAL, 7), Event(EVENT_STOP), Event(EVENT_FALL),
          Event(EVENT_SET_SPRITE_VALUE, 2), Event(EVENT_REBUILD_SPRITE, 3)},
         false,
         10,
         "mg_mobile_unit",
         {MESSAGE_SIGNAL, MESSAGE_STOP, MESSAGE_FALL, MESSAGE_SET_SPRITE_VALUE,
          MESSAGE_REBUILD_SPRITE}},
        {"a reset brings the dead back",
         "Tank",
         {Event(EVENT_HIT, 5), Message(MESSAGE_RESET)},
         false,
         10,
         "mg_mobile_unit",
         {MESSAGE_SET_ARMED, MESSAGE_STOP, MESSAGE_DIE, MESSAGE_HURT, MESSAGE_MOVE,
          MESSAGE_REBUILD_SPRITE, MESSAGE_SET_SPRITE_VALUE, MESSAGE_RESET}},
    };
    // The level is never stepped in this test, so units from earlier cases, all placed at the same
    // spot, are never simulated against the new one. Each result comes only from the steps sent
    // directly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<ComponentBody> unit = level.Place(c.type, 0, 300.0f, 200.0f);
        for (const Step& step : c.steps) {
            // Events go through HandleEvent with no sender, and messages go through SendMessage
            // with their data.
            if (step.event) {
                unit->HandleEvent(step.id, step.value, nullptr);
            } else {
                unit->SendMessage(step.id, step.value);
            }
        }
        EXPECT_EQ(unit->IsDead(), c.dead);
        EXPECT_EQ(unit->GetHitPoints(), c.hitPoints);
        EXPECT_EQ(unit->GetMaterialGroup(), PropertyKey(c.group));
        // The whole list is compared, so order and repeats both count.
        EXPECT_EQ(Probe(*unit).Ids(), c.offered);
    }
}

// A Tank's SIGNAL goes unanswered until the probe is told to answer it. Once picked up, the unit
// answers MOVE itself. The Tank is placed with team 0, yet the team query answers 1; its
// definition names team_good.
TEST_F(UnitLifecycleTest, AMagnetedUnitAnswersMoveItselfAndTheComponentsAnswerTheRest) {
    std::shared_ptr<ComponentBody> unit = level.Place("Tank", 0, 300.0f, 200.0f);
    EXPECT_FALSE(unit->SendMessage(MESSAGE_SIGNAL, 1));
    Probe(*unit).answers.push_back(MESSAGE_SIGNAL);
    EXPECT_TRUE(unit->SendMessage(MESSAGE_SIGNAL, 1));
    unit->HandleEvent(EVENT_PICKED_UP, 0, nullptr);
    EXPECT_TRUE(unit->IsMagneted());
    EXPECT_TRUE(unit->SendMessage(MESSAGE_MOVE));
    EXPECT_EQ(unit->HandleEvent(EVENT_QUERY_TEAM, 0, nullptr), 1);
}

// Placed at 95 pixels, near the ground at 60, and given half a second to settle before a hit of 50
// kills it. It is still there after 3.9 seconds and gone 0.2 seconds later, so its corpse time
// lies between these. IsAlive is false once it has been removed.
TEST_F(UnitLifecycleTest, TheDeadLieForTheirCorpseTimeAndAreThenRemoved) {
    std::shared_ptr<ComponentBody> unit = level.Place("Tank", 0, 300.0f, 95.0f);
    EventCounter watcher;
    unit->AddWatcher(&watcher);
    level.RunSeconds(0.5f);
    unit->HandleEvent(EVENT_HIT, 50, nullptr);
    EXPECT_EQ(watcher.events, 1);
    EXPECT_TRUE(unit->IsDeathHandled());
    level.RunSeconds(3.9f);
    EXPECT_TRUE(level.World().Contains(unit.get()));
    level.RunSeconds(0.2f);
    EXPECT_FALSE(level.World().Contains(unit.get()));
    EXPECT_FALSE(unit->IsAlive());
}

// Dropped from 600 pixels, 540 above the ground. Falling to death sets link 2 to 1, and landing
// sets link 0 to 1 and link 1 to the ground body. The wreck's mass drops to 0 and it rests at 60 /
// 30 = 2 world units. The death is counted as kind 1, Buster, side 1, though the unit was placed
// with team 0.
TEST_F(UnitLifecycleTest, AFallToDeathEndsOnTheFirstTouchOfGround) {
    std::shared_ptr<ComponentBody> unit = level.Place("Buster", 0, 600.0f, 600.0f);
    unit->SendMessage(MESSAGE_FALL_TO_DEATH);
    EXPECT_TRUE(unit->IsFallingToDeath());
    EXPECT_EQ(unit->GetLink(2), 1);
    level.RunSeconds(0.3f);
    EXPECT_FALSE(unit->IsDead());
    level.RunSeconds(2.0f);
    ASSERT_TRUE(unit->IsDead());
    EXPECT_EQ(unit->GetLink(0), 1);
    EXPECT_EQ(unit->GetLink(1), reinterpret_cast<intptr_t>(level.Ground().get()));
    // The wreck lies still on the ground: static, at the ground's height.
    EXPECT_FLOAT_EQ(unit->GetMass(), 0.0f);
    EXPECT_NEAR(unit->GetPosition().y, UnitTestWorld::GROUND_HEIGHT / UnitTestWorld::SCALE, 1e-4);
    EXPECT_EQ(level.stats->Get(1, "Buster", 1), 1);
}

// Four losses happen in one 5-second run. A team 1 Tank is hit twice, a team -1 Tank is sent DIE,
// and a team -1 Tank takes 20 damage against 10 hit points. A Buster is moved to (100, 80) world
// units, above the world box's top of 60. Each loss counts once as kind 1 and none as kind 0, and
// all four units are removed by the end.
TEST_F(UnitLifecycleTest, LossesAreCountedOncePerUnitWhateverEndsIt) {
    std::shared_ptr<ComponentBody> shot = level.Place("Tank", 1, 300.0f, 95.0f);
    shot->HandleEvent(EVENT_HIT, 50, nullptr);
    shot->HandleEvent(EVENT_HIT, 50, nullptr);
    std::shared_ptr<ComponentBody> steamed = level.Place("Tank", -1, 900.0f, 95.0f);
    steamed->SendMessage(MESSAGE_DIE);
    std::shared_ptr<ComponentBody> damaged = level.Place("Tank", -1, 1500.0f, 95.0f);
    damaged->SendMessage(MESSAGE_DAMAGE, 20);
    std::shared_ptr<ComponentBody> lost = level.Place("Buster", 1, 2100.0f, 200.0f);
    lost->SetPosition(orvel::Vector4(100.0f, 80.0f, 0.0f));
    level.RunSeconds(5.0f);

    EXPECT_EQ(level.stats->Get(1, "Tank", 1), 1);
    EXPECT_EQ(level.stats->Get(1, "Tank", -1), 2);
    EXPECT_EQ(level.stats->Get(1, "Buster", 1), 1);
    EXPECT_EQ(level.stats->GetSideTotal(0, 1), 0);
    for (const auto& unit : {shot, steamed, damaged, lost}) {
        EXPECT_FALSE(level.World().Contains(unit.get()));
    }
}

// The Crate is set 20 units past the world box's x limit of 210. A tenth of a second later it is
// still in the world, at or inside that edge and on the z = 0 plane.
TEST_F(UnitLifecycleTest, AUnitKeptInTheWorldIsPutBackOnTheEdge) {
    std::shared_ptr<ComponentBody> crate = level.Place("Crate", 0, 600.0f, 200.0f);
    crate->SetPosition(orvel::Vector4(230.0f, 30.0f, 0.0f));
    level.RunSeconds(0.1f);
    EXPECT_TRUE(level.World().Contains(crate.get()));
    EXPECT_LE(crate->GetPosition().x, 210.0f + 1e-3f);
    EXPECT_NEAR(crate->GetPosition().z, 0.0f, 1e-4);
}

// The reset comes 2 seconds after death, and the unit still stands 3 seconds later. That is 5
// seconds after death, longer than the under-4.1 seconds the corpse test measured. Dying again is
// counted a second time.
TEST_F(UnitLifecycleTest, AResetUnitCanDieAgainAndIsNotRemovedByItsOldCorpseTimer) {
    std::shared_ptr<ComponentBody> unit = level.Place("Tank", 0, 300.0f, 95.0f);
    unit->SendMessage(MESSAGE_DIE);
    level.RunSeconds(2.0f);
    unit->SendMessage(MESSAGE_RESET);
    level.RunSeconds(3.0f);
    EXPECT_TRUE(level.World().Contains(unit.get()));
    EXPECT_FALSE(unit->IsDead());
    unit->SendMessage(MESSAGE_DIE);
    EXPECT_TRUE(unit->IsDead());
    EXPECT_EQ(level.stats->Get(1, "Tank", 1), 2);
}

TEST_F(UnitLifecycleTest, ACorpseOnWhatItLandedOnBecomesStaticUnlessItIsSlainInfantry) {
    struct Case {
        const char* what;
        const char* type;
        bool landedOnGround;
        bool groundStillInWorld;
        bool becomesStatic;
    };
    const Case cases[] = {
        {"a tank on the ground", "Tank", true, true, true},
        {"slain infantry on the ground", "Infantry", true, true, false},
        {"a tank that never landed", "Tank", false, true, false},
        {"a tank whose ground has left the world", "Tank", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world per case, since one case takes the ground out of its world.
        UnitTestWorld world(LIFECYCLE_OBJECTS);
        std::shared_ptr<ComponentBody> unit = world.Place(c.type, 0, 300.0f, 200.0f);
        const std::shared_ptr<orvel::TerrainBody> ground = world.Ground();
        if (c.landedOnGround) {
            // Link 1 is set by hand, as if the unit had landed on the ground.
            unit->SetLink(1, reinterpret_cast<intptr_t>(ground.get()));
        }
        if (!c.groundStillInWorld) {
            ground->SetAlive(false);
            // A short run lets the world act on the ground no longer being alive.
            world.RunSeconds(0.02f);
        }
        // Mass before death, to check that it is kept when the corpse does not become static.
        const float mass = unit->GetMass();
        unit->HandleEvent(EVENT_HIT, 50, nullptr);
        ASSERT_TRUE(unit->IsDead());
        EXPECT_FLOAT_EQ(unit->GetMass(), c.becomesStatic ? 0.0f : mass);
        if (c.becomesStatic) {
            EXPECT_NEAR(unit->GetPosition().y, UnitTestWorld::GROUND_HEIGHT / UnitTestWorld::SCALE,
                        1e-4);
        }
    }
}
