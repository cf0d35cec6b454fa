// The single pictures with a twist: the in-game help that keeps the paused
// level, the second splash and the campaign's cutscenes, built by the real
// machine from a small definition.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/key_codes.h"
#include "engine/state/exit_state.h"
#include "game/frontend/cutscene_state.h"
#include "game/frontend/in_game_single_screen_state.h"
#include "game/frontend/splash_screen_state2.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace {

// Wraps button morphs as children of one SpriteMorph picture at (0, 0); an empty string gives a
// screen with no children.
std::string Screen(const std::string& buttons) {
    return "string type: \"SpriteMorph\"\nstring animation: \"../picture.bbq\"\n"
           "point position: (0, 0)\nlist struct children\n{\n" +
           buttons + "}\n";
}

// Machine text for one trigger struct: Lead("Skip", game) yields a Skip struct whose state is the
// game entry.
std::string Lead(const std::string& trigger, const std::string& state) {
    return "struct " + trigger + "\n{\nstring state: \"" + state + "\"\n}\n";
}

// One machine entry: its name, the class that builds it, its screen file path under resources, and
// its trigger structs.
std::string Picture(const std::string& name, const std::string& className, const std::string& path,
                    const std::string& leads) {
    return "struct " + name + "\n{\nstring class: \"" + className +
           "\"\nstring SINGLE_SCREEN_MorphPath: \"" + path + "\"\n" + leads + "}\n";
}

// A level that counts the texture work done for it while help is shown.
class CountingGame : public ProbeState {
public:
    // Carries the game entry's name, so the machine finds the Help trigger when fired from it.
    CountingGame() : ProbeState(PropertyKey("TARNMOORE_STATE_Mechanica")) {}
    // Counts the texture calls that reach the level through the help pages.
    void UnloadTextures() override { ++unloads; }
    void ReloadTextures() override { ++reloads; }
    int unloads = 0;
    int reloads = 0;
};

// Two help pages over a level, the second splash and a cutscene, each
// leading to probes where they leave the pictures.
class StoryScreensTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Both help pages share one screen with Back, Skip and Forward buttons; the cutscene has
        // Back and Forward, and the splash has none.
        const std::string pages = Screen(Button("Back", 10, 500) + Button("Skip", 200, 500) +
                                         Button("Forward", 400, 500));
        WriteFile("resources/InGameHelp/Help.txt", pages);
        WriteFile("resources/SplashScreen/Splash2.txt", Screen(""));
        WriteFile("resources/Cutscenes/Cutscene.txt",
                  Screen(Button("Back", 10, 500) + Button("Forward", 400, 500)));
        const std::string game = "TARNMOORE_STATE_Mechanica";
        const std::string help = "TARNMOORE_STATE_InGameSingleScreen";
        // Exit's Forward leads to the second splash, and the game and the main menu both lead Help
        // to page one. Page one goes Forward to page two, and Skip and Back to the game. Page two
        // goes Back to page one and Forward to the game. The splash and the cutscene leave to
        // probe entries.
        SetMachine("struct STATE_Exit\n{\n" + Lead("Forward", "SPLASH_2") + "}\n" + "struct " +
                   game + "\n{\n" + Lead("Help", "TARNMOORE_STATE_InGameHelp1") + "}\n" +
                   Probe("Menu") + "struct TARNMOORE_STATE_MainMenu\n{\n" +
                   Lead("Help", "TARNMOORE_STATE_InGameHelp1") + "}\n" +
                   Picture("TARNMOORE_STATE_InGameHelp1", help, "InGameHelp/Help.txt",
                           Lead("Forward", "TARNMOORE_STATE_InGameHelp2") + Lead("Skip", game) +
                               Lead("Back", game)) +
                   Picture("TARNMOORE_STATE_InGameHelp2", help, "InGameHelp/Help.txt",
                           Lead("Back", "TARNMOORE_STATE_InGameHelp1") + Lead("Forward", game)) +
                   Picture("SPLASH_2", "TARNMOORE_STATE_SplashScreen2", "SplashScreen/Splash2.txt",
                           Lead("Forward", "TO_Forward") +
                               Lead("ForwardFirstTime", "TO_ForwardFirstTime")) +
                   Picture("CUTSCENE", "TARNMOORE_STATE_Cutscene", "Cutscenes/Cutscene.txt",
                           Lead("Forward", "TO_Forward") + Lead("Back", "TO_Back")) +
                   Probe("Forward") + Probe("ForwardFirstTime") + Probe("Back"));
    }

    // The settings group the tests read progress from; it is dereferenced without a check, so the
    // group must already exist.
    static orvel::Properties& Settings() {
        return *orvel::GlobalProperties().GetProperties("TARNMOORE_Settings");
    }
    // Asks the machine for the state that `trigger` leads to from `current`.
    static orvel::StatePtr Fire(const orvel::StatePtr& current, const char* trigger) {
        return TarnmooreStateMachineImpl::Instance()->CreateStateForTrigger(current,
                                                                            PropertyKey(trigger));
    }
};

