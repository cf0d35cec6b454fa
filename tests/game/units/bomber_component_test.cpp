/*
 * Tests the Bomber component, which hangs one bomb body from its carrier by a joint and later lets
 * it go. Most tests use a fixture whose UnitTestWorld loads the carrier, glider, shell and walker
 * definitions below, and whose Hover holds a carrier in the air; the level-zero tests use that
 * world's BalloonBomb instead. The tests cover what makes a drop happen: an enemy inside the
 * sensor, or the carrier's death. They also cover what stays tied to the carrier until then
 * (position, team, mass, removal), that each clone owns its own bomb and sensor, and the load
 * errors for missing keys.
 */
#include "game/units/components/bomber_component.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/physics/joint.h"
#include "engine/physics/multi_sensor_body.h"
#include "game/units/component_body.h"
#include "game/units/components/factory_component.h"
#include "game/units/unit_message.h"
#include "level_zero_world.h"
#include "plane_distance.h"
#include "probe_component.h"
#include "unit_test_world.h"
#include "world_measures.h"

namespace {

// A carrier that hangs a Shell 12 pixels to its front and 30 below, with a
// sensor 300 pixels deep under it; a Glider with no sensor; and the Shell,
// which counts its own passes with a probe.
const char* const BOMBER_OBJECTS = R"(
struct Carrier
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
	string teamName: "team_good"
	list struct Components
	{
		{
			string componentName: "Bomber"
			point shotCreationPoint: 12, -30
			string shotObjectName: "Shell"
			struct Geometry
			{
				string type: "BOX"
				point extent: 30, 300
				point position: 0, -170
			}
			string materialGroupName: "mg_unit_sensor"
		}
	}
}
struct Glider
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
	string teamName: "team_good"
	list struct Components
	{
		{
			string componentName: "Bomber"
			point shotCreationPoint: 12, -30
			string shotObjectName: "Shell"
		}
	}
}
struct Shell
{
	float mass: 2
	string materialGroupName: "mg_shot"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 6, 12
		}
	}
	bool appliesGravity: true
	list struct Components
	{
		{
			string componentName: "Probe"
		}
	}
}
struct Walker
{
	float mass: 1
	string materialGroupName: "mg_mobile_unit"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 20, 40
		}
	}
	bool appliesGravity: true
	list struct Components
	{
	}
}
)";

// The cast is unchecked, so every caller passes a unit whose definition lists a Bomber component.
BomberComponent& BomberOf(const ComponentBody& unit) {
    return *static_cast<BomberComponent*>(unit.GetComponent("BomberComponent"));
}

// Holds a unit where it is, as a balloon's lift would: a ball joint to the
// sky at its centre.
std::shared_ptr<orvel::Joint> Tether(orvel::Mechanica& world, ComponentBody& unit) {
    // The second body is null, so the ball joint ties the unit to the world rather than to another
    // body. Callers keep the returned pointer for the whole run; Hover does this by storing it in
    // tethers.
    auto tether = std::make_shared<orvel::Joint>(&world);
    tether->CreateBall(unit.GetPosition(), &unit, nullptr);
    return tether;
}

class BomberComponentTest : public ::testing::Test {
protected:
    // The Shell definition lists a Probe component, so Probe is registered before any test body
    // makes or places a unit.
    void SetUp() override { RegisterProbeComponent(); }

    // A carrier of the team in the air at (x, 300) pixels, held there.
    std::shared_ptr<ComponentBody> Hover(const char* name, int team, float x) {
        std::shared_ptr<ComponentBody> carrier = level.Place(name, team, x, 300.0f);
        // Stored in the fixture so each tether outlives this call and lasts the whole test.
        tethers.push_back(Tether(level.World(), *carrier));
        return carrier;
    }

    void Run(float seconds) { level.RunSeconds(seconds); }

    // Built from BOMBER_OBJECTS when the fixture is constructed, which happens before SetUp runs.
    UnitTestWorld level{BOMBER_OBJECTS};
    std::vector<std::shared_ptr<orvel::Joint>> tethers;
};

}  // namespace

