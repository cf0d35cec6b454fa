/*
 * These tests check the screen state machine: which screen each trigger builds, with what
 * arguments, and behind which transition. The fixture builds a small definition tree in code and
 * registers recording factories for each screen class. It also swaps in a message handler that
 * collects texts, so each test can count what was built and what was reported. Unwrap peels a
 * StateTransition to reach the screen inside, so one check covers both. Later tests load the
 * shipped definition and follow tutorial and skirmish routes, which depend on the global flags
 * isTutorialLevel and isSkirmishMode. SetUp and TearDown erase those flags around every test.
 */
#include "app/state_machine.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_state_holder.h"
#include "app/show_message.h"
#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/state/exit_state.h"
#include "engine/state/state_transition.h"

namespace {

// A screen made by a recording factory: it remembers its class and the
// arguments it was built with.
class BuiltState : public orvel::State {
public:
    // The stored name in arguments goes to State, while the class key is kept apart. This lets a
    // test tell the definition entry a screen was built for from the factory that built it.
    BuiltState(PropertyKey className, const StateArguments& arguments)
        : State(arguments.name), className(className), arguments(arguments) {}
    // Returns null because the tests never run frames; they drive the machine directly.
    orvel::StatePtr Update(const orvel::Input&, float) override { return nullptr; }
    void Draw() override {}
    void UnloadTextures() override {}
    void ReloadTextures() override {}
    // Reports the class key, not the stored name. A screen with an empty stored name is therefore
    // looked up by its class.
    PropertyKey GetName() const override { return className; }

