// The first two lessons as a newcomer plays them, every hint closed with
// Enter. Units left on foot do not take the enemy factory: in the first
// lesson the enemy artillery in the valley shells them, in the second the
// enemy fan bunker before the factory blows them back. A player who only
// buys has not won after five minutes; a player who does what the hints say
// meets the lesson's steps in the script's order and wins by carrying an
// engineer with the magnet.
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/key_codes.h"
#include "game/play/tutorial_dialog.h"
#include "tests/game/play/buying_taps.h"
#include "tests/game/play/field_pixels.h"
#include "tests/game/play/play_fixture.h"
#include "tests/game/play/soldier_raid_plan.h"

namespace {

// Where both lessons stand the factories, and Lesson 2 its anti-air
// turret, in pixels; the height the player cruises at.
const float LESSON_GOOD_FACTORY_X = 512.0f;
const float LESSON_BAD_FACTORY_X = 2128.0f;
const float LESSON_AA_TURRET_X = 992.0f;
const float LESSON_CRUISE_Y = 320.0f;
// Where a player who watches the turret's gunner fall keeps his airship:
// near enough to the turret for the script, clear of its flak.
const float WATCH_TURRET_X = LESSON_AA_TURRET_X - 265.0f;
const float WATCH_TURRET_Y = 250.0f;
const int LESSON_MINUTES = 5;
// A buy key is tapped this often while a plan buys, in frames.
const int BUY_EVERY = 180;

const char* const FIRST_LESSON_STEPS[] = {"T0M0_Welcome",           "T0M1_ControllingAirship",
                                          "T0M2_GoToEnemyFactory",  "T0M3_EnemyFactory",
                                          "T0M4_YourFactoryBuyEng", "T0M5_JustBoughtEng",
                                          "T0M6_EngineerDied",      "T0M7_Magnet",
                                          "T0M8_TakeEngToFactory",  "T0M9_ThereIsTheFactory"};
// The second lesson's steps in their order; the engineer that the player
// brings after the gunner has fallen comes once the turret is empty, before
// or after someone takes it.
const char* const SECOND_LESSON_STEPS[] = {"T1M0_TakeEngToFactory",  "T1M1_AirTurretsBad",
                                           "T1M1A_BuyInfantry",      "T1M2_InfantryWatch",
                                           "T1M3_TurretDeadMakeEng", "T1M5_TookTheTurret"};

class LessonsOnFootTest : public PlayFixture {
protected:
    LessonsOnFootTest() { campaignHintsSeen = false; }

    void StartLesson(int number) {
        std::srand(7);
        orvel::GlobalProperties().SetBool(PropertyKey("isTutorialLevel"), true);
        SetLevel(number);
        StartLevel();
    }

    bool Shown(const std::string& step) const {
        return game->GetTutorialDialog().WasShownThisLevel(PropertyKey("TUTORIAL_DIALOG_" + step));
    }

    // Plays `frames` as Play does and notes the frame at which each of the
    // steps was first marked.
    int PlayNoting(int frames, const std::vector<std::string>& steps,
                   const std::function<ScriptedFrame(int)>& plan) {
        int played = 0;
        while (played < frames && !next) {
            played += Play(1, [&](int) { return plan(played); });
            for (const std::string& step : steps) {
                if (Shown(step) && markedAt.count(step) == 0) {
                    markedAt[step] = played;
                }
            }
        }
        return played;
    }