TEST(BomberInLevelZeroTest, ABalloonBombDropsItsBombOnAnEnemyBelowAndNotOnAFriend) {
    struct Case {
        const char* what;
        int team;
        bool drops;
    };
    // A team of 0 stands no tank at all, so the open-field case checks that a sensor finding
    // nothing keeps the bomb hanging. The balloon is always team 1, so -1 is its enemy and 1 its
    // friend.
    for (const Case& c : {Case{"an enemy tank", -1, true}, Case{"a friendly tank", 1, false},
                          Case{"an open field", 0, false}}) {
        SCOPED_TRACE(c.what);
        LevelZeroWorld level;
        const float x = 500.0f;
        std::shared_ptr<ComponentBody> balloon = level.Place("BalloonBomb", 1, x, 330.0f);
        // Tethered where it was placed, so a tank at the same x stays below the bomb for the whole
        // run.
        auto tether = Tether(*level.world, *balloon);
        if (c.team != 0) {
            level.Stand("Tank", c.team, x, 15.0f);
        }
        BomberComponent& bomber = BomberOf(*balloon);
        // Read before running so the same pointer can be compared after the drop; dropping
        // releases this bomb without replacing it.
        ComponentBody* bomb = bomber.GetBomb();
        ASSERT_NE(bomb, nullptr);
        EXPECT_EQ(bomb->GetObjectName(), PropertyKey("Bomb"));
        EXPECT_EQ(bomb->GetTeam(), 1);

        level.RunSeconds(2.0f);
        EXPECT_EQ(bomber.IsDropped(), c.drops);
        ASSERT_EQ(bomber.GetBomb(), bomb);
        const orvel::Vector4 at = Pixels(bomb->GetPosition());
        const orvel::Vector4 carrier = Pixels(balloon->GetPosition());
        if (c.drops) {
            // It fell onto the tank: on its roof, right under the balloon.
            EXPECT_NEAR(at.x, x, 20.0f);
            // Within 60 pixels of the ground at the balloon's x, far below where it hung.
            EXPECT_LT(at.y, level.GroundAt(x) + 60.0f);
            EXPECT_FALSE(bomber.GetBombJoint());
        } else {
            // Still hanging: about 34 pixels from the balloon's centre, below it, and held by a
            // joint that is still attached.
            EXPECT_NEAR(Distance(at, carrier), 34.0f, 3.0f);
            EXPECT_LT(at.y, carrier.y);
            EXPECT_TRUE(bomber.GetBombJoint()->IsAttached());
        }
    }
}

TEST_F(BomberComponentTest, AnEnemyPassingBelowDropsTheBombOnceAndTheCarrierFliesOnWithout) {
    std::shared_ptr<ComponentBody> carrier = Hover("Carrier", 1, 900.0f);
    BomberComponent& bomber = BomberOf(*carrier);
    // The walker stands 220 pixels under the carrier (300 minus 80), inside the sensor that
    // reaches down from it.
    level.Place("Walker", -1, 900.0f, 80.0f);
    Run(0.3f);
    ASSERT_TRUE(bomber.IsDropped());
    EXPECT_EQ(level.World().GetKeptObjectCount(), 0u);
    // A second enemy under the sensor after the drop finds nothing to drop. The bomber stays
    // dropped and its joint stays empty, so no new bomb is hung.
    level.Place("Walker", -1, 905.0f, 120.0f);
    Run(0.5f);
    EXPECT_TRUE(bomber.IsDropped());
    EXPECT_FALSE(bomber.GetBombJoint());
}

TEST_F(BomberComponentTest, ABomberWithoutASensorKeepsItsBombUntilItDies) {
    std::shared_ptr<ComponentBody> glider = Hover("Glider", 1, 900.0f);
    BomberComponent& bomber = BomberOf(*glider);
    // The Glider's Bomber entry has no Geometry, so it gets no sensor, and an enemy below cannot
    // trigger a drop.
    EXPECT_FALSE(bomber.GetSensor());
    level.Place("Walker", -1, 900.0f, 80.0f);
    Run(1.0f);
    EXPECT_FALSE(bomber.IsDropped());
    // Death is the only way left to let go. The message is answered and the drop happens at once,
    // before any step.
    EXPECT_TRUE(glider->SendMessage(MESSAGE_DIE));
    EXPECT_TRUE(bomber.IsDropped());
    Run(1.0f);
    // The bomb started at 270 pixels (300 minus the 30 offset). Once free of the tethered glider,
    // its own gravity takes it below 150 within a second.
    EXPECT_LT(bomber.GetBomb()->GetPosition().y * SCALE, 150.0f);
}

