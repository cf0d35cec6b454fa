/*
 * Turns the registry's difficulty settings into factors for each side at the start of a level.
 * ReadDifficultyModifiers picks one of three sources in order. A tutorial gets the defaults, a
 * skirmish builds each side from its own cash-flow and range entries, and a campaign level maps
 * its difficulty number to a fixed table. The defaults are factors of 1 with no airship scaling,
 * so any case that matches nothing changes nothing.
 */
#include "game/play/difficulty_modifiers.h"

namespace {

const PropertyKey KEY_DIFFICULTY("difficulty");
const PropertyKey KEY_GOOD_CASH_FLOW("goodCashFlowModifier");
const PropertyKey KEY_BAD_CASH_FLOW("badCashFlowModifier");
const PropertyKey KEY_GOOD_RANGE("goodRangeModifier");
const PropertyKey KEY_BAD_RANGE("badRangeModifier");

// The skirmish setup writes every modifier; one that is missing changes nothing.
int IntOr(orvel::Attributes& registry, PropertyKey key, int fallback) {
    return registry.Contains(key) ? registry.GetInt(key) : fallback;
}

float FloatOr(orvel::Attributes& registry, PropertyKey key, float fallback) {
    return registry.Contains(key) ? registry.GetFloat(key) : fallback;
}

SideModifiers SkirmishSide(int cashFlow, float airshipStrength) {
    SideModifiers side;
    if (cashFlow == 0) {
        side.purchaseTime = 1.2f;
        side.depositTime = 1.7f;
    } else if (cashFlow == 2) {
        side.purchaseTime = 0.8f;
        side.depositTime = 0.7f;
    }
    side.scalesAirship = true;
    side.airshipHitPoints = airshipStrength;
    return side;
}

SideModifiers ScaledAirship(float factor) {
    SideModifiers side;
    side.scalesAirship = true;
    side.airshipHitPoints = factor;
    return side;
}

// Difficulty 0 helps side 1 and hinders side 2, whose deposit time stays 1. Difficulty 1 only
// strengthens side 1's airship. Difficulty 2 slows side 1 and strengthens side 2. Any other number
// keeps the defaults.
DifficultyModifiers CampaignModifiers(int difficulty) {
    DifficultyModifiers modifiers;
    SideModifiers& good = modifiers.sides[0];
    SideModifiers& bad = modifiers.sides[1];
    if (difficulty == 0) {
        good = ScaledAirship(1.5f);
        good.purchaseTime = 0.7f;
        good.depositTime = 0.6f;
        bad = ScaledAirship(0.5f);
        bad.purchaseTime = 1.3f;
    } else if (difficulty == 1) {
        good = ScaledAirship(1.2f);
    } else if (difficulty == 2) {
        good.purchaseTime = 1.2f;
        good.depositTime = 1.7f;
        bad = ScaledAirship(1.3f);
        bad.purchaseTime = 0.8f;
    }
    return modifiers;
}

}  // namespace

DifficultyModifiers ReadDifficultyModifiers(orvel::Attributes& registry, bool tutorial,
                                            bool skirmish) {
    // The tutorial is checked first, so it wins over a skirmish flag.
    if (tutorial) {
        return DifficultyModifiers();
    }
    if (skirmish) {
        DifficultyModifiers modifiers;
        modifiers.sides[0] = SkirmishSide(IntOr(registry, KEY_GOOD_CASH_FLOW, 1),
                                          FloatOr(registry, KEY_GOOD_RANGE, 1.0f));
        modifiers.sides[1] = SkirmishSide(IntOr(registry, KEY_BAD_CASH_FLOW, 1),
                                          FloatOr(registry, KEY_BAD_RANGE, 1.0f));
        return modifiers;
    }
    if (!registry.Contains(KEY_DIFFICULTY)) {
        return DifficultyModifiers();
    }
    return CampaignModifiers(registry.GetInt(KEY_DIFFICULTY));
}