    PropertyKey className;
    StateArguments arguments;
};

// An in-game help screen keeps the game it was entered from.
class FakeHelpScreen : public BuiltState, public GameStateHolder {
public:
    using BuiltState::BuiltState;
    // Hands back the game passed in at construction. The help-screen test expects the machine to
    // read it through GameStateHolder when moving between help screens or returning to the game.
    orvel::StatePtr GetGameState() const override { return arguments.gameState; }
};

// Each class here gets a recording factory in SetUp; TARNMOORE_STATE_InGameSingleScreen gets its
// own. A definition entry whose class is not among them, such as TARNMOORE_STATE_Credits, has no
// factory, and the message test expects "Unknown state" for it.
const char* const CLASSES[] = {
    "TARNMOORE_STATE_LoadingMechanica", "TARNMOORE_STATE_Mechanica",
    "TARNMOORE_STATE_SplashScreen",     "TARNMOORE_STATE_SkirmishMenu",
    "TARNMOORE_STATE_MainMenu",         "TARNMOORE_STATE_Options",
    "TARNMOORE_STATE_StatsScreen",      "TARNMOORE_STATE_TutorialMenu",
    "TARNMOORE_STATE_MapScreen",        "TARNMOORE_STATE_SingleScreen",
    "TARNMOORE_STATE_SplashScreen2",    "TARNMOORE_STATE_Cutscene",
    "TARNMOORE_STATE_VideoWarning",
};

// Helpers that build the definition tree in code.
orvel::PropertiesPtr AddStruct(orvel::Properties& parent, const char* name) {
    // The child is a shared pointer stored in the parent, so keys the caller writes after this
    // call are seen through the tree.
    const orvel::PropertiesPtr child = std::make_shared<orvel::Properties>();
    parent.SetStruct(PropertyKey(name), child);
    return child;
}

// A trigger is a child table of a state whose "state" string names the next top-level entry. The
// entry is returned so the caller can add "transition" and "transitionTime".
orvel::PropertiesPtr AddTrigger(orvel::Properties& state, const char* trigger, const char* next) {
    const orvel::PropertiesPtr entry = AddStruct(state, trigger);
    entry->SetString("state", next);
    return entry;
}

// Top-level keys are state names, each holding triggers, an optional "class" naming the factory,
// and extra keys for the screen. An entry without "class", like TARNMOORE_STATE_MapScreen, is
// built by the class of its own name. Several menu triggers are broken on purpose for the message
// tests.
orvel::PropertiesPtr BuildDefinition() {
    const orvel::PropertiesPtr tree = std::make_shared<orvel::Properties>();
    // STATE_Exit's Forward entry names the first screen; both CreateFirstScreen and a trigger
    // fired from an ExitState follow it.
    AddTrigger(*AddStruct(*tree, "STATE_Exit"), "Forward", "TARNMOORE_STATE_SplashScreen");
    // Fade with no transitionTime; FactoryTable expects the duration to come out as 0.5.
    AddTrigger(*AddStruct(*tree, "TARNMOORE_STATE_SplashScreen"), "Forward",
               "TARNMOORE_STATE_MainMenu")
        ->SetString("transition", "STATE_TRANSITION_Fade");

    const orvel::PropertiesPtr menu = AddStruct(*tree, "TARNMOORE_STATE_MainMenu");
    const orvel::PropertiesPtr play = AddTrigger(*menu, "Play", "TARNMOORE_STATE_MapScreen");
    play->SetString("transition", "STATE_TRANSITION_SlideLeft");
    // An explicit time overrides that: Play is expected with 1.5.
    play->SetFloat("transitionTime", 1.5f);
    AddTrigger(*menu, "Options", "TARNMOORE_STATE_Options")
        ->SetString("transition", "STATE_TRANSITION_SlideUp");
    // QuitState's class is STATE_Exit, which the machine builds without any registered factory.
    AddTrigger(*menu, "Quit", "QuitState");
    // Help from the menu is refused, because an in-game help screen needs Mechanica or another
    // help screen as the current screen.
    AddTrigger(*menu, "Help", "TARNMOORE_STATE_InGameHelp1");
    // "Nowhere" is no top-level key, which gives the "Unknown next state" message.
    AddTrigger(*menu, "Lost", "Nowhere");
    // A transition name the machine does not know gives the "Unknown transition" message, which
    // also names the next state.
    AddTrigger(*menu, "Wipe", "TARNMOORE_STATE_Mechanica")
        ->SetString("transition", "STATE_TRANSITION_Wipe");
    const orvel::PropertiesPtr slow = AddTrigger(*menu, "Slow", "TARNMOORE_STATE_Mechanica");
    slow->SetString("transition", "STATE_TRANSITION_Fade");
    // A string where a float is expected gives "Incorrect type for: transitionTime".
    slow->SetString("transitionTime", "long");
    // Credits has an entry but no factory, which gives "Unknown state".
    AddTrigger(*menu, "Credits", "TARNMOORE_STATE_Credits");
    // Intro reaches class SingleScreen under the stored name TARNMOORE_STATE_Intro, with its path
    // prefixed by "resources/".
    AddTrigger(*menu, "Intro", "TARNMOORE_STATE_Intro");
    // No transition key, so the built screen comes back bare, with an empty transition and a
    // duration of 0.
    AddTrigger(*menu, "Skirmish", "TARNMOORE_STATE_LoadingMechanica");
    // A trigger table with no "state" key gives "Property Not Found: state".
    AddStruct(*menu, "Empty");

    AddStruct(*tree, "QuitState")->SetString("class", "STATE_Exit");
    AddStruct(*tree, "TARNMOORE_STATE_MapScreen");
    AddStruct(*tree, "TARNMOORE_STATE_Options");
    AddStruct(*tree, "TARNMOORE_STATE_Credits");
    const orvel::PropertiesPtr loading =
        AddTrigger(*AddStruct(*tree, "TARNMOORE_STATE_LoadingMechanica"), "Forward",
                   "TARNMOORE_STATE_Mechanica");
    loading->SetString("transition", "STATE_TRANSITION_Fade");
    // A time of zero still keeps the wrapper: FactoryTable expects Fade with 0.0 rather than a
    // bare screen.
    loading->SetFloat("transitionTime", 0.0f);
    const orvel::PropertiesPtr intro = AddStruct(*tree, "TARNMOORE_STATE_Intro");
    intro->SetString("class", "TARNMOORE_STATE_SingleScreen");
    // Stored relative; the tables expect the arguments' path to read "resources/Intro/intro.txt".
    intro->SetString("SINGLE_SCREEN_MorphPath", "Intro/intro.txt");

    // The level defines only Help and Win, so Lose and TutorialWin are unknown here, which
    // BrokenLevelEndLeadsToTheFirstScreen relies on.
    const orvel::PropertiesPtr game = AddStruct(*tree, "TARNMOORE_STATE_Mechanica");
    AddTrigger(*game, "Help", "TARNMOORE_STATE_InGameHelp1");
    AddTrigger(*game, "Win", "TARNMOORE_STATE_Stats")
        ->SetString("transition", "STATE_TRANSITION_SlideDown");

    const orvel::PropertiesPtr help1 = AddStruct(*tree, "TARNMOORE_STATE_InGameHelp1");
    // Both help entries share one class, built by the fixture as FakeHelpScreen.
    help1->SetString("class", "TARNMOORE_STATE_InGameSingleScreen");
    help1->SetString("SINGLE_SCREEN_MorphPath", "Help/help1.txt");
    AddTrigger(*help1, "Next", "TARNMOORE_STATE_InGameHelp2")
        ->SetString("transition", "STATE_TRANSITION_SlideRight");
    // Back names the level, yet the help test expects the game object held by the help screen, not
    // a newly built level.
    AddTrigger(*help1, "Back", "TARNMOORE_STATE_Mechanica");
    const orvel::PropertiesPtr help2 = AddStruct(*tree, "TARNMOORE_STATE_InGameHelp2");
    help2->SetString("class", "TARNMOORE_STATE_InGameSingleScreen");
    help2->SetString("SINGLE_SCREEN_MorphPath", "Help/help2.txt");
    AddTrigger(*help2, "Back", "TARNMOORE_STATE_Mechanica")
        ->SetString("transition", "STATE_TRANSITION_Fade");

    // The entry name differs from its class, so the stats test can check both.
    const orvel::PropertiesPtr stats = AddStruct(*tree, "TARNMOORE_STATE_Stats");
    stats->SetString("class", "TARNMOORE_STATE_StatsScreen");
    stats->SetString("STATS_SCREEN_MorphPath", "Stats/stats.txt");
    // The stats test expects this value in the arguments' totalFillTime, and the BarPositions
    // table below passed on as barPositions.
    stats->SetFloat("totalFillTime", 2.5f);
    AddStruct(*stats, "BarPositions")->SetInt("infantry", 40);
    return tree;
}

// Finds the new screen behind an optional transition.
const BuiltState* Unwrap(const orvel::StatePtr& result, std::string& transition, float& duration) {
    // Reset first, so a bare screen reports an empty transition and zero duration.
    transition.clear();
    duration = 0.0f;
    const orvel::State* state = result.get();
    // Only one layer is peeled; a transition inside a transition would reach no BuiltState.
    if (const auto* wrapped = dynamic_cast<const orvel::StateTransition*>(state)) {
        transition = wrapped->GetName().GetName();
        duration = wrapped->GetDuration();
        state = wrapped->GetTo().get();
    }
    // Yields null for anything else, such as an ExitState, or a null result.
    return dynamic_cast<const BuiltState*>(state);
}

struct StateMachineFixture : ::testing::Test {
    void SetUp() override {
        machine.SetDefinition(BuildDefinition());
        for (const char* name : CLASSES) {
            const PropertyKey className(name);
            // className is captured by value, so each factory logs its own class in created. The
            // tests count that list to prove how many screens were built.
            machine.RegisterStateClass(className, [this, className](const StateArguments& a) {
                created.push_back(className);
                return std::make_shared<BuiltState>(className, a);
            });
        }
        const PropertyKey help("TARNMOORE_STATE_InGameSingleScreen");
        machine.RegisterStateClass(help, [this, help](const StateArguments& a) {
            created.push_back(help);
            return std::make_shared<FakeHelpScreen>(help, a);
        });
        // The old handler is kept and restored in TearDown, since this lambda captures the fixture
        // and must not outlive it.
        previousHandler =
            SetMessageHandler([this](const std::string& text) { messages.push_back(text); });
        // GlobalProperties is shared by all tests, so flags left by one case would change the
        // routes taken in the next.
        orvel::GlobalProperties().Erase("isTutorialLevel");
        orvel::GlobalProperties().Erase("isSkirmishMode");
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        orvel::GlobalProperties().Erase("isTutorialLevel");
        orvel::GlobalProperties().Erase("isSkirmishMode");
    }

