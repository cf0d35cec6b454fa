#pragma once

#include "engine/core/attributes.h"

// How the level's start changes one side: factors on its seconds per unit
// bought, on its factory's time between deposits, and, when `scalesAirship`,
// on its airship's maximum hit points, which become its hit points too.
struct SideModifiers {
    float purchaseTime = 1.0f;
    float depositTime = 1.0f;
    bool scalesAirship = false;
    float airshipHitPoints = 1.0f;
};

// Both sides' changes, side 1 first.
struct DifficultyModifiers {
    SideModifiers sides[2];
};

// The changes that the registry asks for on the first frame of a level. A
// skirmish reads each side's cash flow (0 slow, 2 fast, else as it is; 1 if
// missing) and airship strength (1.0 if missing) from the skirmish set-up;
// a campaign level reads "difficulty" (0 cadet, 1 veteran, 2 hero; nothing
// changes without it). A tutorial level changes nothing.
DifficultyModifiers ReadDifficultyModifiers(orvel::Attributes& registry, bool tutorial,
                                            bool skirmish);
