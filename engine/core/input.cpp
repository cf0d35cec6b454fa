/*
 * Turns the game library's keyboard, mouse and joystick state into the per-frame Input snapshot.
 * LibraryInputSource reads the library's global tables on demand, while two hooks it installs run
 * on the library's event thread and latch presses into atomics that ReadPresses drains.
 * Input::Poll moves the current values to the previous ones, reads keys and mouse, merges the
 * latched presses into the down state, then reads mickeys and joysticks; the edge tests compare
 * the two sets.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <atomic>

#include <allegro.h>

namespace orvel {

namespace {

bool InKeyRange(int key) { return key >= 0 && key < INPUT_KEY_COUNT; }

// Shifting 1u by 32 or more is undefined, so the joystick bit tests check the range first.
bool InBitRange(int bit) { return bit >= 0 && bit < 32; }

// The library reports a key's release as its code with this bit set.
const int LIBRARY_KEY_RELEASED = 0x80;

// Presses since the last frame's read. The library calls the hooks below from
// its own event thread as each key or button goes down, so a tap that is
// pressed and released between two frames, and never seen in the key and
// button tables, is kept here until the next read.
std::atomic<uint8_t> keysPressedSinceRead[INPUT_KEY_COUNT];
std::atomic<int> buttonsPressedSinceRead{0};

// Runs on the library's thread. Releases are not latched because the key table already shows the
// up state; codes with no slot are dropped.
void LatchKeyPress(int scancode) {
    if ((scancode & LIBRARY_KEY_RELEASED) != 0) {
        return;
    }
    const int slot = KeySlotFromLibraryKey(scancode);
    if (slot >= 0) {
        keysPressedSinceRead[slot] = 1;
    }
}

// The atomic OR keeps bits set by earlier events that have not been read yet; only the down flags
// are latched.
void LatchMouseButtonPress(int flags) {
    int buttons = 0;
    if ((flags & MOUSE_FLAG_LEFT_DOWN) != 0) {
        buttons |= 1;
    }
    if ((flags & MOUSE_FLAG_RIGHT_DOWN) != 0) {
        buttons |= 2;
    }
    if ((flags & MOUSE_FLAG_MIDDLE_DOWN) != 0) {
        buttons |= 4;
    }
    buttonsPressedSinceRead |= buttons;
}

// The game library's devices.
class LibraryInputSource : public InputSource {
public:
    // The hooks are plain variables of the library: set before or after the
    // devices are installed, they stay.
    LibraryInputSource() {
        // Every new source overwrites these hooks, and all sources share the file's latch tables,
        // so latched presses go to whichever source reads them first.
        keyboard_lowlevel_callback = LatchKeyPress;
        mouse_callback = LatchMouseButtonPress;
    }

    void ReadKeys(std::vector<uint8_t>& keys) override {
        if (keyboard_needs_poll()) {
            poll_keyboard();
        }
        // Walks library codes rather than slots and writes only codes that map to a slot; keys
        // must already hold INPUT_KEY_COUNT entries.
        for (int code = 0; code < KEY_MAX; ++code) {
            const int slot = KeySlotFromLibraryKey(code);
            if (slot >= 0) {
                keys[slot] = key[code] != 0 ? 1 : 0;
            }
        }
    }

    void ReadMouse(int& x, int& y, int& buttons) override {
        if (mouse_driver != nullptr && mouse_needs_poll()) {
            poll_mouse();
        }
        x = mouse_x;
        y = mouse_y;
        buttons = mouse_b;
    }

    void ReadPresses(std::vector<uint8_t>& keys, int& buttons) override {
        for (int slot = 0; slot < INPUT_KEY_COUNT; ++slot) {
            // exchange reads and clears in one step, so a press latched by the event thread
            // between a read and a clear is not lost.
            keys[slot] = keysPressedSinceRead[slot].exchange(0);
        }
        buttons = buttonsPressedSinceRead.exchange(0);
    }

    void ReadMickeys(int& x, int& y) override {
        x = 0;
        y = 0;
        if (mouse_driver != nullptr) {
            get_mouse_mickeys(&x, &y);
        }
    }

    std::vector<JoystickReading> ReadJoysticks() override {
        std::vector<JoystickReading> readings;
        if (num_joysticks <= 0) {
            return readings;
        }
        poll_joystick();
        for (int i = 0; i < num_joysticks; ++i) {
            const JOYSTICK_INFO& info = joy[i];
            JoystickReading reading;
            reading.digital = (info.flags & JOYFLAG_DIGITAL) != 0;
            for (int b = 0; b < info.num_buttons; ++b) {
                reading.buttons.push_back(info.button[b].b != 0);
            }
            for (int s = 0; s < info.num_sticks; ++s) {
                JoystickReading::Stick stick;
                stick.digital = (info.stick[s].flags & JOYFLAG_DIGITAL) != 0;
                for (int a = 0; a < info.stick[s].num_axis; ++a) {
                    JoystickReading::Axis axis;
                    axis.firstDirection = info.stick[s].axis[a].d1 != 0;
                    axis.secondDirection = info.stick[s].axis[a].d2 != 0;
                    stick.axes.push_back(axis);
                }
                reading.sticks.push_back(stick);
            }
            readings.push_back(reading);
        }
        return readings;
    }
};

}  // namespace

// Default for sources that latch nothing: the arguments come cleared, so leaving them means no
// extra presses.
void InputSource::ReadPresses(std::vector<uint8_t>&, int&) {}

std::shared_ptr<InputSource> CreateLibraryInputSource() {
    return std::make_shared<LibraryInputSource>();
}

Input::Input(std::shared_ptr<InputSource> source)
    : source(std::move(source)),
      keys(INPUT_KEY_COUNT, 0),
      previousKeys(INPUT_KEY_COUNT, 0),
      pressedKeys(INPUT_KEY_COUNT, 0) {
    // Reading once here gives the first Poll a real previous state, so a key held at start is not
    // reported as pressed; reading mickeys resets the counters so the first Poll's movement starts
    // from construction.
    this->source->ReadKeys(keys);
    this->source->ReadMouse(mouseX, mouseY, mouseButtons);
    previousMouseX = mouseX;
    previousMouseY = mouseY;
    this->source->ReadMickeys(mickeysX, mickeysY);
}

void Input::Poll() {
    PollKeysAndMouse();
    source->ReadMickeys(mickeysX, mickeysY);
    PollJoysticks();
}

void Input::PollKeysAndMouse() {
    // Swap rather than copy: the old current table becomes the previous one, and ReadKeys
    // overwrites the other.
    keys.swap(previousKeys);
    source->ReadKeys(keys);

    previousMouseButtons = mouseButtons;
    previousMouseX = mouseX;
    previousMouseY = mouseY;
    source->ReadMouse(mouseX, mouseY, mouseButtons);

    std::fill(pressedKeys.begin(), pressedKeys.end(), 0);
    int pressedButtons = 0;
    source->ReadPresses(pressedKeys, pressedButtons);
    for (int slot = 0; slot < INPUT_KEY_COUNT; ++slot) {
        // Example: a key tapped and let go between two polls is up in the table at both, but its
        // latched press sets it down here, so KeyPressed is true at this poll and KeyReleased at
        // the next.
        if (pressedKeys[slot] != 0 && keys[slot] == 0) {
            keys[slot] = 1;
        }
    }
    // The same merge for the mouse: a click shorter than a frame still makes IsMouseButtonPressed
    // true at this poll.
    mouseButtons |= pressedButtons;
}

uint32_t Input::JoystickMask(const JoystickReading& reading) {
    if (!reading.digital) {
        return 0;
    }
    uint32_t mask = 0;
    // Buttons past the sixteenth get no bit, which keeps them clear of the stick bits.
    const size_t buttonCount =
        std::min(reading.buttons.size(), static_cast<size_t>(INPUT_JOYSTICK_BUTTON_COUNT));
    for (size_t b = 0; b < buttonCount; ++b) {
        if (reading.buttons[b]) {
            mask |= 1u << b;
        }
    }
    // Only the first stick counts, and only when it is digital with two axes. Example: button 2
    // down and the stick pushed left give 0x4 | 0x4000000 = 0x4000004.
    if (!reading.sticks.empty()) {
        const JoystickReading::Stick& stick = reading.sticks[0];
        if (stick.digital && stick.axes.size() >= 2) {
            if (stick.axes[0].firstDirection) {
                mask |= JOYSTICK_LEFT;
            }
            if (stick.axes[0].secondDirection) {
                mask |= JOYSTICK_RIGHT;
            }
            if (stick.axes[1].secondDirection) {
                mask |= JOYSTICK_DOWN;
            }
            if (stick.axes[1].firstDirection) {
                mask |= JOYSTICK_UP;
            }
        }
    }
    return mask;
}

void Input::PollJoysticks() {
    previousCombinedJoystick = combinedJoystick;
    combinedJoystick = 0;
    const std::vector<JoystickReading> readings = source->ReadJoysticks();
    for (size_t i = 0; i < readings.size(); ++i) {
        const uint32_t mask = JoystickMask(readings[i]);
        // Joysticks past the fifth get no slot of their own but still add to the combined mask.
        if (i < INPUT_JOYSTICK_COUNT) {
            previousJoysticks[i] = joysticks[i];
            joysticks[i] = mask;
        }
        combinedJoystick |= mask;
    }
}

bool Input::KeyDown(int key) const { return InKeyRange(key) && keys[key] != 0; }

bool Input::KeyPressed(int key) const {
    return InKeyRange(key) && keys[key] != 0 && keys[key] != previousKeys[key];
}

bool Input::KeyReleased(int key) const {
    return InKeyRange(key) && previousKeys[key] != 0 && previousKeys[key] != keys[key];
}

bool Input::IsMouseButtonPressed(int mask) const {
    // mask may hold several bits: the test is true when any of them is down now and none was down
    // at the poll before.
    return (mouseButtons & mask) != 0 && (previousMouseButtons & mask) == 0;
}

bool Input::IsMouseButtonReleased(int mask) const {
    return (previousMouseButtons & mask) != 0 && (mouseButtons & mask) == 0;
}

bool Input::IsJoystickButtonPressed(int bit) const {
    if (!InBitRange(bit)) {
        return false;
    }
    const uint32_t mask = 1u << bit;
    // Tests the combined mask, so a press on any joystick counts.
    return (combinedJoystick & mask) != 0 && (previousCombinedJoystick & mask) == 0;
}

bool Input::IsJoystickButtonReleased(int bit) const {
    if (!InBitRange(bit)) {
        return false;
    }
    const uint32_t mask = 1u << bit;
    return (previousCombinedJoystick & mask) != 0 && (combinedJoystick & mask) == 0;
}

uint32_t Input::GetJoystickMask(int joystick) const {
    if (joystick < 0 || joystick >= INPUT_JOYSTICK_COUNT) {
        return 0;
    }
    return joysticks[joystick];
}

}  // namespace orvel
