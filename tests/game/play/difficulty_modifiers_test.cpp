/*
 * Checks how ReadDifficultyModifiers turns the registry into purchase time, deposit time and
 * airship hit-point factors for the two sides, in a campaign and in a skirmish. Each case fills
 * its own fresh orvel::Attributes, so no entry carries over from one case to the next.
 */
#include "game/play/difficulty_modifiers.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    float purchaseTime;
    float depositTime;
    bool scalesAirship;
    float airshipHitPoints;
};

// The hit-point factor is compared only when the side should scale its airship, so the 1.0f in an
// expectation without scaling is never checked.
void ExpectSide(const SideModifiers& side, const Expected& expected, const char* name) {
    EXPECT_FLOAT_EQ(side.purchaseTime, expected.purchaseTime) << name;
    EXPECT_FLOAT_EQ(side.depositTime, expected.depositTime) << name;
    EXPECT_EQ(side.scalesAirship, expected.scalesAirship) << name;
    if (expected.scalesAirship) {
        EXPECT_FLOAT_EQ(side.airshipHitPoints, expected.airshipHitPoints) << name;
    }
}

const Expected UNCHANGED = {1.0f, 1.0f, false, 1.0f};

TEST(DifficultyModifiersTest, CampaignDifficultiesFavourTheSideTheyShould) {
    const struct Case {
        int difficulty;
        Expected good;
        Expected bad;
    } cases[] = {
        {0, {0.7f, 0.6f, true, 1.5f}, {1.3f, 1.0f, true, 0.5f}},
        {1, {1.0f, 1.0f, true, 1.2f}, UNCHANGED},
        {2, {1.2f, 1.7f, false, 1.0f}, {0.8f, 1.0f, true, 1.3f}},
        {7, UNCHANGED, UNCHANGED},
    };
    for (const Case& c : cases) {
        orvel::Attributes registry;
        registry.SetInt(PropertyKey("difficulty"), c.difficulty);
        const DifficultyModifiers modifiers = ReadDifficultyModifiers(registry, false, false);
        SCOPED_TRACE(c.difficulty);
        ExpectSide(modifiers.sides[0], c.good, "side 1");
        ExpectSide(modifiers.sides[1], c.bad, "side 2");
    }
}

TEST(DifficultyModifiersTest, NothingChangesWithoutADifficultyOrInATutorial) {
    orvel::Attributes empty;
    orvel::Attributes cadet;
    cadet.SetInt(PropertyKey("difficulty"), 0);
    for (const DifficultyModifiers& modifiers :
         {ReadDifficultyModifiers(empty, false, false), ReadDifficultyModifiers(cadet, true, false),
          ReadDifficultyModifiers(cadet, true, true)}) {
        ExpectSide(modifiers.sides[0], UNCHANGED, "side 1");
        ExpectSide(modifiers.sides[1], UNCHANGED, "side 2");
    }
}

TEST(DifficultyModifiersTest, ASkirmishReadsEachSidesCashFlowAndAirshipStrength) {
    orvel::Attributes registry;
    registry.SetInt(PropertyKey("difficulty"), 0);
    registry.SetInt(PropertyKey("goodCashFlowModifier"), 0);
    registry.SetInt(PropertyKey("badCashFlowModifier"), 2);
    registry[PropertyKey("badRangeModifier")] = 1.4f;
    // The difficulty of 0 does not give the Cadet row here. A cash-flow modifier of 0 gives the
    // slow times 1.2 and 1.7, and a modifier of 2 gives the fast 0.8 and 0.7. Side 1 has no range
    // entry, so its hit-point factor stays 1.0.
    const DifficultyModifiers modifiers = ReadDifficultyModifiers(registry, false, true);
    ExpectSide(modifiers.sides[0], {1.2f, 1.7f, true, 1.0f}, "slow, strength missing");
    ExpectSide(modifiers.sides[1], {0.8f, 0.7f, true, 1.4f}, "fast, strong");

    orvel::Attributes empty;
    // With an empty registry, a skirmish still scales both airships, by 1.0.
    const DifficultyModifiers missing = ReadDifficultyModifiers(empty, false, true);
    for (const SideModifiers& side : missing.sides) {
        ExpectSide(side, {1.0f, 1.0f, true, 1.0f}, "everything missing");
    }
}

}  // namespace
