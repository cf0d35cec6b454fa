/*
 * Drives orvel::Input through a fake InputSource. Each test sets the key table, mouse state, press
 * latches, mickeys and joystick readings before calling Poll, then checks what Input reports for
 * that poll: held state, press and release edges, mouse position and its previous value, and
 * joystick bit masks. The fake's ReadPresses and ReadMickeys hand over what built up since the
 * last read and then reset, so a tap between two polls is seen once. The last two tests use the
 * library-backed source from CreateLibraryInputSource and the Allegro callbacks it sets.
 */
#include "engine/core/input.h"

#include <functional>

#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// A device source whose state the test sets between polls.
class FakeInputSource : public orvel::InputSource {
public:
    void ReadKeys(std::vector<uint8_t>& table) override { table = keys; }
    void ReadMouse(int& x, int& y, int& b) override {
        x = mouseX;
        y = mouseY;
        b = buttons;
    }
    // Hands over the latched presses and clears them, so each latched press reaches only the next
    // read.
    void ReadPresses(std::vector<uint8_t>& table, int& b) override {
        table = pressedKeys;
        b = pressedButtons;
        pressedKeys.assign(orvel::INPUT_KEY_COUNT, 0);
        pressedButtons = 0;
    }
    // Movement since the last read, then reset to zero.
    void ReadMickeys(int& x, int& y) override {
        x = mickeysX;
        y = mickeysY;
        mickeysX = 0;
        mickeysY = 0;
    }
    std::vector<orvel::JoystickReading> ReadJoysticks() override { return joysticks; }

    // A key or button goes down: it is down now and pressed since the last read.
    void Press(int key) {
        keys[key] = 1;
        pressedKeys[key] = 1;
    }
    // button is a bit mask; Click ORs it into both the held and the latched buttons.
    void Click(int button) {
        buttons |= button;
        pressedButtons |= button;
    }

    std::vector<uint8_t> keys = std::vector<uint8_t>(orvel::INPUT_KEY_COUNT, 0);
    std::vector<uint8_t> pressedKeys = std::vector<uint8_t>(orvel::INPUT_KEY_COUNT, 0);
    int pressedButtons = 0;
    int mouseX = 0;
    int mouseY = 0;
    int buttons = 0;
    int mickeysX = 0;
    int mickeysY = 0;
    std::vector<orvel::JoystickReading> joysticks;
};

struct InputFixture : ::testing::Test {
    // source is declared first so it exists when input is built from it; the test keeps it to
    // change state between polls.
    std::shared_ptr<FakeInputSource> source = std::make_shared<FakeInputSource>();
    orvel::Input input{source};
};

// One digital stick with two axes and every button up; the mask tests show that stick directions
// need both digital flags and at least two axes.
orvel::JoystickReading DigitalJoystick(int buttonCount) {
    orvel::JoystickReading reading;
    reading.digital = true;
    reading.buttons.assign(buttonCount, false);
    orvel::JoystickReading::Stick stick;
    stick.digital = true;
    stick.axes.resize(2);
    reading.sticks.push_back(stick);
    return reading;
}

}  // namespace

TEST_F(InputFixture, HeldKeyIsPressedOnceAndReleasedOnce) {
    // Key state per poll, and the edges expected after that poll.
    struct Frame {
        bool down;
        bool pressed;
        bool released;
    };
    const Frame frames[] = {
        {true, true, false},  {true, false, false},  {true, false, false},
        {false, false, true}, {false, false, false}, {true, true, false},
    };
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        SCOPED_TRACE(i);
        // Only the held table changes here, with no latched presses, so the edges come from
        // comparing held state between polls.
        source->keys[KEY_SPACE] = frames[i].down ? 1 : 0;
        input.Poll();
        EXPECT_EQ(input.KeyDown(KEY_SPACE), frames[i].down);
        EXPECT_EQ(input.KeyPressed(KEY_SPACE), frames[i].pressed);
        EXPECT_EQ(input.KeyReleased(KEY_SPACE), frames[i].released);
        EXPECT_FALSE(input.KeyPressed(KEY_ESC));
    }
}

