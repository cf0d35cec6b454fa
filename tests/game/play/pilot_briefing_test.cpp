#include "game/play/pilot_briefing.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

const PropertyKey KEY_CAPABILITIES("AI_COMPONENT_Capabilities");
const PropertyKey KEY_DIFFICULTY("difficulty");
const PropertyKey OFFENSIVE("carryFlakTruckOffensively");
const PropertyKey DEFENSIVE("carryFlakTruckDefensively");
const PropertyKey TANKS("killEnemyTanks");

// A level whose opponent may carry flak trucks but not hunt tanks.
LevelFile LevelWithCapabilities() {
    LevelFile level;
    level.aiCapabilities = std::make_shared<orvel::Properties>();
    level.aiCapabilities->SetBool(OFFENSIVE, true);
    level.aiCapabilities->SetBool(DEFENSIVE, true);
    level.aiCapabilities->SetBool(TANKS, false);
    return level;
}

TEST(PilotBriefingTest, OnlyCadetsMeetAnOpponentThatLeavesItsFlakTrucks) {
    const struct Case {
        const char* name;
        int difficulty;  // -1: none in the registry
        bool carriesFlakTrucks;
    } cases[] = {
        {"none", -1, true},
        {"cadet", 0, false},
        {"veteran", 1, true},
        {"hero", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvel::Attributes registry;
        if (c.difficulty >= 0) {
            registry.SetInt(KEY_DIFFICULTY, c.difficulty);
        }
        PublishCapabilities(LevelWithCapabilities(), registry);
        const orvel::PropertiesPtr published = registry.GetProperties(KEY_CAPABILITIES);
        EXPECT_EQ(published->GetBool(OFFENSIVE), c.carriesFlakTrucks);
        EXPECT_EQ(published->GetBool(DEFENSIVE), c.carriesFlakTrucks);
        EXPECT_FALSE(published->GetBool(TANKS)) << "the level's own limits hold";
    }
}

// The level is built while the registry still holds the difficulty of the
// level before; publishing again with the one chosen starts from the
// level's own set, not from what the first publishing made of it.
TEST(PilotBriefingTest, PublishingAgainStartsFromTheLevelsOwnSet) {
    orvel::Attributes registry;
    const LevelFile level = LevelWithCapabilities();
    registry.SetInt(KEY_DIFFICULTY, 0);
    PublishCapabilities(level, registry);
    registry.SetInt(KEY_DIFFICULTY, 1);
    PublishCapabilities(level, registry);
    const orvel::PropertiesPtr published = registry.GetProperties(KEY_CAPABILITIES);
    EXPECT_TRUE(published->GetBool(OFFENSIVE));
    EXPECT_TRUE(published->GetBool(DEFENSIVE));
}

}  // namespace
