#include "game/play/control_input.h"
#include "engine/core/key_codes.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/play/play_field.h"
#include "game/play/play_mode.h"
#include "tests/game/play/scripted_input.h"

namespace {

// Two snapshots: nothing the frame before, then `frame`.
class ControlInputTest : public ::testing::Test {
protected:
    const orvel::Input& After(const ScriptedFrame& frame) {
        source->frame = ScriptedFrame();
        input.Poll();
        source->frame = frame;
        input.Poll();
        return input;
    }

    static ScriptedFrame Stick(uint32_t bits) {
        ScriptedFrame frame;
        frame.joystick = bits;
        return frame;
    }

    static std::string Directions(const ThrustInput& thrust) {
        std::string text;
        text += thrust.up ? "U" : "";
        text += thrust.down ? "D" : "";
        text += thrust.left ? "L" : "";
        text += thrust.right ? "R" : "";
        return text;
    }

    std::shared_ptr<ScriptedInputSource> source = std::make_shared<ScriptedInputSource>();
    orvel::Input input{source};
    const HeldBackPresses none;
};

// The airship control mask against every device: which inputs move the
// airship (U D L R) and which switch its magnet.
TEST_F(ControlInputTest, AirshipMaskChoosesTheDevicesThatSteer) {
    const int everything =
        CONTROL_MOUSE | CONTROL_ARROW_KEYS | CONTROL_LETTER_KEYS | CONTROL_JOYSTICK;
    struct Case {
        int mask;
        ScriptedFrame frame;
        const char* thrust;
        bool magnet;
    };
    const Case cases[] = {
        // Arrow keys (bit 2), with the Ctrl keys for the magnet.
        {CONTROL_ARROW_KEYS, Keys({orvel::KEY_SLOT_UP, orvel::KEY_SLOT_LEFT}), "UL", false},
        {CONTROL_ARROW_KEYS, Keys({orvel::KEY_SLOT_DOWN, orvel::KEY_SLOT_RIGHT}), "DR", false},
        {CONTROL_ARROW_KEYS, Keys({orvel::KEY_SLOT_W, orvel::KEY_SLOT_D}), "", false},
        {CONTROL_ARROW_KEYS, Keys({orvel::KEY_SLOT_LEFT_CTRL}), "", true},
        {CONTROL_ARROW_KEYS, Keys({orvel::KEY_SLOT_RIGHT_CTRL}), "", true},
        {CONTROL_ARROW_KEYS, Stick(orvel::JOYSTICK_UP | 1u), "", false},
        // Letter keys (bit 4): thrust only.
        {CONTROL_LETTER_KEYS, Keys({orvel::KEY_SLOT_W, orvel::KEY_SLOT_A}), "UL", false},
        {CONTROL_LETTER_KEYS, Keys({orvel::KEY_SLOT_S, orvel::KEY_SLOT_D}), "DR", false},
        {CONTROL_LETTER_KEYS, Keys({orvel::KEY_SLOT_UP, orvel::KEY_SLOT_LEFT_CTRL}), "", false},
        // Joystick (bit 0x20): directions and button 1.
        {CONTROL_JOYSTICK, Stick(orvel::JOYSTICK_UP | orvel::JOYSTICK_RIGHT), "UR", false},
        {CONTROL_JOYSTICK, Stick(orvel::JOYSTICK_DOWN | orvel::JOYSTICK_LEFT), "DL", false},
        {CONTROL_JOYSTICK, Stick(1u), "", true},
        {CONTROL_JOYSTICK, Keys({orvel::KEY_SLOT_UP, orvel::KEY_SLOT_W, orvel::KEY_SLOT_LEFT_CTRL}),
         "", false},
        // The mouse (bit 1) has no thrust or magnet keys; none at all is 0.
        {CONTROL_MOUSE, Keys({orvel::KEY_SLOT_UP, orvel::KEY_SLOT_W, orvel::KEY_SLOT_LEFT_CTRL}),
         "", false},
        {0, Keys({orvel::KEY_SLOT_UP, orvel::KEY_SLOT_W, orvel::KEY_SLOT_LEFT_CTRL}), "", false},
        // Devices add up.
        {everything, Keys({orvel::KEY_SLOT_UP, orvel::KEY_SLOT_S}), "UD", false},
        {everything, Stick(orvel::JOYSTICK_LEFT | 1u), "L", true},
    };
    for (const Case& c : cases) {
        const orvel::Input& now = After(c.frame);
        EXPECT_EQ(Directions(HeldThrust(now, c.mask, none)), c.thrust) << "mask " << c.mask;
        EXPECT_EQ(MagnetEdges(now, c.mask, none).pressed, c.magnet) << "mask " << c.mask;
        EXPECT_FALSE(MagnetEdges(now, c.mask, none).released);
    }
}

TEST_F(ControlInputTest, ThrustIsHeldButTheMagnetWorksOnEdges) {
    const ScriptedFrame held = Keys({orvel::KEY_SLOT_UP, orvel::KEY_SLOT_LEFT_CTRL});
    After(held);
    source->frame = held;
    input.Poll();
    EXPECT_EQ(Directions(HeldThrust(input, CONTROL_ARROW_KEYS, none)), "U");
    EXPECT_FALSE(MagnetEdges(input, CONTROL_ARROW_KEYS, none).pressed);
    source->frame = ScriptedFrame();
    input.Poll();
    EXPECT_TRUE(MagnetEdges(input, CONTROL_ARROW_KEYS, none).released);

    // Both Ctrl keys down, then one let go: one press, one release.
    source->frame = Keys({orvel::KEY_SLOT_LEFT_CTRL, orvel::KEY_SLOT_RIGHT_CTRL});
    input.Poll();
    EXPECT_TRUE(MagnetEdges(input, CONTROL_ARROW_KEYS, none).pressed);
    source->frame = Keys({orvel::KEY_SLOT_LEFT_CTRL});
    input.Poll();
    EXPECT_FALSE(MagnetEdges(input, CONTROL_ARROW_KEYS, none).pressed);
    EXPECT_TRUE(MagnetEdges(input, CONTROL_ARROW_KEYS, none).released);
}

// A key or the magnet button held back at the poll it went down stays held
// back until a poll has seen it up: held on it does not thrust, and its
// coming up switches no magnet. Pressed again it works as ever, and so do
// the keys beside it all along.
TEST_F(ControlInputTest, HeldBackPressesWaitUntilTheyHaveComeUp) {
    const int control = CONTROL_ARROW_KEYS | CONTROL_JOYSTICK;
    ScriptedFrame leftAndButton = Keys({orvel::KEY_SLOT_LEFT});
    leftAndButton.joystick = 1u;
    leftAndButton.mouseButtons = 1;
    ScriptedFrame leftButtonAndUp = leftAndButton;
    leftButtonAndUp.keys.insert(orvel::KEY_SLOT_UP);
    struct Step {
        const char* what;
        ScriptedFrame frame;
        const char* thrust;
        bool magnetPressed;
        bool magnetReleased;
        bool mouseHeldBack;
    };
    const Step steps[] = {
        {"held on, with Up pressed", leftButtonAndUp, "U", false, false, true},
        {"held on", leftAndButton, "", false, false, true},
        {"coming up", ScriptedFrame(), "", false, false, true},
        {"pressed again", leftAndButton, "L", true, false, false},
        {"coming up again", ScriptedFrame(), "", false, true, false},
    };
    After(leftAndButton);
    HeldBackPresses heldBack;
    heldBack.HoldBackKey(orvel::KEY_SLOT_LEFT);
    heldBack.HoldBackMagnetButton();
    heldBack.HoldBackMouseButton();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        source->frame = step.frame;
        input.Poll();
        heldBack.LetGoOfReleased(input);
        EXPECT_EQ(Directions(HeldThrust(input, control, heldBack)), step.thrust);
        EXPECT_EQ(MagnetEdges(input, control, heldBack).pressed, step.magnetPressed);
        EXPECT_EQ(MagnetEdges(input, control, heldBack).released, step.magnetReleased);
        EXPECT_EQ(heldBack.HoldsMouseButton(), step.mouseHeldBack);
    }
}