// Presses and releases between polls: what the player did, then the edges
// seen at that poll.
TEST_F(InputFixture, EveryPressBetweenTwoPollsIsSeenAtTheNext) {
    enum Event { PRESS, RELEASE };
    struct Frame {
        const char* what;
        std::vector<Event> events;
        bool down;
        bool pressed;
        bool released;
    };
    // A tap shorter than a frame counts as down at the poll that sees it, from the latch alone,
    // and as released at the next poll. A press latched again while the key is still held is not a
    // new press.
    const Frame frames[] = {
        {"nothing yet", {}, false, false, false},
        {"a tap shorter than a frame", {PRESS, RELEASE}, true, true, false},
        {"its release", {}, false, false, true},
        {"two taps in one frame", {PRESS, RELEASE, PRESS, RELEASE}, true, true, false},
        {"their release", {}, false, false, true},
        {"pressed and held", {PRESS}, true, true, false},
        {"still held, the press repeated", {PRESS}, true, false, false},
        {"released", {RELEASE}, false, false, true},
        {"idle", {}, false, false, false},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        for (Event event : frame.events) {
            if (event == PRESS) {
                source->Press(KEY_SPACE);
                source->Click(2);
            } else {
                // A release clears the held key and every held mouse button but leaves the
                // latches.
                source->keys[KEY_SPACE] = 0;
                source->buttons = 0;
            }
        }
        input.Poll();
        EXPECT_EQ(input.KeyDown(KEY_SPACE), frame.down);
        EXPECT_EQ(input.KeyPressed(KEY_SPACE), frame.pressed);
        EXPECT_EQ(input.KeyReleased(KEY_SPACE), frame.released);
        EXPECT_EQ(input.IsMouseButtonPressed(2), frame.pressed);
        EXPECT_EQ(input.IsMouseButtonReleased(2), frame.released);
        EXPECT_EQ(input.GetMouseButtons() == 2, frame.down);
        EXPECT_FALSE(input.KeyDown(KEY_ESC));
        EXPECT_FALSE(input.IsMouseButtonPressed(1));
    }
}

TEST_F(InputFixture, KeysOutOfRangeAnswerFalse) {
    source->keys.assign(orvel::INPUT_KEY_COUNT, 1);
    input.Poll();
    // Every slot holds 1, yet these all answer false. 126 is the highest library code mapped in
    // the next test, which shows that KeyDown and its siblings take slots, not library codes.
    for (int key : {-1, orvel::INPUT_KEY_COUNT, 126, 1000}) {
        EXPECT_FALSE(input.KeyDown(key)) << key;
        EXPECT_FALSE(input.KeyPressed(key)) << key;
        EXPECT_FALSE(input.KeyReleased(key)) << key;
    }
    // The last slot is in range, and it counts as pressed because the constructor saw it up.
    EXPECT_TRUE(input.KeyPressed(orvel::INPUT_KEY_COUNT - 1));
}

TEST(InputTest, LibraryKeyCodesMapIntoTheTable) {
    // In these cases codes up to 102 keep their number, 103 and 114 have no slot, 115, 117 and 126
    // move down by 12, and 127 and -1 have none.
    const struct {
        int library;
        int slot;
    } cases[] = {
        {0, 0},     {59, 59},   {102, 102}, {103, -1}, {114, -1},
        {115, 103}, {117, 105}, {126, 114}, {127, -1}, {-1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orvel::KeySlotFromLibraryKey(c.library), c.slot) << c.library;
    }
}

TEST_F(InputFixture, ConstructorTakesTheCurrentStateAsNow) {
    source->keys[KEY_ESC] = 1;
    source->mouseX = 40;
    source->mouseY = 30;
    source->buttons = 1;
    source->mickeysX = 5;
    // The constructor reads the source once: held state counts as newly pressed against an all-up
    // before, the previous mouse position equals the current one, and the mickeys are read.
    orvel::Input fresh(source);
    EXPECT_TRUE(fresh.KeyPressed(KEY_ESC));
    EXPECT_TRUE(fresh.IsMouseButtonPressed(1));
    EXPECT_EQ(fresh.GetMouseX(), 40);
    EXPECT_EQ(fresh.GetPreviousMouseX(), 40);
    EXPECT_EQ(fresh.GetPreviousMouseY(), 30);
    EXPECT_EQ(fresh.GetMickeysX(), 5);
    EXPECT_EQ(fresh.GetCombinedJoystickMask(), 0u);
}

