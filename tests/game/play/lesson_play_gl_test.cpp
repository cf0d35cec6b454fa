// The artillery and bunker lessons played on their real levels: by a player
// who only buys and never flies, and by one who does what the hints say,
// with the arrow keys and the magnet's Ctrl.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/key_codes.h"
#include "game/play/tutorial_dialog.h"
#include "game/units/components/factory_component.h"
#include "game/units/components/magnet_component.h"
#include "game/units/components/unit_physics.h"
#include "physics_sdk/phys.h"
#include "tests/game/play/field_pixels.h"
#include "tests/game/play/play_fixture.h"
#include "tests/game/play/soldier_raid_plan.h"

namespace {

// Each lesson's steps in the order that its script shows them.
const std::vector<std::string> ARTILLERY_LESSON_STEPS = {
    "T2M0_GroundTurretInf",   "T2M1_WatchInfantry", "T2M2_InfantryShot", "T2M4_MagdInfNoSeeTurr",
    "T2M5_MagdInfCanSeeTurr", "T2M7_TurretDead",    "T2M8_GotTurret"};
const std::vector<std::string> BUNKER_LESSON_STEPS = {"T3M0_EnemyBunker",    "T3M1_NeutralBunker",
                                                      "T3M2_FriendlyBunker", "T3M3_EnemyTank",
                                                      "T3M4_TankAtBunker",   "T3M5_TankDies"};

// Where the airship cruises, in pixels: high enough that nothing it carries
// hangs in a gun's sight on the ground.
const float HINT_PLAYER_CRUISE_Y = 340.0f;
// The lowest that the artillery lesson's hints let the airship fly with a
// soldier and let him go: the upper half of the sky between the flat and
// the top panel, in pixels.
const float UPPER_HALF_OF_THE_SKY_Y = 270.0f;
// The most fuel, in litres, that the airship burns while it waits or sets
// a soldier down; a shell's hit costs six.
const int FUEL_BURNT_WITHOUT_HITS = 2;
// The airship's middle this far above a unit it comes down over to lift it.
// Where the player waits to lift a unit that walks out of the factory: the
// airship's middle this far east of the factory's and above it, in pixels
// (the airship clear of the roof, its gondola some 50 pixels above the
// unit's head), and how far past that a unit is still taken.
const float LIFT_BESIDE_FACTORY = 140.0f;
const float LIFT_ABOVE_FACTORY = 70.0f;
const float LIFT_REACH = 20.0f;
// The middle of the hollow before the artillery's ledge, where its gun
// cannot aim: this far west of the turret's middle, in pixels.
const float HOLLOW_BEFORE_TURRET = 112.0f;
// The way east from our factory in the artillery lesson, in pixels past its
// east wall: soldiers walk there unharmed, and the airship waits over it
// and comes down to lift them, its gondola just over their heads.
const float SAFE_WAY_FROM_THE_FACTORY = 300.0f;
const float OVER_A_WALKERS_HEAD = 70.0f;
// How high over the enemy factory's middle the airship carries an engineer
// to let him fall onto its roof, in pixels.
const float OVER_THE_FACTORY = 150.0f;
// Where the player waits for the enemy tank: this far west of our bunker in
// the valley, in pixels, out of reach of a tank's gun on the ridge beyond.
const float WEST_OF_THE_BUNKER = 150.0f;
// Where the player sets a soldier down before a tank stuck at a bunker: this
// far west of the tank, in pixels, the bunker between them.
const float TANK_STUCK_BEFORE_SOLDIER = 200.0f;

class LessonPlayTest : public PlayFixture {
protected:
    void StartLesson(int number) {
        orvel::GlobalProperties().SetBool(PropertyKey("isTutorialLevel"), true);
        SetLevel(number);
        StartLevel();
        Play({});
    }

    // Where the airship waits at home, in pixels: over the factory's door.
    float Home() const { return PixelsOf(*game->GetGoodFactoryBody()).x + 100.0f; }

    TutorialDialog& Dialog() const { return game->GetTutorialDialog(); }

    bool Shown(const std::string& step) const {
        return Dialog().WasShownThisLevel(PropertyKey("TUTORIAL_DIALOG_" + step));
    }