TEST_F(BomberComponentTest, TheBombHangsAtTheOffsetMirroredForAFlippedCarrier) {
    for (int team : {1, -1}) {
        SCOPED_TRACE(team);
        // Placed without a tether and checked before any step, so positions are exactly where
        // placement put them.
        std::shared_ptr<ComponentBody> carrier = level.Place("Glider", team, 600.0f, 300.0f);
        const BomberComponent& bomber = BomberOf(*carrier);
        // Team -1 flips the carrier, so the x offset of 12 becomes -12 while y stays -30. The
        // offset is stored in world units, hence the multiply by SCALE.
        EXPECT_FLOAT_EQ(bomber.GetBombOffset().x * SCALE, 12.0f * team);
        EXPECT_FLOAT_EQ(bomber.GetBombOffset().y * SCALE, -30.0f);
        const orvel::Vector4 bomb = Pixels(bomber.GetBomb()->GetPosition());
        // The bomb sits at x 612 for team 1 and x 588 for team -1; y is 300 - 30 = 270 either way.
        EXPECT_FLOAT_EQ(bomb.x, 600.0f + 12.0f * team);
        EXPECT_FLOAT_EQ(bomb.y, 270.0f);
        EXPECT_EQ(bomber.GetBomb()->GetTeam(), team);
    }
}

TEST_F(BomberComponentTest, ACarrierRemovedBeforeDroppingTakesItsBombAlong) {
    std::shared_ptr<ComponentBody> glider = Hover("Glider", 1, 900.0f);
    ComponentBody* bomb = BomberOf(*glider).GetBomb();
    // Removal is answered and kills the bomb at once, before any world step.
    EXPECT_TRUE(glider->SendMessage(MESSAGE_REMOVE));
    EXPECT_FALSE(bomb->IsAlive());
    // Counted after the message, because the two bodies, carrier and bomb, leave the world's body
    // count only on the next step.
    const size_t before = level.World().GetBodyCount();
    Run(0.1f);
    EXPECT_EQ(level.World().GetBodyCount(), before - 2);
}

TEST_F(BomberComponentTest, ACarrierWeighsItsBombOnlyWhileItCarriesIt) {
    std::shared_ptr<ComponentBody> glider = Hover("Glider", 1, 900.0f);
    float mass = 0.0f;
    // The handlers add to the float whose address rides in the data, so it starts at 0. The
    // glider's 1 plus the Shell's 2 gives 3 while the bomb hangs.
    glider->SendMessage(MESSAGE_ADD_MASS, reinterpret_cast<intptr_t>(&mass));
    EXPECT_FLOAT_EQ(mass, 3.0f);
    glider->SendMessage(MESSAGE_DIE);
    // Reset because the second query adds again; after the drop only the glider's own 1 is
    // counted.
    mass = 0.0f;
    glider->SendMessage(MESSAGE_ADD_MASS, reinterpret_cast<intptr_t>(&mass));
    EXPECT_FLOAT_EQ(mass, 1.0f);
}

TEST_F(BomberComponentTest, MovingTheCarrierTakesAHangingBombAlongButNotADroppedOne) {
    std::shared_ptr<ComponentBody> glider = level.Place("Glider", 1, 600.0f, 300.0f);
    ComponentBody* bomb = BomberOf(*glider).GetBomb();
    // SetPosition takes world units, so pixels are divided by SCALE. The hanging bomb follows at
    // the same offset: 700 + 12 = 712 and 320 - 30 = 290.
    glider->SetPosition(orvel::Vector4(700.0f / SCALE, 320.0f / SCALE, 0.0f));
    EXPECT_FLOAT_EQ(Pixels(bomb->GetPosition()).x, 712.0f);
    EXPECT_FLOAT_EQ(Pixels(bomb->GetPosition()).y, 290.0f);
    glider->SendMessage(MESSAGE_DIE);
    // After the drop the bomb no longer moves with the carrier and stays at x 712.
    glider->SetPosition(orvel::Vector4(1000.0f / SCALE, 320.0f / SCALE, 0.0f));
    EXPECT_FLOAT_EQ(Pixels(bomb->GetPosition()).x, 712.0f);
}

