/*
 * Maps the library's key codes onto the fixed-size key table used by Input: codes below
 * FIRST_MODIFIER_SLOT keep their number, and the library's modifier keys are packed in right after
 * them. The static_asserts stop the build if the named slots no longer match the library's codes.
 */
#include "engine/core/key_codes.h"

#include <allegro.h>

namespace orvel {

namespace {

// Where the library's modifier keys start, and the slot they get in our table.
const int LIBRARY_FIRST_MODIFIER = KEY_MODIFIERS;
const int FIRST_MODIFIER_SLOT = 103;

// Example: KEY_MODIFIERS maps to slot 103, and the modifier after it to 104.
constexpr int ModifierSlot(int libraryKey) {
    return FIRST_MODIFIER_SLOT + libraryKey - LIBRARY_FIRST_MODIFIER;
}

// Our names must stay the library's keys.
static_assert(KEY_SLOT_A == KEY_A && KEY_SLOT_D == KEY_D && KEY_SLOT_S == KEY_S &&
                  KEY_SLOT_W == KEY_W,
              "letters");
static_assert(KEY_SLOT_NUMBER_ROW_1 == KEY_1 && KEY_SLOT_KEYPAD_1 == KEY_1_PAD, "digits");
static_assert(KEY_SLOT_F1 == KEY_F1 && KEY_SLOT_ESCAPE == KEY_ESC &&
                  KEY_SLOT_BACKSPACE == KEY_BACKSPACE && KEY_SLOT_ENTER == KEY_ENTER &&
                  KEY_SLOT_SPACE == KEY_SPACE,
              "command keys");
static_assert(KEY_SLOT_LEFT == KEY_LEFT && KEY_SLOT_RIGHT == KEY_RIGHT && KEY_SLOT_UP == KEY_UP &&
                  KEY_SLOT_DOWN == KEY_DOWN,
              "arrows");
static_assert(KEY_SLOT_LEFT_CTRL == ModifierSlot(KEY_LCONTROL) &&
                  KEY_SLOT_RIGHT_CTRL == ModifierSlot(KEY_RCONTROL),
              "modifiers");
// Together with ModifierSlot, this makes the modifiers from KEY_MODIFIERS up to below KEY_MAX fill
// the slots up to INPUT_KEY_COUNT exactly.
static_assert(ModifierSlot(KEY_MAX) == INPUT_KEY_COUNT, "the last modifier takes the last slot");

}  // namespace

int KeySlotFromLibraryKey(int libraryKey) {
    if (libraryKey >= 0 && libraryKey < FIRST_MODIFIER_SLOT) {
        return libraryKey;
    }
    const int modifier = libraryKey - LIBRARY_FIRST_MODIFIER;
    if (modifier >= 0 && modifier < INPUT_KEY_COUNT - FIRST_MODIFIER_SLOT) {
        return FIRST_MODIFIER_SLOT + modifier;
    }
    // Codes in neither range, negatives included, give -1, which callers skip.
    return -1;
}

}  // namespace orvel