    // A current screen whose class, "screenClass", matches no entry, so the machine has to find it
    // by its stored name.
    orvel::StatePtr Screen(const char* name) {
        StateArguments arguments;
        arguments.name = PropertyKey(name);
        return std::make_shared<BuiltState>(PropertyKey("screenClass"), arguments);
    }

    orvel::StatePtr HelpScreen(const char* name, const orvel::StatePtr& game) {
        StateArguments arguments;
        arguments.name = PropertyKey(name);
        arguments.gameState = game;
        return std::make_shared<FakeHelpScreen>(PropertyKey("helpClass"), arguments);
    }

    // Sets the registry's `flag` to `value`, then follows `trigger` from the
    // screen `current`: the new screen behind any transition (kept alive by
    // the pointer), or null when it is not a recorded screen.
    std::shared_ptr<const BuiltState> FollowWith(const char* flag, bool value, const char* current,
                                                 const char* trigger) {
        // The flag stays set after the call; the next case overwrites it and TearDown erases it.
        orvel::GlobalProperties().SetBool(flag, value);
        std::string transition;
        float duration;
        const orvel::StatePtr result = machine.CreateStateForTrigger(Screen(current), trigger);
        // An aliasing pointer: it owns the whole result, so the wrapped screen stays alive, but it
        // points at the unwrapped screen. It is null when the result is no recorded screen.
        return std::shared_ptr<const BuiltState>(result, Unwrap(result, transition, duration));
    }