TEST_F(BomberComponentTest, AHangingBombIsSteppedOnceAFrameLikeAnyUnit) {
    std::shared_ptr<ComponentBody> carrier = Hover("Carrier", 1, 900.0f);
    // The Shell's only component is its Probe, so index 0 is the probe.
    const auto& probe =
        static_cast<const ProbeComponent&>(*BomberOf(*carrier).GetBomb()->GetComponents()[0]);
    Run(0.5f);
    // Half a second gives 30 steps in this world. Thirty pre-steps and thirty updates show the
    // bomb is stepped once per frame, and not a second time through its carrier.
    EXPECT_EQ(probe.preSteps, 30);
    EXPECT_EQ(probe.updates, 30);
}

TEST_F(BomberComponentTest, ATeamChangeReachesTheBombAndADestroyedBombIsForgotten) {
    std::shared_ptr<ComponentBody> glider = Hover("Glider", 1, 900.0f);
    BomberComponent& bomber = BomberOf(*glider);
    // The new team rides in the message data, and the carrier passes it on to the hanging bomb.
    glider->SendMessage(MESSAGE_SET_TEAM, -1);
    EXPECT_EQ(bomber.GetBomb()->GetTeam(), -1);
    bomber.GetBomb()->SetAlive(false);
    // One step lets the bomber notice the dead bomb and drop its pointer, so it no longer counts
    // as carrying.
    Run(0.1f);
    EXPECT_EQ(bomber.GetBomb(), nullptr);
    EXPECT_FALSE(bomber.IsCarrying());
}

TEST_F(BomberComponentTest, ACloneCarriesABombOfItsOwnAndDropsItAlone) {
    // CopyFrom has to give the clone its own bomb and sensor while copying the settings: sensor
    // group, bomb name, offset, and the Shell's mass of 2.
    std::shared_ptr<ComponentBody> prototype = level.Make("Carrier", 1);
    auto clone = std::make_shared<ComponentBody>();
    clone->CopyFrom(*prototype);
    const BomberComponent& original = BomberOf(*prototype);
    BomberComponent& copy = BomberOf(*clone);
    ASSERT_NE(copy.GetBomb(), nullptr);
    EXPECT_NE(copy.GetBomb(), original.GetBomb());
    EXPECT_NE(copy.GetSensor(), original.GetSensor());
    EXPECT_EQ(copy.GetSensor()->GetMaterialGroup(), PropertyKey("mg_unit_sensor"));
    EXPECT_EQ(copy.GetBombObjectName(), PropertyKey("Shell"));
    EXPECT_FLOAT_EQ(copy.GetBombOffset().x, original.GetBombOffset().x);
    EXPECT_FLOAT_EQ(copy.GetBombMass(), 2.0f);
    EXPECT_TRUE(copy.GetBombJoint()->IsAttached());

    // Killing the clone drops only its own bomb; the prototype's joint is still attached.
    clone->SendMessage(MESSAGE_DIE);
    EXPECT_TRUE(copy.IsDropped());
    EXPECT_FALSE(original.IsDropped());
    EXPECT_TRUE(original.GetBombJoint()->IsAttached());
}

TEST(BomberInLevelZeroTest, ABalloonBombWithoutABombThatDriftsOffCountsNoLoss) {
    LevelZeroWorld game;
    std::shared_ptr<ComponentBody> balloon = game.Place("BalloonBomb", 1, 500.0f, 420.0f);
    BomberComponent& bomber = BomberOf(*balloon);
    // Killing the bomb and stepping once leaves the balloon with no bomb, the state in which
    // leaving the world counts no loss.
    bomber.GetBomb()->SetAlive(false);
    game.RunSeconds(0.1f);
    ASSERT_EQ(bomber.GetBomb(), nullptr);
    balloon->OnLeaveWorld();
    EXPECT_EQ(game.stats->Get(UnitStats::KIND_LOST, "BalloonBomb", 1), 0);
    EXPECT_FALSE(balloon->IsAlive());

    std::shared_ptr<ComponentBody> armed = game.Place("BalloonBomb", 1, 700.0f, 420.0f);
    ComponentBody* bomb = BomberOf(*armed).GetBomb();
    // An armed balloon leaving the world counts one loss for team 1, kills its bomb and forgets
    // it. The count is cumulative, so a total of 1 also confirms the first balloon added nothing.
    armed->OnLeaveWorld();
    EXPECT_EQ(game.stats->Get(UnitStats::KIND_LOST, "BalloonBomb", 1), 1);
    EXPECT_FALSE(bomb->IsAlive());
    EXPECT_EQ(BomberOf(*armed).GetBomb(), nullptr);
}

