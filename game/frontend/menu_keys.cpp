/*
 * Two key tests that the menu screens share; each is true only when one of its keys went down this
 * frame, not while it is held.
 */
#include "game/frontend/menu_keys.h"

#include "engine/core/input.h"
#include "engine/core/key_codes.h"

bool ForwardKeyPressed(const orvel::Input& input) {
    return input.KeyPressed(orvel::KEY_SLOT_ENTER) || input.KeyPressed(orvel::KEY_SLOT_SPACE) ||
           input.KeyPressed(orvel::KEY_SLOT_RIGHT);
}

bool BackKeyPressed(const orvel::Input& input) {
    return input.KeyPressed(orvel::KEY_SLOT_LEFT) || input.KeyPressed(orvel::KEY_SLOT_BACKSPACE);
}
