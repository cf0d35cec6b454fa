#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/input.h"

// The joystick button that works the magnet (bit 0 of the mask).
const int JOYSTICK_MAGNET_BUTTON = 0;

// The thrust directions held this frame.
struct ThrustInput {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;

    bool Any() const { return up || down || left || right; }
};

// The magnet's edges this frame: any enabled magnet input went down, or up.
struct MagnetInput {
    bool pressed = false;
    bool released = false;
};

// Keys, the joystick's magnet button and the left mouse button that play
// does not hear: each is held back until a poll has seen it up, so that
// neither holding it nor letting it go does anything; the frame of its
// release still does nothing, and a press in the frame after counts.
// Presses need no check: one that goes down again has been seen up first
// and is no longer held back, so only what is held and what comes up ask.
class HeldBackPresses {
public:
    void HoldBackKey(int key);
    void HoldBackMagnetButton() { magnetButton = true; }
    void HoldBackMouseButton() { mouseButton = true; }
    // Lets go of whatever the poll before this one saw up: first thing in a
    // frame, before play reads the input.
    void LetGoOfReleased(const orvel::Input& input);
    bool HoldsKey(int key) const;
    bool HoldsMagnetButton() const { return magnetButton; }
    bool HoldsMouseButton() const { return mouseButton; }

private:
    std::vector<int> keys;
    bool magnetButton = false;
    bool mouseButton = false;
};

// Thrust is held, not pressed: a direction is on while any device that the
// airship control bits enable holds it (arrow keys, W A S D, joystick) and
// is not held back.
ThrustInput HeldThrust(const orvel::Input& input, int airshipControl,
                       const HeldBackPresses& heldBack);

// The Ctrl keys (with the arrow-key bit) and the joystick button (with the
// joystick bit) switch the magnet; a button held back switches nothing as it
// comes up.
MagnetInput MagnetEdges(const orvel::Input& input, int airshipControl,
                        const HeldBackPresses& heldBack);

// The products whose key was pressed this frame, bit i for product i (0 to
// 7). Side 1 (team 1) buys with the keypad under bit 8 and the number row
// under bit 0x10; side 2 the other way round.
uint32_t PurchaseKeysPressed(const orvel::Input& input, int purchaseControl, int team);

// The product of the purchase-bar button under the mouse (screen pixels, y
// down from the top), or -1 when the mouse is not on the bar.
int PurchaseSlotAt(int mouseX, int mouseY);