    // A fresh machine per test, separate from the one Instance returns.
    TarnmooreStateMachineImpl machine;
    std::vector<PropertyKey> created;
    std::vector<std::string> messages;
    MessageHandler previousHandler;
};

}  // namespace

TEST_F(StateMachineFixture, FactoryTable) {
    const struct {
        const char* current;
        const char* trigger;
        int tutorialFlag;  // -1 absent, 0 false, 1 true
        const char* className;
        const char* name;
        const char* path;
        const char* transition;
        float duration;
    } cases[] = {
        {"TARNMOORE_STATE_SplashScreen", "Forward", -1, "TARNMOORE_STATE_MainMenu",
         "TARNMOORE_STATE_MainMenu", "", "STATE_TRANSITION_Fade", 0.5f},
        {"TARNMOORE_STATE_MainMenu", "Play", -1, "TARNMOORE_STATE_MapScreen",
         "TARNMOORE_STATE_MapScreen", "", "STATE_TRANSITION_SlideLeft", 1.5f},
        {"TARNMOORE_STATE_MainMenu", "Play", 0, "TARNMOORE_STATE_MapScreen",
         "TARNMOORE_STATE_MapScreen", "", "STATE_TRANSITION_SlideLeft", 1.5f},
        {"TARNMOORE_STATE_MainMenu", "Play", 1, "TARNMOORE_STATE_TutorialMenu",
         "TARNMOORE_STATE_MapScreen", "", "STATE_TRANSITION_SlideLeft", 1.5f},
        {"TARNMOORE_STATE_MainMenu", "Options", -1, "TARNMOORE_STATE_Options",
         "TARNMOORE_STATE_Options", "", "STATE_TRANSITION_SlideUp", 0.5f},
        {"TARNMOORE_STATE_MainMenu", "Intro", -1, "TARNMOORE_STATE_SingleScreen",
         "TARNMOORE_STATE_Intro", "resources/Intro/intro.txt", "", 0.0f},
        {"TARNMOORE_STATE_MainMenu", "Skirmish", -1, "TARNMOORE_STATE_LoadingMechanica",
         "TARNMOORE_STATE_LoadingMechanica", "", "", 0.0f},
        {"TARNMOORE_STATE_LoadingMechanica", "Forward", -1, "TARNMOORE_STATE_Mechanica",
         "TARNMOORE_STATE_Mechanica", "", "STATE_TRANSITION_Fade", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.trigger + " " +
                     std::to_string(c.tutorialFlag));
        // Absent and false both lead Play to MapScreen. With true, Play builds class
        // TARNMOORE_STATE_TutorialMenu while the stored name stays TARNMOORE_STATE_MapScreen.
        if (c.tutorialFlag >= 0) {
            orvel::GlobalProperties().SetBool("isTutorialLevel", c.tutorialFlag == 1);
        } else {
            orvel::GlobalProperties().Erase("isTutorialLevel");
        }
        // Cleared per case so that exactly one factory call can be checked.
        created.clear();
        const orvel::StatePtr current = Screen(c.current);
        const orvel::StatePtr result = machine.CreateStateForTrigger(current, c.trigger);
        std::string transition;
        float duration;
        const BuiltState* next = Unwrap(result, transition, duration);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->className, PropertyKey(c.className));
        EXPECT_EQ(next->arguments.name, PropertyKey(c.name));
        EXPECT_EQ(next->arguments.path, c.path);
        EXPECT_EQ(transition, c.transition);
        EXPECT_EQ(duration, c.duration);
        EXPECT_EQ(created.size(), 1u);
        EXPECT_TRUE(messages.empty());
        // Only a wrapped result has a From side. Each case's current screen is new, so its
        // transition count must be exactly 1.
        if (!transition.empty()) {
            const auto& wrapped = dynamic_cast<const orvel::StateTransition&>(*result);
            EXPECT_EQ(wrapped.GetFrom(), current);
            EXPECT_EQ(current->GetTransitionCount(), 1);
        }
    }
}

TEST_F(StateMachineFixture, FirstScreenComesFromAnExitStateOnForward) {
    const orvel::StatePtr exit = std::make_shared<orvel::ExitState>();
    // STATE_Exit's Forward has no transition, so the first screen comes back bare and its GetName
    // is its class.
    const orvel::StatePtr first = machine.CreateStateForTrigger(exit, "Forward");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(first->GetName(), PropertyKey("TARNMOORE_STATE_SplashScreen"));
    EXPECT_EQ(machine.CreateFirstScreen()->GetName(), PropertyKey("TARNMOORE_STATE_SplashScreen"));
    EXPECT_TRUE(messages.empty());
}

