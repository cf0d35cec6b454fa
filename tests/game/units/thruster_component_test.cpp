/*
 * Exercises the thruster component on boats built from the text definitions below inside a test
 * world. Each test launches one boat, drives its throttles step by step with RunSeconds, and reads
 * back velocity, hit points, litres used or sound state. Hit points double as the fuel tank, so
 * burnt fuel shows up as lost hit points, and the low-fuel hiss depends on the fraction of hit
 * points left. A throttle call must come before each step, because a setting acts on the next step
 * only. The sound tests register a sound manager in the global properties first and erase it when
 * they are done.
 */
#include "game/units/components/thruster_component.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/attributes.h"
#include "engine/sound/fake_voice_backend.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_manager.h"
#include "game/units/component_body.h"
#include "game/units/components/unit_physics.h"
#include "game/units/unit_message.h"
#include "game/units/unit_services.h"
#include "unit_test_world.h"
#include "world_measures.h"

namespace {

// Two flying boats of mass 2 that feel no gravity: a weak one, and one whose
// horizontal thrust only the speed limit holds back.
const char* const THRUSTER_OBJECTS = R"(
struct Skiff
{
	float mass: 2
	string materialGroupName: "mg_magnet"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 60, 20
		}
	}
	int hitPoints: 100
	list struct Components
	{
		{
			string componentName: "Thruster"
			float verticalThrust: 3
			float horizontalThrust: 4
			float maxVerticalVelocity: 2
			float maxHorizontalVelocity: 5
			float litresPerSecond: 10
		}
	}
}
struct Steamer
{
	float mass: 2
	string materialGroupName: "mg_magnet"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 60, 20
		}
	}
	int hitPoints: 100
	list struct Components
	{
		{
			string componentName: "Thruster"
			string lowSteamSound: "lowSteam"
		}
	}
}
struct Racer
{
	float mass: 2
	string materialGroupName: "mg_magnet"
	list struct Geometry
	{
		{
			string type: "BOX"
			point extent: 60, 20
		}
	}
	int hitPoints: 100
	list struct Components
	{
		{
			string componentName: "Thruster"
			float horizontalThrust: 1000
			float maxHorizontalVelocity: 5
		}
	}
}
)";

// Each test gets a fresh world loaded from THRUSTER_OBJECTS; boat keeps the last launched unit
// alive so tests can read its velocity and hit points.
class ThrusterComponentTest : public ::testing::Test {
protected:
    // Places the named definition on side 1 at (600, 600) and returns its thruster. Each call
    // replaces boat, so a test that launches several boats must remove the old one itself. The
    // cast relies on the definition having a Thruster, since GetComponent returns null when the
    // type is absent.
    ThrusterComponent& Launch(const char* name) {
        boat = level.Place(name, 1, 600.0f, 600.0f);
        return *static_cast<ThrusterComponent*>(boat->GetComponent("ThrusterComponent"));
    }

    UnitTestWorld level{THRUSTER_OBJECTS};
    std::shared_ptr<ComponentBody> boat;
};

}  // namespace

// Burnt fuel is charged in whole litres as the sum passes each one.
TEST_F(ThrusterComponentTest, FullUpThrottleForASecondCostsItsLitres) {
    ThrusterComponent& thruster = Launch("Skiff");
    for (int i = 0; i < 60; ++i) {
        thruster.FullUpThrottle();
        level.RunSeconds(STEP);
    }
    // Each whole litre burnt costs one hit point, so the charge is the drop from the Skiff's 100
    // hit points.
    const float charged = float(100 - boat->GetHitPoints());
    EXPECT_GE(charged, 9.0f);
    // With litresPerSecond 10, the 60 steps must burn 10 litres in all: the whole litres charged
    // plus the fraction still carried in GetLitresUsed, which must stay within one litre.
    EXPECT_NEAR(charged + thruster.GetLitresUsed(), 10.0f, 0.01f);
    EXPECT_LE(thruster.GetLitresUsed(), 1.0f + 1e-4f);
    // a = thrust per mass, over one second.
    EXPECT_NEAR(VelocityOf(*boat).y, 3.0f, 0.05f);
}