TEST_F(StoryScreensTest, InGameHelpKeepsTheLevelAndHandsTheSameOneBack) {
    const std::shared_ptr<CountingGame> game = std::make_shared<CountingGame>();
    const orvel::StatePtr first = Fire(game, "Help");
    const auto* page = dynamic_cast<InGameSingleScreenState*>(first.get());
    ASSERT_NE(page, nullptr) << NameOf(first);
    EXPECT_EQ(page->GetGameState(), game);
    // The state's own name is its class, InGameSingleScreen, while NameOf gives the entry it was
    // built from.
    EXPECT_EQ(page->GetName(), PropertyKey("TARNMOORE_STATE_InGameSingleScreen"));
    EXPECT_EQ(NameOf(first), "TARNMOORE_STATE_InGameHelp1");

    // Turning the page passes the same level on.
    const orvel::StatePtr second = PressKey(first, orvel::KEY_SLOT_RIGHT);
    const auto* next = dynamic_cast<InGameSingleScreenState*>(second.get());
    ASSERT_NE(next, nullptr) << NameOf(second);
    EXPECT_EQ(next->GetGameState(), game);

    // A display switch while help shows reaches the waiting level too.
    second->UnloadTextures();
    second->ReloadTextures();
    // One call each reaches the level, so page two passes each call on exactly once.
    EXPECT_EQ(game->unloads, 1);
    EXPECT_EQ(game->reloads, 1);

    // Leaving from either page, by the way forward, back or Escape, resumes
    // that very level instead of building a new one.
    EXPECT_EQ(PressKey(second, orvel::KEY_SLOT_ENTER), game);
    EXPECT_EQ(PressKey(first, orvel::KEY_SLOT_ESCAPE), game);
    EXPECT_EQ(PressKey(first, orvel::KEY_SLOT_LEFT), game);
    // Back on page two goes to page one, not to the level.
    EXPECT_EQ(NameOf(Click(second, Find(second, "Back"))), "TARNMOORE_STATE_InGameHelp1");
    // No replacement level was built, and nothing was reported.
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Help from a menu has no level to keep: the machine says so and stays.
    const orvel::StatePtr menu =
        std::make_shared<ProbeState>(PropertyKey("TARNMOORE_STATE_MainMenu"));
    // The menu entry leads Help to page one, but with no level in hand the machine returns the
    // menu itself and reports once.
    EXPECT_EQ(Fire(menu, "Help"), menu);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(StoryScreensTest, SecondSplashLeadsByProgressAfterSevenSecondsOrAtOnce) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    const struct {
        int highest;
        const char* leadsTo;
        int currentLevel;  // afterwards; 9 before
    } cases[] = {{0, "TO_ForwardFirstTime", 0}, {3, "TO_Forward", 9}};
    // With no level won, the splash leads to ForwardFirstTime and sets the current level to 0.
    // With 3 won, it leads to Forward and keeps the 9 set before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        SetProgress(c.highest, {});
        registry.SetInt("TARNMOORE_CurrentLevel", 9);
        const orvel::StatePtr splash = Fire(std::make_shared<orvel::ExitState>(), "Forward");
        ASSERT_NE(dynamic_cast<SplashScreenState2*>(splash.get()), nullptr);
        // Seven seconds by the time steps it is given, however long they take.
        for (int second = 0; second < 6; ++second) {
            // Six one-second updates leave the splash showing; the seventh moves on.
            EXPECT_EQ(splash->Update(*input, 1.0f), nullptr) << second;
        }
        EXPECT_EQ(NameOf(splash->Update(*input, 1.0f)), c.leadsTo);
        EXPECT_EQ(registry.GetInt("TARNMOORE_CurrentLevel"), c.currentLevel);

        // Each of these four keys skips the wait at once, to the same entry the timeout reaches.
        for (int key : {orvel::KEY_SLOT_ESCAPE, orvel::KEY_SLOT_ENTER, orvel::KEY_SLOT_SPACE,
                        orvel::KEY_SLOT_RIGHT}) {
            const orvel::StatePtr fresh = Fire(std::make_shared<orvel::ExitState>(), "Forward");
            EXPECT_EQ(NameOf(PressKey(fresh, key)), c.leadsTo) << key;
        }
        // A frame with the mouse button down also skips it.
        const orvel::StatePtr clicked = Fire(std::make_shared<orvel::ExitState>(), "Forward");
        source->buttons = 1;
        EXPECT_EQ(NameOf(Frame(clicked)), c.leadsTo);
        // The button is released and the input polled again, so the next case does not start with
        // a held button.
        source->buttons = 0;
        input->Poll();
    }
}