TEST_F(InputFixture, MouseButtonEdgesAndPosition) {
    struct Frame {
        int buttons;
        int mask;
        bool pressed;
        bool released;
    };
    // Each mask asks about some buttons. Buttons 3 after 1 is a new press of 2 but not of 1, and 2
    // after 3 releases 1. Mask 5 on buttons 4 after 0 is pressed because 4 went down, though 1 did
    // not.
    const Frame frames[] = {
        {1, 1, true, false}, {1, 1, false, false}, {3, 2, true, false}, {3, 1, false, false},
        {2, 1, false, true}, {0, 2, false, true},  {4, 5, true, false}, {1, 4, false, true},
    };
    int x = 0;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.buttons);
        source->buttons = frame.buttons;
        // x rises by one each poll, so the previous position is always one less.
        source->mouseX = ++x;
        input.Poll();
        EXPECT_EQ(input.IsMouseButtonPressed(frame.mask), frame.pressed);
        EXPECT_EQ(input.IsMouseButtonReleased(frame.mask), frame.released);
        EXPECT_EQ(input.GetMouseX(), x);
        EXPECT_EQ(input.GetPreviousMouseX(), x - 1);
    }
}

TEST(InputTest, JoystickMasks) {
    struct Case {
        const char* name;
        std::function<void(orvel::JoystickReading&)> set;
        uint32_t mask;
    };
    // Buttons 0 to 15 fill the low sixteen bits, and higher buttons add nothing. The stick bits
    // come from axis 1 (up, down) and axis 0 (left, right), and only on a digital joystick with a
    // digital stick of at least two axes. An analogue joystick gives 0 even for its buttons.
    const Case cases[] = {
        {"nothing down", [](orvel::JoystickReading&) {}, 0u},
        {"button 0", [](orvel::JoystickReading& r) { r.buttons[0] = true; }, 0x1u},
        {"button 15", [](orvel::JoystickReading& r) { r.buttons[15] = true; }, 0x8000u},
        {"buttons 16 to 31 never reach the stick bits",
         [](orvel::JoystickReading& r) {
             for (int b = 16; b < 32; ++b) {
                 r.buttons[b] = true;
             }
         },
         0u},
        {"stick up", [](orvel::JoystickReading& r) { r.sticks[0].axes[1].firstDirection = true; },
         orvel::JOYSTICK_UP},
        {"stick down",
         [](orvel::JoystickReading& r) { r.sticks[0].axes[1].secondDirection = true; },
         orvel::JOYSTICK_DOWN},
        {"stick left", [](orvel::JoystickReading& r) { r.sticks[0].axes[0].firstDirection = true; },
         orvel::JOYSTICK_LEFT},
        {"stick right and button 2",
         [](orvel::JoystickReading& r) {
             r.sticks[0].axes[0].secondDirection = true;
             r.buttons[2] = true;
         },
         orvel::JOYSTICK_RIGHT | 0x4u},
        {"analogue joystick",
         [](orvel::JoystickReading& r) {
             r.digital = false;
             r.buttons[0] = true;
             r.sticks[0].axes[0].firstDirection = true;
         },
         0u},
        {"analogue stick",
         [](orvel::JoystickReading& r) {
             r.sticks[0].digital = false;
             r.sticks[0].axes[0].firstDirection = true;
         },
         0u},
        {"stick with one axis",
         [](orvel::JoystickReading& r) {
             r.sticks[0].axes.resize(1);
             r.sticks[0].axes[0].firstDirection = true;
         },
         0u},
        {"no stick", [](orvel::JoystickReading& r) { r.sticks.clear(); }, 0u},
    };
    for (const Case& c : cases) {
        // 32 buttons, so the cases can set buttons 16 to 31.
        orvel::JoystickReading reading = DigitalJoystick(32);
        c.set(reading);
        EXPECT_EQ(orvel::Input::JoystickMask(reading), c.mask) << c.name;
    }
}

TEST_F(InputFixture, NoJoystickLeavesEveryMaskZero) {
    input.Poll();
    input.Poll();
    EXPECT_EQ(input.GetCombinedJoystickMask(), 0u);
    EXPECT_EQ(input.GetPreviousCombinedJoystickMask(), 0u);
    for (int bit = 0; bit < 32; ++bit) {
        EXPECT_FALSE(input.IsJoystickButtonPressed(bit));
    }
}