    // One frame of a player who reads each hint and closes it with Enter
    // (pressed, then let go), and otherwise holds `keys`. Notes each of the
    // lesson's steps as it first shows.
    void Play(std::set<int> keys) {
        if (Dialog().GetPhase() == TutorialDialog::SHOWN) {
            keys = enterDown ? std::set<int>() : std::set<int>{orvel::KEY_SLOT_ENTER};
            enterDown = !enterDown;
        } else if (Dialog().IsShowing()) {
            keys.clear();
        }
        Run(1, [&](int) { return Keys(keys); });
        ++frame;
        for (const std::string& step : *steps) {
            if (Shown(step) && std::find(order.begin(), order.end(), step) == order.end()) {
                order.push_back(step);
            }
        }
    }

    // Frames of `keys` until `done` or the level ends; false when `frames`
    // ran out first.
    bool PlayUntil(const std::function<bool()>& done, int frames,
                   const std::function<std::set<int>()>& keys) {
        for (int i = 0; i < frames && Fired().empty(); ++i) {
            if (done()) {
                return true;
            }
            Play(keys());
        }
        return done();
    }

    // A tap of the number key of purchase slot `slot` (0 infantry, 1
    // engineer, 2 tank) every three seconds.
    std::set<int> BuyEvery3s(const std::vector<int>& slots) const {
        if (frame % 180 != 0) {
            return {};
        }
        return {orvel::KEY_SLOT_NUMBER_ROW_1 + slots[size_t(frame / 180) % slots.size()]};
    }

    ComponentBody& Airship() const { return *game->GetGoodAirship(); }

    const std::vector<ComponentBody*>& Held() const {
        return static_cast<MagnetComponent*>(Airship().GetComponent(PropertyKey("MagnetComponent")))
            ->GetHeldBodies();
    }

    bool Holds(const char* type) const {
        return std::any_of(Held().begin(), Held().end(), [&](const ComponentBody* unit) {
            return unit->GetObjectName() == PropertyKey(type);
        });
    }

    // The first body of the team and type, or null.
    ComponentBody* Find(int team, const char* type) const {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        World().CopyBodyList(bodies);
        for (const auto& body : bodies) {
            auto* unit = dynamic_cast<ComponentBody*>(body.get());
            if (unit != nullptr && unit->IsAlive() && unit->GetTeam() == team &&
                unit->GetObjectName() == PropertyKey(type)) {
                return unit;
            }
        }
        return nullptr;
    }

    // The player's newest unit of the type standing on the ground west of
    // `westOf` pixels, the one the magnet should take; or null.
    ComponentBody* Newest(const char* type, float westOf) const {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        World().CopyBodyList(bodies);
        ComponentBody* newest = nullptr;
        for (const auto& body : bodies) {
            auto* unit = dynamic_cast<ComponentBody*>(body.get());
            if (unit != nullptr && unit->IsAlive() && unit->GetTeam() == TEAM_GOOD &&
                unit->GetObjectName() == PropertyKey(type) && PixelsOf(*unit).x < westOf &&
                std::find(Held().begin(), Held().end(), unit) == Held().end() &&
                (newest == nullptr || PixelsOf(*unit).x < PixelsOf(*newest).x)) {
                newest = unit;
            }
        }
        return newest;
    }

    // Ctrl this frame after a frame without it: one press of the switch.
    std::set<int> MagnetTap() {
        ctrlDown = !ctrlDown;
        return ctrlDown ? std::set<int>{orvel::KEY_SLOT_LEFT_CTRL} : std::set<int>();
    }

    // A tap of a purchase slot's number key once no hint is up.
    void Buy(int slot) {
        PlayUntil([&] { return !Dialog().IsShowing(); }, 10 * 60, [] { return std::set<int>(); });
        Play({orvel::KEY_SLOT_NUMBER_ROW_1 + slot});
    }