// From rest, one step of full thrust either way: the weak boat gains its
// thrust's worth, the strong one stops at the speed limit.
TEST_F(ThrusterComponentTest, OneStepNeverPassesTheSpeedLimit) {
    // Each case names a boat, a direction and the x velocity expected after the first step.
    struct Case {
        const char* boat;
        bool left;
        float speed;
    };
    // Skiff: horizontalThrust 4 adds 4 * STEP in one step, well under its limit of 5. Racer:
    // thrust 1000 would add 1000 * STEP, so the step is clamped to exactly 5, negative to the
    // left.
    const Case cases[] = {
        {"Skiff", true, -4.0f * STEP},
        {"Skiff", false, 4.0f * STEP},
        {"Racer", true, -5.0f},
        {"Racer", false, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.boat) + (c.left ? " left" : " right"));
        ThrusterComponent& thruster = Launch(c.boat);
        for (int i = 0; i < 3; ++i) {
            c.left ? thruster.FullLeftThrottle() : thruster.FullRightThrottle();
            level.RunSeconds(STEP);
            if (i == 0) {
                EXPECT_NEAR(VelocityOf(*boat).x, c.speed, 1e-3f);
            }
        }
        // Two more full steps must still leave either boat within maxHorizontalVelocity.
        EXPECT_LE(std::fabs(VelocityOf(*boat).x), 5.0f + 1e-3f);
        // Removing the boat and running a step lets the world act on the removal before the next
        // case launches a new boat at the same spot.
        boat->SendMessage(MESSAGE_REMOVE);
        level.RunSeconds(STEP);
    }
}

TEST_F(ThrusterComponentTest, ThrottlesActForOneFrameOnly) {
    ThrusterComponent& thruster = Launch("Skiff");
    // Half throttle is set once and is not renewed during the later half second.
    thruster.SetUpThrottle(0.5f);
    level.RunSeconds(STEP);
    const float after = VelocityOf(*boat).y;
    // Half of verticalThrust 3 for one step gives 1.5 * STEP.
    EXPECT_NEAR(after, 0.5f * 3.0f * STEP, 1e-3f);
    level.RunSeconds(0.5f);
    // With no new throttle call, the velocity must stay where the single step left it.
    EXPECT_NEAR(VelocityOf(*boat).y, after, 1e-3f);
    // Fuel is burnt only in that one step: half of 10 litres per second, times STEP.
    EXPECT_NEAR(thruster.GetLitresUsed(), 0.5f * 10.0f * STEP, 1e-4f);
}

TEST_F(ThrusterComponentTest, ADeadAirshipGetsNoThrust) {
    ThrusterComponent& thruster = Launch("Skiff");
    // Death turns the thruster off at once, before any step runs.
    boat->SendMessage(MESSAGE_DIE);
    EXPECT_FALSE(thruster.IsEnabled());
    for (int i = 0; i < 30; ++i) {
        thruster.FullUpThrottle();
        thruster.FullRightThrottle();
        level.RunSeconds(STEP);
    }
    // Thirty steps of full throttle both ways must leave the dead boat at rest, with no fuel
    // counted.
    EXPECT_NEAR(VelocityOf(*boat).x, 0.0f, 1e-4f);
    EXPECT_NEAR(VelocityOf(*boat).y, 0.0f, 1e-4f);
    EXPECT_EQ(thruster.GetLitresUsed(), 0.0f);
}

TEST_F(ThrusterComponentTest, AChangedCloneLeavesItsPrototype) {
    auto prototype = level.Make("Skiff", 1);
    auto& original = *static_cast<ThrusterComponent*>(prototype->GetComponent("ThrusterComponent"));
    original.SetLeftThrottle(0.25f);
    // The clone starts as an empty body, and CopyFrom gives it components of its own, copied from
    // the prototype's.
    auto clone = std::make_shared<ComponentBody>();
    clone->CopyFrom(*prototype);
    auto& copy = *static_cast<ThrusterComponent*>(clone->GetComponent("ThrusterComponent"));
    // All five thruster parameters come across with the Skiff's values, even though the original's
    // throttle was in use.
    EXPECT_EQ(copy.GetVerticalThrust(), 3.0f);
    EXPECT_EQ(copy.GetHorizontalThrust(), 4.0f);
    EXPECT_EQ(copy.GetMaxVerticalVelocity(), 2.0f);
    EXPECT_EQ(copy.GetMaxHorizontalVelocity(), 5.0f);
    EXPECT_EQ(copy.GetLitresPerSecond(), 10.0f);

    // Changing the copy's rate and killing the clone must touch neither the original's rate nor
    // its enabled state, so the two components share no state.
    copy.SetLitresPerSecond(1.0f);
    clone->SendMessage(MESSAGE_DIE);
    EXPECT_EQ(original.GetLitresPerSecond(), 10.0f);
    EXPECT_TRUE(original.IsEnabled());
    EXPECT_FALSE(copy.IsEnabled());
}

