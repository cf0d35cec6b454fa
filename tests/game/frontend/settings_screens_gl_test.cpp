/*
 * Builds an options screen and a pause menu from property text written into the test folder,
 * drives them with simulated clicks, keys and frames, and checks the global TARNMOORE_Settings
 * struct, the registry and the frame each switch shows. SetUp writes the switch pictures, both
 * screen files and a state machine whose triggers name probe states. It also points
 * XDG_CONFIG_HOME at the test folder and seeds four settings. Each test then makes fresh screens
 * through MakeScreen. A switch shows off as frame 0 and on as frame 1, and making and dropping an
 * options screen saves the settings, which the restart test relies on.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "engine/core/key_codes.h"
#include "engine/ui/sprite_morph.h"
#include "game/frontend/options_state.h"
#include "game/frontend/pause_menu.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace {

// One child entry of a screen file: a SpriteMorph named `name` at (x, y) that takes its frames
// from switch.txt and is lit by a SpriteMorphHighlighter.
std::string Switch(const char* name, int x, int y) {
    return std::string("{\nstring type: \"SpriteMorph\"\nstring name: \"") + name +
           "\"\nstring animation: \"../switch.txt\"\nstring highlighter: "
           "\"SpriteMorphHighlighter\"\npoint position: (" +
           std::to_string(x) + ", " + std::to_string(y) + ")\n}\n";
}

// The screen file: a root SpriteMorph holding one child named `name` at (0, 0), whose own children
// are the concatenated `rows`. Each switch therefore sits two levels below the root, and Find must
// reach it there by name.
std::string Panel(const char* name, const std::string& rows) {
    return std::string(
               "string type: \"SpriteMorph\"\nstring animation: \"../picture.bbq\"\n"
               "point position: (0, 0)\nlist struct children\n{\n{\n"
               "string type: \"SpriteMorph\"\nstring name: \"") +
           name +
           "\"\nstring animation: \"../picture.bbq\"\npoint position: (0, 0)\n"
           "list struct children\n{\n" +
           rows + "}\n}\n}\n";
}

// A trigger struct whose state is TO_ plus its name; for example, Trigger("Back") leads to
// TO_Back, which NameOf reports after the click.
std::string Trigger(const std::string& trigger) {
    return "struct " + trigger + "\n{\nstring state: \"TO_" + trigger + "\"\n}\n";
}

// The options screen and the pause menu over a level (a probe named
// "TEST_Game"), with their switches in flat two-frame pictures and the
// settings folder in the test's folder.
class SettingsScreensTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        WriteFile("resources/switch_0.bbq", FlatBbq(40, 20, Rgb{60, 60, 60}));
        WriteFile("resources/switch_1.bbq", FlatBbq(40, 20, Rgb{250, 210, 90}));
        // Two frames, which FrameOf reads as 0 for off and 1 for on. Their reds, 60 and 250, both
        // differ from the 255 that the tests read as the highlight.
        WriteFile("resources/switch.txt",
                  "list string frames\n{\n\"switch_0.bbq\"\n\"switch_1.bbq\"\n}\nfloat fps: 0\n");
        WriteFile("resources/Options/Options.txt",
                  Panel("OptionsMenu",
                        Switch("Music", 300, 40) + Switch("SoundEffects", 300, 100) +
                            Switch("MagnetToggle", 300, 160) + Switch("MagnetHoldDown", 300, 220) +
                            Button("MagnetButton", 20, 160) + Button("Back", 100, 400) +
                            Button("Forward", 300, 400) + Button("Skip", 500, 400)));
        WriteFile(
            "resources/PauseMenu/PauseMenu.txt",
            Panel("PauseMenu", Switch("Music", 300, 40) + Switch("SoundEffects", 300, 90) +
                                   Switch("Tutorial", 300, 140) + Switch("MagnetToggle", 300, 190) +
                                   Switch("MagnetHoldDown", 300, 240) +
                                   Button("ResetTutorial", 20, 300) + Button("Resume", 200, 300) +
                                   Button("Help", 20, 360) + Button("Quit", 200, 360)));
        // Options' Back and Forward and the level's Help and Quit each lead to a TO_ state made by
        // Probe. Skip has no trigger here, which is why the options test expects it dimmed and
        // inert.
        SetMachine("struct TARNMOORE_STATE_Options\n{\n" + Trigger("Back") + Trigger("Forward") +
                   "}\nstruct TEST_Game\n{\n" + Trigger("Help") + Trigger("Quit") + "}\n" +
                   Probe("Back") + Probe("Forward") + Probe("Help") + Probe("Quit"));
        // Saves and LoadSettings then use a folder inside the test folder; the restart test later
        // repoints this at a plain file.
        setenv("XDG_CONFIG_HOME", (folder->GetPath() / "config").string().c_str(), 1);
        // Every switch starts on; each case of the first test sets its own value again before it
        // makes a screen.
        Settings().SetInt("TARNMOORE_Music", 1);
        Settings().SetInt("TARNMOORE_SoundEffects", 1);
        Settings().SetInt("TARNMOORE_MagnetToggle", 1);
        Settings().SetInt("TUTORIAL_DIALOG_Enabled", 1);
        // The pause menu is made over this probe, so its Help and Quit resolve through the
        // TEST_Game triggers.
        game = std::make_shared<ProbeState>(PropertyKey("TEST_Game"));
    }
    void TearDown() override {
        orvel::Attributes& registry = orvel::GlobalProperties();
        // The registry outlives each test, so global keys these tests can leave set are erased
        // here.
        for (const char* key : {"Resume", "GoodVehicleStopped", "spawnedUnit"}) {
            registry.Erase(key);
        }
        unsetenv("XDG_CONFIG_HOME");
        FrontendTest::TearDown();
    }

    static orvel::Properties& Settings() {
        // Returns whatever struct the name holds at the moment of the call, so after the restart
        // test swaps in an empty struct and calls LoadSettings, it reads the reloaded values.
        return *orvel::GlobalProperties().GetProperties("TARNMOORE_Settings");
    }
    orvel::StatePtr MakeScreen(const std::string& which) {
        // Any name but "Options" makes a PauseMenu over `game`.
        if (which == "Options") {
            return std::make_shared<OptionsState>();
        }
        return std::make_shared<PauseMenu>(game);
    }
    static int FrameOf(const orvel::StatePtr& screen, const char* name) {
        // The dynamic_cast on a reference throws std::bad_cast when the named morph is no
        // SpriteMorph, which fails the test.
        return dynamic_cast<orvel::SpriteMorph&>(Find(screen, name)).GetSprite().GetFrame();
    }

    std::shared_ptr<ProbeState> game;
};

TEST_F(SettingsScreensTest, SwitchesChangeTheSettingsAndShowThem) {
    // Each case sets a setting, clicks a switch, then reads the setting and the frame of `shown`.
    // The first row shows that any nonzero value counts as on: 5 becomes 0 after one click. The
    // magnet rows show one setting through two switches. Clicking MagnetToggle at 1 keeps 1 and
    // turns MagnetHoldDown to frame 0. Clicking MagnetHoldDown writes 0.
    const struct {
        const char* screen;
        const char* setting;
        int before;
        const char* clicked;
        int after;
        const char* shown;  // the switch that shows the new value
        int frame;
    } cases[] = {
        {"Options", "TARNMOORE_Music", 5, "Music", 0, "Music", 0},
        {"Options", "TARNMOORE_Music", 0, "Music", 1, "Music", 1},
        {"Options", "TARNMOORE_SoundEffects", 1, "SoundEffects", 0, "SoundEffects", 0},
        {"Options", "TARNMOORE_MagnetToggle", 1, "MagnetToggle", 1, "MagnetHoldDown", 0},
        {"Options", "TARNMOORE_MagnetToggle", 1, "MagnetHoldDown", 0, "MagnetToggle", 0},
        {"PauseMenu", "TARNMOORE_MagnetToggle", 0, "MagnetToggle", 1, "MagnetToggle", 1},
        {"PauseMenu", "TARNMOORE_Music", 1, "Music", 0, "Music", 0},
        {"PauseMenu", "TARNMOORE_SoundEffects", 0, "SoundEffects", 1, "SoundEffects", 1},
        {"PauseMenu", "TUTORIAL_DIALOG_Enabled", 1, "Tutorial", 0, "Tutorial", 0},
        {"PauseMenu", "TUTORIAL_DIALOG_Enabled", 0, "Tutorial", 1, "Tutorial", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.clicked);
        Settings().SetInt(c.setting, c.before);
        const orvel::StatePtr screen = MakeScreen(c.screen);
        // A switch click keeps the screen, so Click returns no next state.
        EXPECT_EQ(Click(screen, Find(screen, c.clicked)), nullptr);
        EXPECT_EQ(Settings().GetInt(c.setting), c.after);
        EXPECT_EQ(FrameOf(screen, c.shown), c.frame);
        // The pointer still rests on the clicked switch. A red of 255, which neither frame has, is
        // the highlight.
        EXPECT_EQ(Red(Find(screen, c.clicked)), 255) << "hovered";
    }
    // gtest streams the message only when the check fails, so front() is read only when a message
    // exists.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(SettingsScreensTest, SwitchesStartFromTheSettings) {
    // Music at 5 must show frame 1 because any nonzero value is on. MagnetToggle at 0 shows
    // MagnetToggle off and MagnetHoldDown on.
    Settings().SetInt("TARNMOORE_Music", 5);
    Settings().SetInt("TARNMOORE_SoundEffects", 0);
    Settings().SetInt("TARNMOORE_MagnetToggle", 0);
    Settings().SetInt("TUTORIAL_DIALOG_Enabled", 0);
    for (const char* which : {"Options", "PauseMenu"}) {
        SCOPED_TRACE(which);
        const orvel::StatePtr screen = MakeScreen(which);
        EXPECT_EQ(FrameOf(screen, "Music"), 1);
        EXPECT_EQ(FrameOf(screen, "SoundEffects"), 0);
        EXPECT_EQ(FrameOf(screen, "MagnetToggle"), 0);
        EXPECT_EQ(FrameOf(screen, "MagnetHoldDown"), 1);
    }
    // Only the pause menu has a Tutorial switch.
    EXPECT_EQ(FrameOf(MakeScreen("PauseMenu"), "Tutorial"), 0);
}

TEST_F(SettingsScreensTest, OptionsLeaveByTheirButtonsAndKeys) {
    const orvel::StatePtr options = MakeScreen("Options");
    // Skip has no trigger in the machine, and the screen shows such a button at alpha 128.
    EXPECT_EQ(Alpha(Find(options, "Skip")), 128) << "no Skip in the machine: dimmed";
    EXPECT_EQ(Click(options, Find(options, "Skip")), nullptr);
    EXPECT_EQ(NameOf(Click(options, Find(options, "Forward"))), "TO_Forward");
    EXPECT_EQ(NameOf(Click(options, Find(options, "Back"))), "TO_Back");
    // Each key gets a fresh screen. The key stays held over two frames, and only the first frame
    // leaves.
    for (int key : {orvel::KEY_SLOT_ESCAPE, orvel::KEY_SLOT_LEFT, orvel::KEY_SLOT_BACKSPACE}) {
        SCOPED_TRACE(key);
        const orvel::StatePtr screen = MakeScreen("Options");
        source->keys = {key};
        EXPECT_EQ(NameOf(Frame(screen)), "TO_Back");
        EXPECT_EQ(Frame(screen), nullptr) << "a held key leaves once";
        source->keys.clear();
    }
}

TEST_F(SettingsScreensTest, OptionsSurviveARestartAndAFailedSaveIsReported) {
    {
        const orvel::StatePtr options = MakeScreen("Options");
        // Music goes from 1 to 0, and MagnetHoldDown writes MagnetToggle 0. The screen is dropped
        // at the closing brace.
        Click(options, Find(options, "Music"));
        Click(options, Find(options, "MagnetHoldDown"));
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    // An empty struct in place of the live one means the values checked below can only come back
    // from the saved file.
    orvel::GlobalProperties()["TARNMOORE_Settings"] = std::make_shared<orvel::Properties>();
    LoadSettings();
    EXPECT_EQ(Settings().GetInt("TARNMOORE_Music"), 0);
    EXPECT_EQ(Settings().GetInt("TARNMOORE_MagnetToggle"), 0);

    // A settings folder that cannot be made: the save fails and says so.
    WriteFile("blocked", "a file, not a folder");
    // A regular file named blocked sits where the settings folder would be made, so the save
    // cannot create that folder.
    setenv("XDG_CONFIG_HOME", (folder->GetPath() / "blocked").string().c_str(), 1);
    // Making and dropping an options screen runs the save, which must add exactly one message.
    MakeScreen("Options").reset();
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(SettingsScreensTest, PauseMenuResumesLeavesForTheLevelAndResetsHints) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    const orvel::StatePtr menu = MakeScreen("PauseMenu");
    EXPECT_EQ(Click(menu, Find(menu, "Resume")), nullptr) << "the level resumes, not the menu";
    // Resume hands control back to the level by setting the global Resume to 1.
    EXPECT_EQ(registry.GetInt("Resume"), 1);
    // Help and Quit lead where the machine sends the level, not the menu.
    EXPECT_EQ(NameOf(Click(menu, Find(menu, "Help"))), "TO_Help");
    EXPECT_EQ(NameOf(Click(menu, Find(menu, "Quit"))), "TO_Quit");

    // A played-dialog flag kept in the settings. The tutorial switch must leave it alone, and
    // ResetTutorial must zero it and clear GoodVehicleStopped.
    const orvel::PropertiesPtr played = std::make_shared<orvel::Properties>();
    played->SetInt("TUTORIAL_DIALOG_FullMoney", 1);
    Settings().SetStruct("TUTORIAL_DIALOG_DialogPlayedFlags", played);
    registry.SetBool("GoodVehicleStopped", true);
    // Two clicks turn the tutorial off and then on again.
    Click(menu, Find(menu, "Tutorial"));
    Click(menu, Find(menu, "Tutorial"));
    EXPECT_EQ(played->GetInt("TUTORIAL_DIALOG_FullMoney"), 1) << "switching keeps the flags";
    Click(menu, Find(menu, "ResetTutorial"));
    EXPECT_EQ(played->GetInt("TUTORIAL_DIALOG_FullMoney"), 0);
    EXPECT_FALSE(registry.GetBool("GoodVehicleStopped"));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