// A first screen that cannot be made leaves the game nowhere to go: after the
// message it ends as failed.
TEST_F(StateMachineFixture, FirstScreenThatCannotBeMadeEndsTheGameAsFailed) {
    // GetDefinition returns the live tree, so this edit changes what the next call follows.
    machine.GetDefinition()
        ->GetStruct("STATE_Exit")
        ->GetStruct("Forward")
        ->SetString("state", "Nowhere");
    const orvel::StatePtr first = machine.CreateFirstScreen();
    const auto* end = dynamic_cast<const orvel::ExitState*>(first.get());
    ASSERT_NE(end, nullptr) << first->GetName().GetName();
    EXPECT_TRUE(end->IsFailure());
    // One message for the failed first screen, then the failed exit state instead of the game
    // having no screen.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(StateMachineFixture, ExitClassMakesAFinishedState) {
    const orvel::StatePtr result =
        machine.CreateStateForTrigger(Screen("TARNMOORE_STATE_MainMenu"), "Quit");
    // The exit state is finished and created stays empty, since no registered factory was used.
    EXPECT_TRUE(result->IsFinished());
    EXPECT_EQ(result->GetName(), PropertyKey("STATE_Exit"));
    EXPECT_TRUE(created.empty());
}

TEST_F(StateMachineFixture, StatisticsScreenGetsItsPathFillTimeAndBars) {
    const orvel::StatePtr result =
        machine.CreateStateForTrigger(Screen("TARNMOORE_STATE_Mechanica"), "Win");
    std::string transition;
    float duration;
    const BuiltState* stats = Unwrap(result, transition, duration);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->className, PropertyKey("TARNMOORE_STATE_StatsScreen"));
    EXPECT_EQ(stats->arguments.name, PropertyKey("TARNMOORE_STATE_Stats"));
    EXPECT_EQ(stats->arguments.path, "resources/Stats/stats.txt");
    EXPECT_EQ(stats->arguments.totalFillTime, 2.5f);
    ASSERT_NE(stats->arguments.barPositions, nullptr);
    EXPECT_EQ(stats->arguments.barPositions->GetInt("infantry"), 40);
    EXPECT_EQ(transition, "STATE_TRANSITION_SlideDown");
}

// The game enters a help screen, passes to a second one and comes back: the
// same game object, not a new one.
TEST_F(StateMachineFixture, HelpScreensKeepTheGameAndReturnIt) {
    const orvel::StatePtr game = Screen("TARNMOORE_STATE_Mechanica");
    // Help has no transition, so the result is the help screen itself, holding the level it was
    // entered from.
    const orvel::StatePtr help1 = machine.CreateStateForTrigger(game, "Help");
    const auto* first = dynamic_cast<const FakeHelpScreen*>(help1.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameState(), game);
    EXPECT_EQ(first->arguments.path, "resources/Help/help1.txt");

    std::string transition;
    float duration;
    // Next is wrapped in SlideRight; the second help screen gets the game from the first one, not
    // from the definition.
    const orvel::StatePtr toHelp2 = machine.CreateStateForTrigger(help1, "Next");
    const BuiltState* second = Unwrap(toHelp2, transition, duration);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->arguments.gameState, game);
    EXPECT_EQ(second->arguments.name, PropertyKey("TARNMOORE_STATE_InGameHelp2"));

    // The inner screen of the transition becomes the current screen, as it would be once the
    // transition ended.
    const orvel::StatePtr help2 = dynamic_cast<const orvel::StateTransition&>(*toHelp2).GetTo();
    const orvel::StatePtr back = machine.CreateStateForTrigger(help2, "Back");
    // Back from the second help screen wraps the original game in the entry's Fade.
    EXPECT_EQ(Unwrap(back, transition, duration), game.get());
    EXPECT_EQ(transition, "STATE_TRANSITION_Fade");
    // Back from the first help screen has no transition, so the game pointer itself comes back.
    EXPECT_EQ(machine.CreateStateForTrigger(help1, "Back"), game);
    EXPECT_EQ(created.size(), 2u);  // the two help screens, never a new game
    EXPECT_TRUE(messages.empty());
}