// The screen after the second splash cannot be made: the splash ends the
// game as failed after one message, whether its seven seconds ran out or a
// key skipped it, instead of trying again at every frame.
TEST_F(StoryScreensTest, SecondSplashEndsTheGameAsFailedWhenItsNextScreenCannotBeMade) {
    // Highest level 3 leads to Forward, and failBuild makes that build fail.
    SetProgress(3, {});
    failBuild = true;
    for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "timed out");
        messages.clear();
        const orvel::StatePtr splash = Fire(std::make_shared<orvel::ExitState>(), "Forward");
        // The timed-out case runs six empty seconds first; the skipped case presses Enter at once.
        for (int second = 0; second < 6 && !skipped; ++second) {
            ASSERT_EQ(splash->Update(*input, 1.0f), nullptr) << second;
        }
        const orvel::StatePtr next =
            skipped ? PressKey(splash, orvel::KEY_SLOT_ENTER) : splash->Update(*input, 1.0f);
        const auto* end = dynamic_cast<const orvel::ExitState*>(next.get());
        ASSERT_NE(end, nullptr) << NameOf(next);
        // The failed build becomes a failing ExitState with a single message, in both the
        // timed-out and the skipped case.
        EXPECT_TRUE(end->IsFailure());
        EXPECT_EQ(messages.size(), 1u);
    }
    EXPECT_EQ(builds, 0);
}

TEST_F(StoryScreensTest, CutsceneCountsItsLevelAsBeatenOnlyWhenItIsTheNewest) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    // With current level 4 and highest 4, highest becomes 5 and a 2 is appended as level 4's
    // medal. With highest 6 the level is older, and without a current level there is nothing to
    // count, so both leave progress as it was.
    const struct {
        bool hasCurrentLevel;
        int highest;
        int highestAfter;
        std::vector<int> medalsAfter;
    } cases[] = {
        {true, 4, 5, {0, 1, 2, 0, 2}},
        {true, 6, 6, {0, 1, 2, 0, 1, 1}},
        {false, 4, 4, {0, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        // Medals start as the first `highest` entries of this list, so highest 4 gives four.
        std::vector<int> medals = {0, 1, 2, 0, 1, 1};
        medals.resize(size_t(c.highest));
        SetProgress(c.highest, medals);
        // Erased each case so the no-current-level case does not see the 4 set earlier.
        registry.Erase("TARNMOORE_CurrentLevel");
        if (c.hasCurrentLevel) {
            registry.SetInt("TARNMOORE_CurrentLevel", 4);
        }
        // The progress change happens on construction, before any update or drawing.
        const orvel::StatePtr cutscene = std::make_shared<CutsceneState>(
            PropertyKey("CUTSCENE"), "resources/Cutscenes/Cutscene.txt");
        // The state's name is its class, not the CUTSCENE entry it was built from.
        EXPECT_EQ(cutscene->GetName(), PropertyKey("TARNMOORE_STATE_Cutscene"));
        EXPECT_EQ(Settings().GetInt("TARNMOORE_HighestLevelReached"), c.highestAfter);
        const orvel::AnyVector& list = *Settings().GetList("TARNMOORE_LevelMedals");
        std::vector<int> found;
        for (size_t i = 0; i < list.Size(); ++i) {
            found.push_back(list.GetInt(i));
        }
        EXPECT_EQ(found, c.medalsAfter);

        // Seeing it again changes nothing more.
        std::make_shared<CutsceneState>(PropertyKey("CUTSCENE"),
                                        "resources/Cutscenes/Cutscene.txt");
        // After the first case highest is already 5, so level 4 is no longer the newest and a
        // second cutscene leaves it at 5.
        EXPECT_EQ(Settings().GetInt("TARNMOORE_HighestLevelReached"), c.highestAfter);
    }
    const orvel::StatePtr cutscene = std::make_shared<CutsceneState>(
        PropertyKey("CUTSCENE"), "resources/Cutscenes/Cutscene.txt");
    // Right follows Forward and a click on Back follows Back, each to its probe.
    EXPECT_EQ(NameOf(PressKey(cutscene, orvel::KEY_SLOT_RIGHT)), "TO_Forward");
    EXPECT_EQ(NameOf(Click(cutscene, Find(cutscene, "Back"))), "TO_Back");
}

}  // namespace