TEST_F(BomberComponentTest, ADefinitionMissingARequiredKeyFailsNamingIt) {
    struct Case {
        const char* key;
        const char* entry;
    };
    // Each entry leaves out exactly the key it names. The third gives a sensor Geometry without
    // its materialGroupName, so a sensor needs a group as well.
    const Case cases[] = {
        {"shotCreationPoint", "string shotObjectName: \"Shell\""},
        {"shotObjectName", "point shotCreationPoint: 0, -30"},
        {"materialGroupName",
         "point shotCreationPoint: 0, -30\n string shotObjectName: \"Shell\"\n"
         "struct Geometry\n{\nstring type: \"BOX\"\npoint extent: 10, 10\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Broken is appended to the shared objects, so the Shell it names exists and only the
        // missing key can make the load fail.
        UnitTestWorld broken(std::string(BOMBER_OBJECTS) +
                             "struct Broken\n{\nlist struct Geometry\n{\n{\nstring type: \"BOX\"\n"
                             "point extent: 10, 10\n}\n}\nlist struct Components\n{\n{\n"
                             "string componentName: \"Bomber\"\n" +
                             c.entry + "\n}\n}\n}\n");
        // Only ExceptionStringNotFound is caught: a load that succeeds is reported by ADD_FAILURE,
        // and any other exception fails the test. The message has to name the key and carry the
        // objectFile? hint.
        try {
            broken.Make("Broken", 0);
            ADD_FAILURE() << "loaded";
        } catch (const orvel::ExceptionStringNotFound& e) {
            EXPECT_NE(e.What().find(c.key), std::string::npos);
            EXPECT_NE(e.What().find("objectFile?"), std::string::npos);
        }
    }
}

TEST(BomberInLevelZeroTest, EveryBalloonBombBoughtFromTheFactoryCarriesABombOfItsOwn) {
    LevelZeroWorld level;
    std::shared_ptr<ComponentBody> depot = level.Stand("Static_Factory", 1, 512.0f, 60.0f);
    auto* factory = static_cast<FactoryComponent*>(depot->GetComponent("FactoryComponent"));
    factory->SetHoldPosition(orvel::Vector4(-25.0f, 5.0f, 0.0f));
    std::shared_ptr<ComponentBody> prototype = level.Make("BalloonBomb", 0);
    // The team-0 prototype is held under index 4, the same index both Buy calls use; 4.5 seconds
    // of steps lets both purchases come out.
    factory->HoldBody(4, prototype, true);
    // Maximum dollars so that both purchases go through.
    factory->SetDollars(factory->GetMaxDollars());
    factory->Buy(4);
    factory->Buy(4);
    level.RunSeconds(4.5f);
    const auto balloons = level.UnitsOf("BalloonBomb");
    ASSERT_EQ(balloons.size(), 2u);
    for (const auto& balloon : balloons) {
        const BomberComponent& bomber = BomberOf(*balloon);
        ASSERT_NE(bomber.GetBomb(), nullptr);
        EXPECT_NE(bomber.GetBomb(), BomberOf(*prototype).GetBomb());
        EXPECT_TRUE(bomber.GetBombJoint()->IsAttached());
        // The balloon lets the factory out high enough for its bomb to
        // clear the ground (a bomb that touches it goes off), and rises
        // with the bomb hanging under it.
        EXPECT_LT(Distance(bomber.GetBomb()->GetPosition(), balloon->GetPosition()) * SCALE, 36.0f);
    }
    // The two bought balloons also differ from each other, so every copy made by the factory hangs
    // a bomb of its own.
    EXPECT_NE(BomberOf(*balloons[0]).GetBomb(), BomberOf(*balloons[1]).GetBomb());
}