TEST_F(StateMachineFixture, MessagesKeepTheCurrentScreen) {
    const struct {
        const char* current;
        bool helpScreenWithoutGame;
        const char* trigger;
        const char* message;
    } cases[] = {
        {"TARNMOORE_STATE_MainMenu", false, "Dance",
         "Error: Unknown trigger in statemachine: Dance\nCurrent state: "
         "TARNMOORE_STATE_MainMenu\n"},
        {"TARNMOORE_STATE_MainMenu", false, "Lost",
         "Error: Unknown next state in statemachine: Nowhere\nCurrent state: "
         "TARNMOORE_STATE_MainMenu\nTrigger: Lost"},
        {"TARNMOORE_STATE_MainMenu", false, "Credits",
         "Error: Unknown state: TARNMOORE_STATE_Credits\nCurrent state: "
         "TARNMOORE_STATE_MainMenu\nTrigger: Credits"},
        {"TARNMOORE_STATE_MainMenu", false, "Wipe",
         "Error: Unknown transition: STATE_TRANSITION_Wipe\nNext state: "
         "TARNMOORE_STATE_Mechanica\nCurrent state: TARNMOORE_STATE_MainMenu\nTrigger: Wipe"},
        {"TARNMOORE_STATE_MainMenu", false, "Slow", "Incorrect type for: transitionTime"},
        {"TARNMOORE_STATE_MainMenu", false, "Empty", "Property Not Found: state"},
        {"TARNMOORE_STATE_MainMenu", false, "Help",
         "Error: InGameSingleScreen states can only be reached from another InGameSingleScreen "
         "state or from Mechanica.\nCurrent state: TARNMOORE_STATE_MainMenu\nTrigger: Help"},
        {"TARNMOORE_STATE_Unlisted", false, "Forward",
         "Property Not Found: TARNMOORE_STATE_Unlisted"},
        // Data names a help screen, but the current screen holds no game.
        {"TARNMOORE_STATE_InGameHelp1", true, "Back",
         "Error: State TARNMOORE_STATE_InGameHelp1 holds no game to return to.\nTrigger: Back"},
        {"TARNMOORE_STATE_InGameHelp1", true, "Next",
         "Error: State TARNMOORE_STATE_InGameHelp1 holds no game to return to.\nTrigger: Next"},
    };
    // In every case the current screen is returned unchanged, with exactly one message and no
    // factory call.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.trigger);
        messages.clear();
        created.clear();
        const orvel::StatePtr current = Screen(c.current);
        // An unlisted current screen fails on its own lookup: the "Property Not Found" text
        // becomes the message, while HasTrigger throws the same exception.
        EXPECT_EQ(machine.CreateStateForTrigger(current, c.trigger), current);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        // Nothing was built that had to be thrown away.
        EXPECT_TRUE(created.empty());
        // No transition was started from the screen that stays.
        EXPECT_EQ(current->GetTransitionCount(), 0);
    }
}

TEST_F(StateMachineFixture, ConstructorFailureIsShownAndTheScreenStays) {
    // Registering the class again replaces the fixture's factory, so Options now throws while it
    // is being built.
    machine.RegisterStateClass(
        "TARNMOORE_STATE_Options", [](const StateArguments&) -> orvel::StatePtr {
            throw orvel::ExceptionFileNotFound("resources/Options/Options.txt");
        });
    const orvel::StatePtr current = Screen("TARNMOORE_STATE_MainMenu");
    EXPECT_EQ(machine.CreateStateForTrigger(current, "Options"), current);
    ASSERT_EQ(messages.size(), 1u);
    // The exception's text is shown as the message instead of escaping the call.
    EXPECT_EQ(messages[0], "File Not Found: resources/Options/Options.txt");
    // The transition is not begun when the new screen fails to build.
    EXPECT_EQ(current->GetTransitionCount(), 0);
}

