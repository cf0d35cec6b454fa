#pragma once

#include <set>

#include "engine/core/key_codes.h"

// Side 1's buying as the scripted players do it: a tap on 2 (engineer) and on
// 1 (infantry) every three seconds (`frame` counts the frames played). Alone
// it is the player who buys and never flies, whose units walk to the enemy's
// factory by themselves; the engineer raid adds the airship to it.
inline std::set<int> BuyingTaps(long frame) {
    if (frame % 180 == 0) {
        return {orvel::KEY_SLOT_NUMBER_ROW_1 + 1};
    }
    if (frame % 180 == 90) {
        return {orvel::KEY_SLOT_NUMBER_ROW_1};
    }
    return {};
}