    // Waits low beside the factory, clear of its roof, buys a unit of the
    // type and presses Ctrl as it walks out under the airship; Ctrl again to
    // try anew when the magnet caught nothing, and another unit when none
    // came.
    bool BuyAndLift(const char* type, int slot) {
        const orvel::Vector4 factory = PixelsOf(*game->GetGoodFactoryBody());
        const float x = factory.x + LIFT_BESIDE_FACTORY;
        const float y = factory.y + LIFT_ABOVE_FACTORY;
        HoverUntil(
            x, y,
            [&] {
                return std::fabs(PixelsOf(Airship()).x - x) < 8.0f &&
                       std::fabs(PixelsOf(Airship()).y - y) < 15.0f;
            },
            20 * 60);
        int magnetFrames = 0;
        int idle = 0;
        return PlayUntil([&] { return Holds(type); }, 60 * 60,
                         [&]() -> std::set<int> {
                             if (game->IsMagnetOn()) {
                                 return ++magnetFrames > 60 ? MagnetTap() : std::set<int>();
                             }
                             magnetFrames = 0;
                             const ComponentBody* unit = Newest(type, x + LIFT_REACH);
                             if (unit == nullptr && idle++ % (10 * 60) == 0) {
                                 return {orvel::KEY_SLOT_NUMBER_ROW_1 + slot};
                             }
                             if (unit != nullptr &&
                                 std::fabs(PixelsOf(*unit).x - PixelsOf(Airship()).x) < 8.0f) {
                                 return MagnetTap();
                             }
                             return SoldierRaidPlan::SteerTo(*game, x, y);
                         });
    }

    // Flies to (x, y) and lets go of what the magnet holds there.
    bool CarryAndDrop(float x, float y) {
        const bool there = PlayUntil(
            [&] {
                const orvel::Vector4 at = PixelsOf(Airship());
                const orvel::Vector4 v = PixelsOf(VelocityOf(Airship()));
                return std::fabs(at.x - x) < 12.0f && std::fabs(at.y - y) < 30.0f &&
                       std::fabs(v.x) < 20.0f;
            },
            60 * 60, [&] { return SoldierRaidPlan::SteerTo(*game, x, y); });
        PlayUntil([&] { return !game->IsMagnetOn(); }, 10, [&] { return MagnetTap(); });
        return there && Held().empty();
    }

    // Lifts an engineer at home, carries him high over the enemy factory and
    // lets him fall onto it; waits for the level to end.
    void TakeEnemyFactory() {
        ASSERT_TRUE(BuyAndLift("Engineer", 1)) << Order();
        const orvel::Vector4 factory = PixelsOf(*game->GetBadFactoryBody());
        ASSERT_TRUE(CarryAndDrop(factory.x, factory.y + OVER_THE_FACTORY)) << Order();
        PlayUntil([] { return false; }, 30 * 60, [] { return std::set<int>(); });
    }

    // Notes where each of the player's infantry units fell, once.
    void NoteFallenInfantry() {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        World().CopyBodyList(bodies);
        for (const auto& body : bodies) {
            auto* unit = dynamic_cast<ComponentBody*>(body.get());
            if (unit != nullptr && unit->IsDead() && unit->GetTeam() == TEAM_GOOD &&
                unit->GetObjectName() == PropertyKey("Infantry") && fallenAt.count(unit) == 0) {
                fallenAt[unit] = PixelsOf(*unit).x;
            }
        }
    }

    int Fuel() const { return Airship().GetHitPoints(); }

    // Keeps the airship at (x, y) until `done`.
    bool HoverUntil(float x, float y, const std::function<bool()>& done, int frames) {
        return PlayUntil(done, frames, [&] { return SoldierRaidPlan::SteerTo(*game, x, y); });
    }

    // The steps shown, in the order shown, as one text for the messages.
    std::string Order() const {
        std::string text;
        for (const std::string& step : order) {
            text += step + " ";
        }
        return text + "(fired \"" + Fired() + "\", " + std::to_string(frame / 60) + " s)";
    }