// Below 30 % of its fuel the airship hisses, louder as the tank empties:
// the sample's volume (128) times 1 - 2.5 r; dry, it falls silent.
TEST_F(ThrusterComponentTest, WarnsLouderAsTheFuelRunsLow) {
    // The fake backend lets the test look up each voice and whether it is playing.
    auto backend = std::make_shared<orvel::FakeVoiceBackend>();
    auto manager = std::make_shared<orvel::SoundManager>(8, backend);
    // A one-entry sound list defines the looping lowSteam sample named in the Steamer's
    // lowSteamSound.
    auto entry = std::make_shared<orvel::Properties>();
    entry->SetString("soundName", "lowSteam");
    entry->SetString("fileName", "tone.wav");
    entry->SetBool("loop", true);
    auto list = std::make_shared<orvel::AnyVector>();
    list->Append(orvel::Property(entry, orvel::PROPERTY_STRUCT));
    orvel::Properties sounds;
    sounds.SetList("SoundList", list);
    manager->LoadSoundList(sounds, "tests/data/sound/list.txt");
    // The manager is registered before the Steamer is launched, so the unit can find the loaded
    // lowSteam sample. It is erased at the end so no later test sees it.
    orvel::GlobalProperties()["qSoundManager"] = manager;

    const ThrusterComponent& thruster = Launch("Steamer");
    const orvel::SoundPtr& hiss = thruster.GetLowSteamSound();
    ASSERT_TRUE(hiss);
    struct Case {
        int hitPoints;
        bool playing;
        int volume;
    };
    // Refuelled and running low again, it warns again.
    const Case cases[] = {
        {100, false, 0}, {31, false, 0}, {30, true, 32}, {10, true, 96},
        {0, false, 0},   {60, false, 0}, {20, true, 64},
    };
    // Volumes trace as 128 * (1 - 2.5 r): 30 of 100 gives r = 0.3 and 32, 10 gives 96, and 20
    // gives 64. At 31 the boat is just above the 30 % line and stays silent, and 100, 60 and 0 are
    // silent too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitPoints);
        boat->SetHitPoints(c.hitPoints);
        level.RunSeconds(STEP);
        // A voice index below zero means the hiss holds no voice, which counts as silent.
        const bool sounding = hiss->GetVoice() >= 0 && backend->GetVoice(hiss->GetVoice()).playing;
        EXPECT_EQ(sounding, c.playing);
        if (c.playing) {
            EXPECT_EQ(hiss->GetVolume(), c.volume);
        }
    }
    // A unit without a maximum has no fraction of fuel to warn about.
    boat->SetMaxHitPoints(0);
    boat->SetHitPoints(0);
    level.RunSeconds(STEP);
    EXPECT_FALSE(backend->GetVoice(hiss->GetVoice()).playing);

    // The unit is removed, released and stepped out of the world while the manager it got its
    // sound from is still registered.
    boat->SendMessage(MESSAGE_REMOVE);
    boat.reset();
    level.RunSeconds(STEP);
    orvel::GlobalProperties().Erase("qSoundManager");
}

// A definition may name a sample that the sound list does not hold: the
// unit then goes without that sound, and its copies too, instead of
// keeping a sound with no sample that breaks the copy.
TEST(UnitSoundTest, ASampleThatWasNotLoadedGivesNoSound) {
    auto manager =
        std::make_shared<orvel::SoundManager>(8, std::make_shared<orvel::FakeVoiceBackend>());
    auto entry = std::make_shared<orvel::Properties>();
    entry->SetString("soundName", "lowSteam");
    entry->SetString("fileName", "tone.wav");
    auto list = std::make_shared<orvel::AnyVector>();
    list->Append(orvel::Property(entry, orvel::PROPERTY_STRUCT));
    orvel::Properties sounds;
    sounds.SetList("SoundList", list);
    manager->LoadSoundList(sounds, "tests/data/sound/list.txt");
    orvel::GlobalProperties()["qSoundManager"] = manager;
    // Only lowSteam was loaded, so only that name yields a sound.
    EXPECT_TRUE(CreateUnitSound(PropertyKey("lowSteam")));
    EXPECT_FALSE(CreateUnitSound(PropertyKey("noSuchSample")));
    orvel::GlobalProperties().Erase("qSoundManager");
}