// The purchase control mask against the two key rows, for each side:
// which products (bit i for product i) a press buys.
TEST_F(ControlInputTest, PurchaseMaskChoosesTheKeyRowsThatBuy) {
    struct Case {
        int mask;
        int team;
        int key;
        uint32_t products;
    };
    const Case cases[] = {
        {CONTROL_NUMBER_ROW, TEAM_GOOD, orvel::KEY_SLOT_NUMBER_ROW_1 + 2, 1u << 2},
        {CONTROL_NUMBER_ROW, TEAM_GOOD, orvel::KEY_SLOT_KEYPAD_1 + 2, 0},
        {CONTROL_KEYPAD, TEAM_GOOD, orvel::KEY_SLOT_KEYPAD_1 + 7, 1u << 7},
        {CONTROL_KEYPAD, TEAM_GOOD, orvel::KEY_SLOT_NUMBER_ROW_1, 0},
        {CONTROL_MOUSE, TEAM_GOOD, orvel::KEY_SLOT_NUMBER_ROW_1, 0},
        {CONTROL_MOUSE | CONTROL_KEYPAD | CONTROL_NUMBER_ROW, TEAM_GOOD,
         orvel::KEY_SLOT_NUMBER_ROW_1 + 4, 1u << 4},
        // Side 2 reads the bits the other way round.
        {CONTROL_KEYPAD, TEAM_BAD, orvel::KEY_SLOT_NUMBER_ROW_1 + 2, 1u << 2},
        {CONTROL_KEYPAD, TEAM_BAD, orvel::KEY_SLOT_KEYPAD_1 + 2, 0},
        {CONTROL_NUMBER_ROW, TEAM_BAD, orvel::KEY_SLOT_KEYPAD_1 + 5, 1u << 5},
        {CONTROL_NUMBER_ROW, TEAM_BAD, orvel::KEY_SLOT_NUMBER_ROW_1 + 5, 0},
        {0, TEAM_BAD, orvel::KEY_SLOT_NUMBER_ROW_1, 0},
        // The ninth key of each row buys nothing.
        {CONTROL_KEYPAD | CONTROL_NUMBER_ROW, TEAM_GOOD, orvel::KEY_SLOT_NUMBER_ROW_1 + 8, 0},
        {CONTROL_KEYPAD | CONTROL_NUMBER_ROW, TEAM_GOOD, orvel::KEY_SLOT_KEYPAD_1 + 8, 0},
    };
    for (const Case& c : cases) {
        const orvel::Input& now = After(Keys({c.key}));
        EXPECT_EQ(PurchaseKeysPressed(now, c.mask, c.team), c.products)
            << "mask " << c.mask << " team " << c.team << " key " << c.key;
    }
    // Held keys buy once.
    After(Keys({orvel::KEY_SLOT_NUMBER_ROW_1}));
    input.Poll();
    EXPECT_EQ(PurchaseKeysPressed(input, CONTROL_NUMBER_ROW, TEAM_GOOD), 0u);
}

TEST(PurchaseBarTest, ButtonsSplitTheBarAtTheirEdges) {
    const struct {
        int x;
        int y;
        int slot;
    } cases[] = {
        {143, 10, -1}, {144, 10, 0},  {180, 10, 0},   {181, 10, 1}, {216, 10, 1}, {217, 10, 2},
        {276, 10, 2},  {277, 10, 3},  {328, 10, 3},   {329, 10, 4}, {350, 10, 4}, {351, 10, 5},
        {400, 10, 5},  {401, 10, 6},  {430, 10, 6},   {431, 10, 7}, {484, 10, 7}, {485, 10, -1},
        {200, 71, 1},  {200, 72, -1}, {200, 300, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PurchaseSlotAt(c.x, c.y), c.slot) << c.x << ", " << c.y;
    }
}

}  // namespace