// A level fires its end triggers until it is left; one that leads nowhere
// costs one message and takes the game to its first screen.
TEST_F(StateMachineFixture, BrokenLevelEndLeadsToTheFirstScreen) {
    // Neither trigger is defined for the level. Each is expected to give its message, with the
    // extra line about the first screen, and to build the splash screen.
    const struct {
        const char* trigger;
        const char* message;
    } cases[] = {
        {"Lose",
         "Error: Unknown trigger in statemachine: Lose\nCurrent state: "
         "TARNMOORE_STATE_Mechanica\n\nThe game goes back to its first screen."},
        {"TutorialWin",
         "Error: Unknown trigger in statemachine: TutorialWin\nCurrent state: "
         "TARNMOORE_STATE_Mechanica\n\nThe game goes back to its first screen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        messages.clear();
        const orvel::StatePtr level = Screen("TARNMOORE_STATE_Mechanica");
        std::string transition;
        float duration;
        const orvel::StatePtr result = machine.CreateStateForTrigger(level, c.trigger);
        const BuiltState* next = Unwrap(result, transition, duration);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->className, PropertyKey("TARNMOORE_STATE_SplashScreen"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
    }

    // A broken entry of a level end is no different; other triggers still stay.
    machine.GetDefinition()
        ->GetStruct("TARNMOORE_STATE_Mechanica")
        ->GetStruct("Win")
        ->SetString("state", "Nowhere");
    // Win now points nowhere. As a level end it still leaves the level, while Dance keeps it: two
    // messages in all.
    messages.clear();
    const orvel::StatePtr level = Screen("TARNMOORE_STATE_Mechanica");
    EXPECT_NE(machine.CreateStateForTrigger(level, "Win"), level);
    EXPECT_EQ(machine.CreateStateForTrigger(level, "Dance"), level);
    EXPECT_EQ(messages.size(), 2u);

    // Without a first screen either, the level is not kept to fire its end
    // again at every frame: the game ends as failed.
    machine.GetDefinition()
        ->GetStruct("STATE_Exit")
        ->GetStruct("Forward")
        ->SetString("state", "Nowhere");
    // Now the first screen is broken as well. The expected result is a failed exit state after two
    // messages, so the level does not fire its end again every frame.
    messages.clear();
    const orvel::StatePtr end = machine.CreateStateForTrigger(level, "Win");
    const auto* exit = dynamic_cast<const orvel::ExitState*>(end.get());
    ASSERT_NE(exit, nullptr) << end->GetName().GetName();
    EXPECT_TRUE(exit->IsFailure());
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(StateMachineFixture, CurrentNameIsTheStoredNameElseTheClassName) {
    // A screen without a stored name is looked up by GetName.
    StateArguments unnamed;
    // The stored name is empty, so the machine falls back to GetName, which returns
    // TARNMOORE_STATE_SplashScreen and finds its Forward.
    const orvel::StatePtr splash =
        std::make_shared<BuiltState>(PropertyKey("TARNMOORE_STATE_SplashScreen"), unnamed);
    std::string transition;
    float duration;
    const orvel::StatePtr result = machine.CreateStateForTrigger(splash, "Forward");
    const BuiltState* next = Unwrap(result, transition, duration);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->className, PropertyKey("TARNMOORE_STATE_MainMenu"));
}

TEST_F(StateMachineFixture, HasTrigger) {
    // True only when the entry holds the trigger. An entry with no triggers gives false; a missing
    // entry throws.
    EXPECT_TRUE(machine.HasTrigger("TARNMOORE_STATE_MainMenu", "Play"));
    EXPECT_FALSE(machine.HasTrigger("TARNMOORE_STATE_MainMenu", "Dance"));
    EXPECT_FALSE(machine.HasTrigger("TARNMOORE_STATE_MapScreen", "Play"));
    EXPECT_THROW(machine.HasTrigger("TARNMOORE_STATE_Unlisted", "Play"),
                 orvel::ExceptionPropertyNotFound);
}

TEST(StateMachineTest, InstanceIsOneMachineWithAnEmptyDefinition) {
    // Instance hands back the same shared pointer on each call, and its definition stays empty
    // until it is loaded.
    const std::shared_ptr<TarnmooreStateMachineImpl>& machine =
        TarnmooreStateMachineImpl::Instance();
    EXPECT_EQ(machine, TarnmooreStateMachineImpl::Instance());
    ASSERT_NE(machine->GetDefinition(), nullptr);
    EXPECT_TRUE(machine->GetDefinition()->Empty());
}

// The shipped definition names a first screen, reached from the exit state.
TEST(StateMachineTest, ShippedDefinitionStartsFromTheExitState) {
    TarnmooreStateMachineImpl machine;
    // The shipped definition's first screen is read from it rather than assumed.
    machine.LoadStateMachineDefinition();
    ASSERT_TRUE(machine.HasTrigger("STATE_Exit", "Forward"));
    const PropertyKey first(
        machine.GetDefinition()->GetStruct("STATE_Exit")->GetStruct("Forward")->GetString("state"));
    EXPECT_TRUE(machine.GetDefinition()->HasProperty(first));

    // Only that one class is registered, so the test holds whatever class the shipped data names
    // first.
    machine.RegisterStateClass(first, [first](const StateArguments& arguments) {
        return std::make_shared<BuiltState>(first, arguments);
    });
    const orvel::StatePtr exit = std::make_shared<orvel::ExitState>();
    const orvel::StatePtr next = machine.CreateStateForTrigger(exit, "Forward");
    EXPECT_NE(next, exit);
    // The first screen may come in behind a transition.
    std::string transition;
    float duration;
    const BuiltState* shown = Unwrap(next, transition, duration);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->className, first);
}

// The shipped definition's roads of a tutorial lesson: the menu starts each
// lesson's loading screen; a won lesson returns to the menu; quitting a
// lesson, or a lesson that cannot be built, leads to the map's state, which
// is the tutorial menu while "isTutorialLevel" is set.
TEST_F(StateMachineFixture, ShippedDefinitionLeadsTutorialsBackToTheTutorialMenu) {
    // Loading replaces the fixture's tree, while the fixture's factories stay registered.
    machine.LoadStateMachineDefinition();
    const struct {
        const char* current;
        const char* trigger;
        bool tutorial;
        const char* className;
    } cases[] = {
        {"TARNMOORE_STATE_MainMenu", "Tutorial", false, "TARNMOORE_STATE_TutorialMenu"},
        {"TARNMOORE_STATE_TutorialMenu", "Tutorial0", true, "TARNMOORE_STATE_LoadingMechanica"},
        {"TARNMOORE_STATE_TutorialMenu", "Tutorial3", true, "TARNMOORE_STATE_LoadingMechanica"},
        {"TARNMOORE_STATE_TutorialMenu", "Back", false, "TARNMOORE_STATE_MainMenu"},
        {"TARNMOORE_STATE_LoadingMechanica", "Forward", true, "TARNMOORE_STATE_Mechanica"},
        {"TARNMOORE_STATE_Mechanica", "TutorialWin", true, "TARNMOORE_STATE_TutorialMenu"},
        {"TARNMOORE_STATE_Mechanica", "Quit", true, "TARNMOORE_STATE_TutorialMenu"},
        {"TARNMOORE_STATE_Mechanica", "Quit", false, "TARNMOORE_STATE_MapScreen"},
        {"TARNMOORE_STATE_LoadingMechanica", "Back", true, "TARNMOORE_STATE_TutorialMenu"},
        {"TARNMOORE_STATE_LoadingMechanica", "Back", false, "TARNMOORE_STATE_MapScreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.trigger);
        // Sets isTutorialLevel before following. For example, Quit from Mechanica reaches
        // TutorialMenu with the flag set and MapScreen without it.
        const std::shared_ptr<const BuiltState> next =
            FollowWith("isTutorialLevel", c.tutorial, c.current, c.trigger);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->className, PropertyKey(c.className));
    }
    EXPECT_TRUE(messages.empty());
}

// The shipped definition's roads out of a skirmish: its statistics, its
// loading screen and its level quit from the pause menu all lead back to the
// setup. A skirmish left without the setup's Back button leaves
// "isSkirmishMode" set; the map and the tutorial menu clear it, so the levels
// chosen there are played as campaign and tutorial levels again.
TEST_F(StateMachineFixture, ShippedDefinitionLeadsSkirmishesBackToTheSetup) {
    // Same pattern, with isSkirmishMode and the shipped definition.
    machine.LoadStateMachineDefinition();
    const struct {
        const char* current;
        const char* trigger;
        bool skirmish;
        const char* className;
        bool skirmishAfter;
    } cases[] = {
        {"TARNMOORE_STATE_Mechanica", "Quit", true, "TARNMOORE_STATE_SkirmishMenu", true},
        {"TARNMOORE_STATE_StatsScreen", "Skirmish", true, "TARNMOORE_STATE_SkirmishMenu", true},
        {"TARNMOORE_STATE_SkirmishLoading", "Back", true, "TARNMOORE_STATE_SkirmishMenu", true},
        {"TARNMOORE_STATE_Mechanica", "Quit", false, "TARNMOORE_STATE_MapScreen", false},
        {"TARNMOORE_STATE_MainMenu", "Play", true, "TARNMOORE_STATE_MapScreen", false},
        {"TARNMOORE_STATE_Options", "Forward", true, "TARNMOORE_STATE_MapScreen", false},
        {"TARNMOORE_STATE_MainMenu", "Tutorial", true, "TARNMOORE_STATE_TutorialMenu", false},
        {"TARNMOORE_STATE_MainMenu", "Skirmish", true, "TARNMOORE_STATE_SkirmishMenu", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " " + c.trigger + " " + std::to_string(c.skirmish));
        const std::shared_ptr<const BuiltState> next =
            FollowWith("isSkirmishMode", c.skirmish, c.current, c.trigger);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->className, PropertyKey(c.className));
        EXPECT_EQ(next->arguments.name, PropertyKey(c.className));
        // The flag is read after the trigger, showing which routes keep it and which clear it.
        EXPECT_EQ(orvel::GlobalProperties().GetBool("isSkirmishMode"), c.skirmishAfter);
    }
    EXPECT_TRUE(messages.empty());
}
