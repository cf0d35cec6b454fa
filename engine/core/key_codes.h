#pragma once

namespace orvel {

// Size of the key table that states index: the game library's key codes, with
// the modifier keys in slots 103 to 114.
const int INPUT_KEY_COUNT = 115;

// The slots of the key table that the game reads. Letters, the number row,
// the keypad, the function keys and the arrows keep the game library's codes;
// the modifiers get the slots that KeySlotFromLibraryKey gives them.
const int KEY_SLOT_A = 1;
const int KEY_SLOT_D = 4;
const int KEY_SLOT_S = 19;
const int KEY_SLOT_W = 23;
// The digits 0 to 9 follow on the number row, and on the keypad.
const int KEY_SLOT_NUMBER_ROW_1 = 28;
const int KEY_SLOT_KEYPAD_1 = 38;
const int KEY_SLOT_F1 = 47;
const int KEY_SLOT_ESCAPE = 59;
const int KEY_SLOT_BACKSPACE = 63;
const int KEY_SLOT_ENTER = 67;
const int KEY_SLOT_SPACE = 75;
const int KEY_SLOT_LEFT = 82;
const int KEY_SLOT_RIGHT = 83;
const int KEY_SLOT_UP = 84;
const int KEY_SLOT_DOWN = 85;
const int KEY_SLOT_LEFT_CTRL = 105;
const int KEY_SLOT_RIGHT_CTRL = 106;

// The game library's key code as a slot of the 115-entry table, or -1 for a
// key that has no slot there. This is the one place where the library's
// layout meets ours: codes 0 to 102 stay as they are, the modifiers 115 to
// 126 move to 103 to 114, and the library's extra keys 103 to 114 are dropped.
int KeySlotFromLibraryKey(int libraryKey);

}  // namespace orvel