TEST_F(InputFixture, JoystickEdgesUseTheCombinedMaskOfAllJoysticks) {
    // Seven copies of a four-button joystick; GetJoystickMask(6) stays 0 while the combined mask
    // sees joystick 6, and the edges follow the combined mask.
    source->joysticks.assign(7, DigitalJoystick(4));
    source->joysticks[1].buttons[3] = true;
    source->joysticks[6].buttons[1] = true;  // beyond the fifth: combined only
    input.Poll();
    EXPECT_EQ(input.GetJoystickMask(1), 0x8u);
    EXPECT_EQ(input.GetJoystickMask(6), 0u);
    // 0xA is bit 3 from joystick 1 and bit 1 from joystick 6.
    EXPECT_EQ(input.GetCombinedJoystickMask(), 0xAu);
    EXPECT_TRUE(input.IsJoystickButtonPressed(3));
    EXPECT_TRUE(input.IsJoystickButtonPressed(1));
    EXPECT_FALSE(input.IsJoystickButtonReleased(3));

    // Bit 3 goes up, so it is released; bit 1 stays down, so it has no edge.
    source->joysticks[1].buttons[3] = false;
    input.Poll();
    EXPECT_FALSE(input.IsJoystickButtonPressed(3));
    EXPECT_TRUE(input.IsJoystickButtonReleased(3));
    EXPECT_FALSE(input.IsJoystickButtonPressed(1));
    EXPECT_FALSE(input.IsJoystickButtonReleased(1));

    // Bits outside 0 to 31 answer false.
    for (int bit : {-1, 32, 33, 64}) {
        EXPECT_FALSE(input.IsJoystickButtonPressed(bit)) << bit;
        EXPECT_FALSE(input.IsJoystickButtonReleased(bit)) << bit;
    }
}

TEST_F(InputFixture, MickeysAreTheMovementSinceTheLastPoll) {
    source->mickeysX = 3;
    source->mickeysY = -2;
    input.Poll();
    EXPECT_EQ(input.GetMickeysX(), 3);
    EXPECT_EQ(input.GetMickeysY(), -2);
    // The fake reset its counts at the first read, so the second poll gets 0.
    input.Poll();
    EXPECT_EQ(input.GetMickeysX(), 0);
}

// The library tells of each key and button as it goes down, from its event
// thread; a tap that starts and ends between two frames never shows in its
// key and button tables, only there.
TEST(InputTest, LibrarySourceKeepsATapBetweenTwoFrames) {
    orvel::Input input(orvel::CreateLibraryInputSource());
    // Both Allegro callbacks must be set once the source exists; the test calls them directly in
    // place of the library.
    ASSERT_NE(keyboard_lowlevel_callback, nullptr);
    ASSERT_NE(mouse_callback, nullptr);
    input.Poll();
    keyboard_lowlevel_callback(KEY_SPACE);
    // A scancode with 0x80 set is that key's release, so each key here goes down and up before the
    // next poll.
    keyboard_lowlevel_callback(KEY_SPACE | 0x80);
    keyboard_lowlevel_callback(KEY_LCONTROL);
    keyboard_lowlevel_callback(KEY_LCONTROL | 0x80);
    // The right button goes down and up within the same frame; Input reports it as button 2.
    mouse_callback(MOUSE_FLAG_MOVE | MOUSE_FLAG_RIGHT_DOWN);
    mouse_callback(MOUSE_FLAG_RIGHT_UP);
    input.Poll();
    EXPECT_TRUE(input.KeyPressed(KEY_SPACE));
    EXPECT_TRUE(input.KeyPressed(orvel::KeySlotFromLibraryKey(KEY_LCONTROL)));
    EXPECT_FALSE(input.KeyPressed(KEY_ESC));
    EXPECT_TRUE(input.IsMouseButtonPressed(2));
    // Left and middle, bits 1 and 4, were never touched.
    EXPECT_FALSE(input.IsMouseButtonPressed(1 | 4));

    // At the next poll the taps read as released and no longer as pressed.
    input.Poll();
    EXPECT_TRUE(input.KeyReleased(KEY_SPACE));
    EXPECT_TRUE(input.IsMouseButtonReleased(2));
    EXPECT_FALSE(input.KeyPressed(KEY_SPACE));
}

// The snapshot is made before the game library starts; its values are zeros.
TEST(InputTest, LibrarySourceBeforeTheLibraryStartsReadsZeros) {
    orvel::Input input(orvel::CreateLibraryInputSource());
    input.Poll();
    for (int key = 0; key < orvel::INPUT_KEY_COUNT; ++key) {
        EXPECT_FALSE(input.KeyDown(key));
    }
    EXPECT_EQ(input.GetMouseButtons(), 0);
    EXPECT_EQ(input.GetCombinedJoystickMask(), 0u);
}
