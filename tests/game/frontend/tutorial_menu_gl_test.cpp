/*
 * Drives the tutorial menu, built from a screen file with four tutorial buttons, Back and Forward,
 * and machine leads for the four tutorials and Back. The menu reads the highest tutorial reached
 * from the settings group and dims the buttons past it. Choosing an open tutorial sets the current
 * level and isTutorialLevel before leaving; Back, by button or key, clears isTutorialLevel.
 */
#include <string>

#include "engine/core/key_codes.h"
#include "game/frontend/tutorial_menu.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace {

class TutorialMenuTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        std::string buttons;
        // Tutorial0 to Tutorial3 sit 90 pixels apart from x 10, on row 300.
        for (int n = 0; n < 4; ++n) {
            buttons += Button("Tutorial" + std::to_string(n), 10 + 90 * n, 300);
        }
        WriteFile("resources/Tutorial/TutorialMenu.txt",
                  "string type: \"SpriteMorph\"\nstring name: \"TutorialMenu\"\n"
                  "string animation: \"../picture.bbq\"\npoint extent: (800, 600)\n"
                  "point position: (0, 0)\nlist struct children\n{\n" +
                      buttons + Button("Back", 400, 300) + Button("Forward", 500, 300) + "}\n");
        // Forward gets no lead, so clicking it leads nowhere.
        SetMachine(Leads("TARNMOORE_STATE_TutorialMenu",
                         {"Tutorial0", "Tutorial1", "Tutorial2", "Tutorial3", "Back"}));
    }

    // Writes the setting the menu reads; without it the constructor throws, as the second test
    // shows.
    void SetTutorialsWon(int highest) {
        orvel::GlobalProperties()
            .GetProperties("TARNMOORE_Settings")
            ->SetInt("TARNMOORE_HighestTutorialLevelReached", highest);
    }
};

TEST_F(TutorialMenuTest, OffersTheTutorialsReachedAndStartsTheChosenOne) {
    // Button n is open when n is at most the highest reached: highest 1 opens Tutorial1 but not
    // Tutorial2, and highest 5 opens Tutorial2. Open buttons draw at alpha 255 and closed ones at
    // 128.
    const struct {
        int highest;
        const char* button;
        const char* next;  // "" when the button does not react
    } cases[] = {
        {0, "Tutorial0", "TO_Tutorial0"},
        {0, "Tutorial1", ""},
        {1, "Tutorial1", "TO_Tutorial1"},
        {1, "Tutorial2", ""},
        {3, "Tutorial3", "TO_Tutorial3"},
        {5, "Tutorial2", "TO_Tutorial2"},
        {0, "Forward", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.highest) + " " + c.button);
        SetTutorialsWon(c.highest);
        // Reset for each case so that a closed button can be seen leaving both values untouched.
        orvel::GlobalProperties().SetInt("TARNMOORE_CurrentLevel", -1);
        orvel::GlobalProperties().Erase("isTutorialLevel");
        const orvel::StatePtr screen = std::make_shared<TutorialMenu>();
        orvel::Morph& button = Find(screen, c.button);
        const bool open = *c.next != '\0';
        EXPECT_EQ(Alpha(button), open ? 255 : 128);
        EXPECT_EQ(NameOf(Click(screen, button)), c.next);
        if (open) {
            // The level is the button name's last digit, so Tutorial3 gives 3.
            EXPECT_EQ(orvel::GlobalProperties().GetInt("TARNMOORE_CurrentLevel"),
                      std::string(c.button).back() - '0');
            EXPECT_TRUE(orvel::GlobalProperties().GetBool("isTutorialLevel"));
        } else {
            // A closed button does not set the flag.
            EXPECT_FALSE(orvel::GlobalProperties().Contains("isTutorialLevel"));
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(TutorialMenuTest, ASettingsGroupWithoutTheTutorialProgressStopsTheMenu) {
    EXPECT_THROW(TutorialMenu(), orvel::ExceptionPropertyNotFound);
}

TEST_F(TutorialMenuTest, BackByButtonOrKeyLeavesTutorialMode) {
    SetTutorialsWon(0);
    // Key 0 stands for a click on the Back button; the others are the keys that go back.
    for (int key : {0, orvel::KEY_SLOT_ESCAPE, orvel::KEY_SLOT_LEFT, orvel::KEY_SLOT_BACKSPACE}) {
        SCOPED_TRACE(key);
        // Set before each case so that its clearing can be seen.
        orvel::GlobalProperties().SetBool("isTutorialLevel", true);
        const orvel::StatePtr screen = std::make_shared<TutorialMenu>();
        const orvel::StatePtr next =
            key == 0 ? Click(screen, Find(screen, "Back")) : PressKey(screen, key);
        EXPECT_EQ(NameOf(next), "TO_Back");
        EXPECT_FALSE(orvel::GlobalProperties().GetBool("isTutorialLevel"));
    }
}

}  // namespace