    const std::vector<std::string>* steps = &ARTILLERY_LESSON_STEPS;
    std::map<const ComponentBody*, float> fallenAt;
    std::vector<std::string> order;
    long frame = 0;
    bool enterDown = false;
    bool ctrlDown = false;
};

// A player who buys soldiers and engineers and never flies: the artillery
// shells them on the way, out of sight of the airship that stays at home.
// He is told of their fall all the same, and the lesson is not won.
TEST_F(LessonPlayTest, ArtilleryLessonIsNotWonOnFoot) {
    StartLesson(2);
    PlayUntil([] { return false; }, 5 * FRAMES_PER_MINUTE,
              [&] {
                  NoteFallenInfantry();
                  return BuyEvery3s({0, 1});
              });
    EXPECT_NE(Fired(), "TutorialWin");
    EXPECT_TRUE(Shown("T2M2_InfantryShot")) << Order();
    EXPECT_FALSE(fallenAt.empty()) << "the soldiers on foot are shelled";
    EXPECT_NE(Find(TEAM_BAD, "Static_ArtilleryTurret"), nullptr) << "the gunner still stands";
}

// A player who buys tanks, soldiers and engineers and never flies does not
// win the bunker lesson.
TEST_F(LessonPlayTest, BunkerLessonIsNotWonOnFoot) {
    steps = &BUNKER_LESSON_STEPS;
    StartLesson(3);
    PlayUntil([] { return false; }, 5 * FRAMES_PER_MINUTE, [&] { return BuyEvery3s({0, 1, 2}); });
    EXPECT_NE(Fired(), "TutorialWin");
    EXPECT_TRUE(Shown("T3M2_FriendlyBunker")) << Order();
}

// An airship that waits over our factory's door, high or low, and over the
// way east where it comes down to lift soldiers, while soldiers walk out on
// the artillery: the gun's sight does not reach it, and no soldier falls
// near the factory.
TEST_F(LessonPlayTest, ArtilleryLessonHomeIsOutOfTheGunsSight) {
    StartLesson(2);
    ASSERT_TRUE(HoverUntil(
        Home(), HINT_PLAYER_CRUISE_Y, [&] { return Shown("T2M0_GroundTurretInf"); }, 10 * 60));
    const ComponentBody& factory = *game->GetGoodFactoryBody();
    const float wall = PixelsOf(factory).x + HalfWidth(factory);
    const float walkerHead = PixelsOf(factory).y - HalfHeight(factory) + OVER_A_WALKERS_HEAD;
    const struct {
        float x;
        float y;
    } waits[] = {{Home(), HINT_PLAYER_CRUISE_Y},
                 {Home(), walkerHead},
                 {wall + SAFE_WAY_FROM_THE_FACTORY, walkerHead}};
    for (const auto& wait : waits) {
        HoverUntil(
            wait.x, wait.y,
            [&] {
                return std::fabs(PixelsOf(Airship()).x - wait.x) < 10.0f &&
                       std::fabs(PixelsOf(Airship()).y - wait.y) < 10.0f;
            },
            20 * 60);
        const int fuel = Fuel();
        PlayUntil([] { return false; }, 10 * 60,
                  [&] {
                      NoteFallenInfantry();
                      std::set<int> keys = SoldierRaidPlan::SteerTo(*game, wait.x, wait.y);
                      const std::set<int> buying = BuyEvery3s({0});
                      keys.insert(buying.begin(), buying.end());
                      return keys;
                  });
        EXPECT_GE(Fuel(), fuel - FUEL_BURNT_WITHOUT_HITS)
            << "shelled while waiting at " << wait.x << ", " << wait.y;
    }
    ASSERT_FALSE(fallenAt.empty()) << "the soldiers on foot are shelled further on";
    for (const auto& fallen : fallenAt) {
        EXPECT_GT(fallen.second, wall + SAFE_WAY_FROM_THE_FACTORY);
    }
}

// The player does what each hint says: waits high over home while a
// soldier marches on the artillery and is told of his fall, lifts the next
// one at home with Ctrl, carries him high into the hollow under the
// turret's gun and lets go there, no lower than the upper half of the sky;
// the soldier shoots the gunner and no shell strikes the airship. An
// engineer goes to the emptied turret and one to the enemy factory.
TEST_F(LessonPlayTest, ArtilleryLessonPlayedByItsHintsIsWon) {
    StartLesson(2);
    const float home = Home();
    ASSERT_TRUE(HoverUntil(
        home, HINT_PLAYER_CRUISE_Y, [&] { return Shown("T2M0_GroundTurretInf"); }, 10 * 60));
    const float turretX = PixelsOf(*Find(TEAM_BAD, "Static_ArtilleryTurret")).x;
    Buy(0);
    ASSERT_TRUE(HoverUntil(
        home, HINT_PLAYER_CRUISE_Y, [&] { return Shown("T2M2_InfantryShot"); }, 60 * 60))
        << Order();

    ASSERT_TRUE(BuyAndLift("Infantry", 0)) << Order();
    const float hollow = turretX - HOLLOW_BEFORE_TURRET;
    ASSERT_TRUE(HoverUntil(
        hollow, HINT_PLAYER_CRUISE_Y,
        [&] { return std::fabs(PixelsOf(Airship()).x - hollow) < 12.0f; }, 60 * 60))
        << Order();
    const int fuel = Fuel();
    ASSERT_TRUE(CarryAndDrop(hollow, UPPER_HALF_OF_THE_SKY_Y)) << Order();
    ASSERT_TRUE(HoverUntil(
        hollow, HINT_PLAYER_CRUISE_Y, [&] { return Shown("T2M7_TurretDead"); }, 60 * 60))
        << Order();
    EXPECT_GE(Fuel(), fuel - FUEL_BURNT_WITHOUT_HITS) << "shelled while setting down";
    if (!Shown("T2M8_GotTurret")) {
        ASSERT_TRUE(BuyAndLift("Engineer", 1)) << Order();
        ASSERT_TRUE(CarryAndDrop(turretX, HINT_PLAYER_CRUISE_Y)) << Order();
    }
    ASSERT_TRUE(HoverUntil(
        turretX, HINT_PLAYER_CRUISE_Y, [&] { return Shown("T2M8_GotTurret"); }, 30 * 60))
        << Order();

    TakeEnemyFactory();
    EXPECT_EQ(Fired(), "TutorialWin");
    EXPECT_EQ(order, ARTILLERY_LESSON_STEPS) << Order();
}

// The player reads the three bunkers' hints: a soldier bought at home walks
// into the empty bunker near the factory and claims it, and the airship
// waits over our bunker in the valley for the enemy tank. Stuck at that
// bunker, the tank is finished off by a soldier carried over and set down
// before it; the road is clear, and an engineer carried over to the enemy
// factory takes it.
TEST_F(LessonPlayTest, BunkerLessonPlayedByItsHintsIsWon) {
    steps = &BUNKER_LESSON_STEPS;
    StartLesson(3);
    ASSERT_TRUE(HoverUntil(
        Home(), HINT_PLAYER_CRUISE_Y,
        [&] { return Shown("T3M2_FriendlyBunker") && !Dialog().IsShowing(); }, 30 * 60));
    const float valleyBunkerX = PixelsOf(*Find(TEAM_GOOD, "Static_Bunker")).x;
    Buy(0);
    ASSERT_TRUE(HoverUntil(
        Home(), HINT_PLAYER_CRUISE_Y, [&] { return Find(0, "Static_Bunker") == nullptr; }, 30 * 60))
        << "the soldier claims the empty bunker";
    ASSERT_TRUE(HoverUntil(
        valleyBunkerX - WEST_OF_THE_BUNKER, HINT_PLAYER_CRUISE_Y,
        [&] { return Shown("T3M4_TankAtBunker"); }, 2 * FRAMES_PER_MINUTE))
        << Order();

    ASSERT_TRUE(BuyAndLift("Infantry", 0)) << Order();
    const ComponentBody* tank = Find(TEAM_BAD, "Tank");
    ASSERT_NE(tank, nullptr);
    const float dropX = PixelsOf(*tank).x - TANK_STUCK_BEFORE_SOLDIER;
    ASSERT_TRUE(CarryAndDrop(dropX, HINT_PLAYER_CRUISE_Y)) << Order();
    ASSERT_TRUE(HoverUntil(
        dropX, HINT_PLAYER_CRUISE_Y, [&] { return Shown("T3M5_TankDies"); }, 2 * FRAMES_PER_MINUTE))
        << Order();
    EXPECT_EQ(order, BUNKER_LESSON_STEPS) << Order();
    PlayUntil([&] { return game->IsEnemyBuying(); }, 5 * 60, [] { return std::set<int>(); });
    EXPECT_TRUE(game->IsEnemyBuying());

    TakeEnemyFactory();
    EXPECT_EQ(Fired(), "TutorialWin") << Order();
}

}  // namespace