    // Passes when each step was marked, each at a later frame than the one
    // before it.
    ::testing::AssertionResult InOrder(const std::vector<std::string>& steps) const {
        int last = -1;
        for (const std::string& step : steps) {
            const auto at = markedAt.find(step);
            if (at == markedAt.end()) {
                return ::testing::AssertionFailure() << step << " never showed";
            }
            if (at->second <= last) {
                return ::testing::AssertionFailure() << step << " showed out of order";
            }
            last = at->second;
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> Steps(const char* const* first, const char* const* last) const {
        return std::vector<std::string>(first, last);
    }

    // The player's units of the type that are alive and walk, not held by
    // the magnet nor manning a building.
    std::vector<ComponentBody*> Walkers(const char* type) const {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        World().CopyBodyList(bodies);
        std::vector<ComponentBody*> walkers;
        for (const auto& body : bodies) {
            auto* unit = dynamic_cast<ComponentBody*>(body.get());
            if (unit != nullptr && unit->IsAlive() && !unit->IsDead() &&
                unit->GetTeam() == TEAM_GOOD && unit->GetObjectName() == PropertyKey(type)) {
                walkers.push_back(unit);
            }
        }
        return walkers;
    }

    std::set<int> Steer(float x, float y) const { return SoldierRaidPlan::SteerTo(*game, x, y); }

    // The airship hovering over our factory with the buy key `slot` tapped
    // every three seconds.
    std::set<int> BuyAtHome(int frame, int slot) const {
        std::set<int> keys = Steer(LESSON_GOOD_FACTORY_X, LESSON_CRUISE_Y);
        if (frame % BUY_EVERY == 0) {
            keys.insert(orvel::KEY_SLOT_NUMBER_ROW_1 + slot);
        }
        return keys;
    }

    // Lesson 1 as its hints say, up to the magnet: over the enemy factory,
    // back home, an engineer bought and followed on his way until he falls.
    std::set<int> FirstLessonOnFoot(int frame) const {
        if (!Shown("T0M3_EnemyFactory")) {
            return Steer(LESSON_BAD_FACTORY_X, LESSON_CRUISE_Y);
        }
        if (!Shown("T0M4_YourFactoryBuyEng")) {
            return Steer(LESSON_GOOD_FACTORY_X, LESSON_CRUISE_Y);
        }
        const std::vector<ComponentBody*> engineers = Walkers("Engineer");
        if (!Shown("T0M6_EngineerDied") && !engineers.empty()) {
            return Steer(PixelsOf(*engineers.front()).x, LESSON_CRUISE_Y);
        }
        return BuyAtHome(frame, 1);
    }

    // The airship's fuel as a share of a full tank.
    float Fuel() const {
        const ComponentBody& airship = *game->GetGoodAirship();
        return float(airship.GetHitPoints()) / float(airship.GetMaxHitPoints());
    }

    std::map<std::string, int> markedAt;
    SoldierRaidPlan raid;
};

class LessonBuyerTest : public LessonsOnFootTest, public ::testing::WithParamInterface<int> {};

}  // namespace

// Buying only, never flying: the units on foot do not take the enemy
// factory of either lesson within five minutes.

TEST_P(LessonBuyerTest, APlayerWhoOnlyBuysDoesNotWin) {
    StartLesson(GetParam());
    const int frames = Play(LESSON_MINUTES * FRAMES_PER_MINUTE, [](int frame) {
        ScriptedFrame input;
        input.keys = BuyingTaps(frame);
        return input;
    });
    EXPECT_EQ(Fired(), "") << "the lesson ended after " << frames / 60 << " s";
    EXPECT_TRUE(game->GetBadFactoryBody() != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonBuyerTest, ::testing::Values(0, 1));

// Lesson 1 flown where its hints send the airship, every engineer left to
// walk: the first falls to the artillery under the airship that follows him,
// the magnet is taught, and the lesson is not won on foot.
TEST_F(LessonsOnFootTest, TheFirstLessonsEngineerOnFootFallsAndTheMagnetIsTaught) {
    StartLesson(0);
    const std::vector<std::string> steps =
        Steps(std::begin(FIRST_LESSON_STEPS), std::begin(FIRST_LESSON_STEPS) + 8);
    const int frames = PlayNoting(LESSON_MINUTES * FRAMES_PER_MINUTE, steps, [&](int frame) {
        ScriptedFrame input;
        input.keys = FirstLessonOnFoot(frame);
        return input;
    });
    EXPECT_EQ(Fired(), "") << "the lesson ended after " << frames / 60 << " s";
    EXPECT_TRUE(InOrder(steps));
}

// Lesson 1 to its end: the engineer that follows the fallen one is lifted
// with Ctrl, carried high over the artillery and let go over the enemy
// factory.
TEST_F(LessonsOnFootTest, TheFirstLessonIsWonByCarryingAnEngineer) {
    StartLesson(0);
    const std::vector<std::string> steps =
        Steps(std::begin(FIRST_LESSON_STEPS), std::end(FIRST_LESSON_STEPS));
    const int frames = PlayNoting(LESSON_MINUTES * FRAMES_PER_MINUTE, steps, [&](int frame) {
        ScriptedFrame input;
        if (!Shown("T0M7_Magnet")) {
            input.keys = FirstLessonOnFoot(frame);
        } else {
            input.keys = raid.Raid(*game);
            if (Walkers("Engineer").empty() && frame % BUY_EVERY == 0) {
                input.keys.insert(orvel::KEY_SLOT_NUMBER_ROW_1 + 1);
            }
        }
        return input;
    });
    EXPECT_EQ(Fired(), "TutorialWin") << "after " << frames / 60 << " s";
    EXPECT_TRUE(InOrder(steps));
    EXPECT_FALSE(Shown("T0M10_EngineerSplat"));
}

// Lesson 2 as its hints say: an engineer carried east is shot off the magnet
// by the turret; infantry bought at home march on it and shoot its gunner;
// the turret is taken; an engineer carried over the fan bunker takes the
// factory.
TEST_F(LessonsOnFootTest, TheSecondLessonRunsInItsOrderAndIsWonByCarrying) {
    StartLesson(1);
    std::vector<std::string> steps =
        Steps(std::begin(SECOND_LESSON_STEPS), std::end(SECOND_LESSON_STEPS));
    steps.push_back("T1M4_TakeEngToFactory2");
    int infantryBought = 0;
    bool refuelled = false;
    const int frames = PlayNoting(LESSON_MINUTES * FRAMES_PER_MINUTE, steps, [&](int frame) {
        ScriptedFrame input;
        const bool engineerAbout = !Walkers("Engineer").empty();
        if (!Shown("T1M1_AirTurretsBad")) {
            input.keys = raid.Raid(*game);
            if (!engineerAbout && frame % BUY_EVERY == 0) {
                input.keys.insert(orvel::KEY_SLOT_NUMBER_ROW_1 + 1);
            }
        } else if (!Shown("T1M1A_BuyInfantry")) {
            input.keys = Steer(LESSON_GOOD_FACTORY_X, LESSON_CRUISE_Y);
        } else if (!Shown("T1M2_InfantryWatch") || infantryBought < 3) {
            input.keys = BuyAtHome(frame, 0);
            infantryBought += frame % BUY_EVERY == 0 ? 1 : 0;
        } else if (!Shown("T1M3_TurretDeadMakeEng")) {
            input.keys = Steer(WATCH_TURRET_X, WATCH_TURRET_Y);
        } else if (!Shown("T1M4_TakeEngToFactory2") || !Shown("T1M5_TookTheTurret")) {
            input.keys = engineerAbout && Shown("T1M4_TakeEngToFactory2")
                             ? Steer(LESSON_AA_TURRET_X, LESSON_CRUISE_Y)
                             : BuyAtHome(frame, 1);
        } else if (!refuelled) {
            // Home to fill the tank first, as the hint says: an engineer
            // who hangs beside a thirsty airship mends her until he is spent.
            input.keys = Steer(LESSON_GOOD_FACTORY_X, LESSON_CRUISE_Y);
            refuelled = Fuel() >= 1.0f;
        } else {
            input.keys = raid.Raid(*game);
            if (!engineerAbout && frame % BUY_EVERY == 0) {
                input.keys.insert(orvel::KEY_SLOT_NUMBER_ROW_1 + 1);
            }
        }
        return input;
    });
    EXPECT_EQ(Fired(), "TutorialWin") << "after " << frames / 60 << " s";
    steps.pop_back();
    EXPECT_TRUE(InOrder(steps));
    EXPECT_GT(markedAt["T1M4_TakeEngToFactory2"], markedAt["T1M3_TurretDeadMakeEng"]);
}
