/*
 * Turns the frame's raw input into play's requests: thrust held, magnet edges, purchase keys
 * pressed and the purchase-bar slot under the mouse. Each device counts only when the control bits
 * passed in enable it. HeldBackPresses records presses that play must ignore. Its LetGoOfReleased
 * runs first in a frame, so that whatever the previous poll saw up stops being held back before
 * HeldThrust and MagnetEdges consult it.
 */
#include "game/play/control_input.h"

#include <algorithm>

#include "engine/core/key_codes.h"
#include "game/play/play_mode.h"
#include "game/play/product.h"

namespace {

// The purchase bar: the strip above this mouse y, between these x, split
// into one button per product at these x.
const int BAR_BOTTOM = 72;
const int BAR_LEFT = 143;
const int BAR_RIGHT = 485;
// One inclusive right edge per product before the airship; the airship takes the rest of the bar
// up to BAR_RIGHT. At x 200 the first edge not below it is 216, so the slot is 1. At x 450 no edge
// fits, so the slot is the airship.
const int BUTTON_RIGHT_EDGES[PRODUCT_AIRSHIP] = {180, 216, 276, 328, 350, 400, 430};
// The left mouse button's bit in the input's mouse buttons.
const int LEFT_MOUSE_BUTTON = 1;

bool Enabled(int control, int bit) { return (control & bit) != 0; }

bool Joystick(const orvel::Input& input, int control, uint32_t bit) {
    return Enabled(control, CONTROL_JOYSTICK) && (input.GetCombinedJoystickMask() & bit) != 0;
}

// A held-back key reads as up, so a key held from before play gives no thrust until it has been
// let go.
bool KeyHeld(const orvel::Input& input, const HeldBackPresses& heldBack, int key) {
    return input.KeyDown(key) && !heldBack.HoldsKey(key);
}

bool Held(const orvel::Input& input, const HeldBackPresses& heldBack, int control, int arrow,
          int letter, uint32_t stick) {
    // Only the keys are filtered by the held-back presses; the joystick is not.
    return (Enabled(control, CONTROL_ARROW_KEYS) && KeyHeld(input, heldBack, arrow)) ||
           (Enabled(control, CONTROL_LETTER_KEYS) && KeyHeld(input, heldBack, letter)) ||
           Joystick(input, control, stick);
}

// Whether the poll before saw the key up: it has just gone down, or it is
// up and has not just come up.
bool KeyWasUp(const orvel::Input& input, int key) {
    return input.KeyPressed(key) || (!input.KeyDown(key) && !input.KeyReleased(key));
}

}  // namespace

void HeldBackPresses::HoldBackKey(int key) {
    if (!HoldsKey(key)) {
        keys.push_back(key);
    }
}

void HeldBackPresses::LetGoOfReleased(const orvel::Input& input) {
    // A key released this frame is still held back, because KeyReleased is true. It is dropped on
    // the next poll, when it is up and not just released.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&input](int key) { return KeyWasUp(input, key); }),
               keys.end());
    const uint32_t magnetBit = 1u << JOYSTICK_MAGNET_BUTTON;
    // The joystick and mouse flags go by the previous poll's masks, which gives them the same
    // one-frame delay as the keys.
    if ((input.GetPreviousCombinedJoystickMask() & magnetBit) == 0) {
        magnetButton = false;
    }
    if ((input.GetPreviousMouseButtons() & LEFT_MOUSE_BUTTON) == 0) {
        mouseButton = false;
    }
}

bool HeldBackPresses::HoldsKey(int key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

ThrustInput HeldThrust(const orvel::Input& input, int airshipControl,
                       const HeldBackPresses& heldBack) {
    ThrustInput thrust;
    thrust.up = Held(input, heldBack, airshipControl, orvel::KEY_SLOT_UP, orvel::KEY_SLOT_W,
                     orvel::JOYSTICK_UP);
    thrust.down = Held(input, heldBack, airshipControl, orvel::KEY_SLOT_DOWN, orvel::KEY_SLOT_S,
                       orvel::JOYSTICK_DOWN);
    thrust.left = Held(input, heldBack, airshipControl, orvel::KEY_SLOT_LEFT, orvel::KEY_SLOT_A,
                       orvel::JOYSTICK_LEFT);
    thrust.right = Held(input, heldBack, airshipControl, orvel::KEY_SLOT_RIGHT, orvel::KEY_SLOT_D,
                        orvel::JOYSTICK_RIGHT);
    return thrust;
}

MagnetInput MagnetEdges(const orvel::Input& input, int airshipControl,
                        const HeldBackPresses& heldBack) {
    MagnetInput magnet;
    const bool joystick = Enabled(airshipControl, CONTROL_JOYSTICK);
    const bool keys = Enabled(airshipControl, CONTROL_ARROW_KEYS);
    // The arrow-key bit gates the Ctrl keys; the letter-key bit does not.
    magnet.pressed = (joystick && input.IsJoystickButtonPressed(JOYSTICK_MAGNET_BUTTON)) ||
                     (keys && (input.KeyPressed(orvel::KEY_SLOT_LEFT_CTRL) ||
                               input.KeyPressed(orvel::KEY_SLOT_RIGHT_CTRL)));
    // Only the joystick's release checks the held-back flag; a Ctrl release always counts.
    magnet.released = (joystick && !heldBack.HoldsMagnetButton() &&
                       input.IsJoystickButtonReleased(JOYSTICK_MAGNET_BUTTON)) ||
                      (keys && (input.KeyReleased(orvel::KEY_SLOT_LEFT_CTRL) ||
                                input.KeyReleased(orvel::KEY_SLOT_RIGHT_CTRL)));
    return magnet;
}

uint32_t PurchaseKeysPressed(const orvel::Input& input, int purchaseControl, int team) {
    const bool sideOne = team > 0;
    // Side one reads the number row under its own bit and the keypad under its own bit; side two
    // swaps the bits. A team of 0 or below counts as side two.
    const bool numberRow = Enabled(purchaseControl, sideOne ? CONTROL_NUMBER_ROW : CONTROL_KEYPAD);
    const bool keypad = Enabled(purchaseControl, sideOne ? CONTROL_KEYPAD : CONTROL_NUMBER_ROW);
    uint32_t wanted = 0;
    // The key slots run in order from the 1 key, so product p is key p + 1: the number-row 3 key
    // sets bit 2, 0x4. The airship is included.
    for (int product = 0; product <= PRODUCT_AIRSHIP; ++product) {
        if ((numberRow && input.KeyPressed(orvel::KEY_SLOT_NUMBER_ROW_1 + product)) ||
            (keypad && input.KeyPressed(orvel::KEY_SLOT_KEYPAD_1 + product))) {
            wanted |= 1u << product;
        }
    }
    return wanted;
}

int PurchaseSlotAt(int mouseX, int mouseY) {
    // The bounds are strict: y 72, x 143 and x 485 all lie off the bar.
    if (mouseY >= BAR_BOTTOM || mouseX <= BAR_LEFT || mouseX >= BAR_RIGHT) {
        return -1;
    }
    for (int product = 0; product < PRODUCT_AIRSHIP; ++product) {
        if (mouseX <= BUTTON_RIGHT_EDGES[product]) {
            return product;
        }
    }
    return PRODUCT_AIRSHIP;
}
