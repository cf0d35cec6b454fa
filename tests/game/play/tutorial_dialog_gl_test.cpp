#include <cmath>
#include <string>
#include <utility>

#include "engine/core/exception.h"
#include "engine/core/key_codes.h"
#include "game/play/control_input.h"
#include "game/play/play_field.h"
#include "game/play/play_field_view.h"
#include "game/play/tutorial_dialog.h"
#include "game/units/components/factory_component.h"
#include "game/units/components/goto_component.h"
#include "tests/game/play/play_fixture.h"

namespace {

const PropertyKey DEATH("TUTORIAL_DIALOG_Death");
const PropertyKey WELCOME("TUTORIAL_DIALOG_Welcome");
const PropertyKey DIALOG_PTR("TARNMOORE_GLOBALS_TutorialDialogPtr");

class TutorialDialogTest : public PlayFixture {
protected:
    TutorialDialogTest() { campaignHintsSeen = false; }

    void SetUp() override {
        PlayFixture::SetUp();
        StartLevel();
        Run(1);
    }

    TutorialDialog& Dialog() const { return game->GetTutorialDialog(); }

    orvel::PropertiesPtr PlayedFlags() const {
        return orvel::GlobalProperties()
            .GetProperties(PropertyKey("TARNMOORE_Settings"))
            ->GetStruct(PropertyKey("TUTORIAL_DIALOG_DialogPlayedFlags"));
    }

    // Frames until the box has risen.
    void RunUntilShown() {
        for (int i = 0; i < 60 && Dialog().GetPhase() != TutorialDialog::SHOWN; ++i) {
            Run(1);
        }
        ASSERT_EQ(Dialog().GetPhase(), TutorialDialog::SHOWN);
    }

    void Press(int key) {
        Run(1, [&](int) { return Keys({key}); });
    }
};

TEST_F(TutorialDialogTest, TheDeathHintShowsOnce) {
    EXPECT_EQ(PlayedFlags()->GetInt(DEATH), 0);
    game->GetGoodAirship()->SetAlive(false);
    Run(2);
    ASSERT_TRUE(Dialog().IsShowing());
    EXPECT_FALSE(Dialog().IsArrowShown());
    EXPECT_EQ(PlayedFlags()->GetInt(DEATH), 1) << "kept in the settings";
    RunUntilShown();
    // Escape sends the box away; it does not pause the game.
    Press(59);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
    Run(40);
    EXPECT_FALSE(Dialog().IsShowing());
    EXPECT_FALSE(Dialog().GetDialog()) << "the box is let go";
    Run(120);
    EXPECT_FALSE(Dialog().IsShowing()) << "the airship is still lost, but the hint was given";

    // Reset from the options screen: the hint can show again, in a later
    // level, even with no level running at the time.
    game.reset();
    ResetTutorialTriggers();
    EXPECT_EQ(PlayedFlags()->GetInt(DEATH), 0);
    EXPECT_FALSE(orvel::GlobalProperties().GetBool(PropertyKey("spawnedUnit")));
    EXPECT_FALSE(orvel::GlobalProperties().GetBool(PropertyKey("GoodVehicleStopped")));
    StartLevel();
    game->GetGoodAirship()->SetAlive(false);
    Run(2);
    EXPECT_TRUE(Dialog().IsShowing());
}

TEST_F(TutorialDialogTest, NoHintsWhenTheyAreSwitchedOff) {
    SetTutorialDialogsEnabled(0);
    EXPECT_FALSE(TutorialDialogsEnabled());
    game->GetGoodAirship()->SetAlive(false);
    Run(30);
    EXPECT_FALSE(Dialog().IsShowing());
}

// While the box shows, the frame belongs to it: the world stands still.
TEST_F(TutorialDialogTest, TheBoxRisesWaitsAndSinks) {
    Dialog().Show(WELCOME, 0.0f, 0.0f, false);
    const orvel::Vector4 airship = game->GetGoodAirship()->GetPosition();
    const int height = Dialog().GetDialog()->GetHeight();
    Run(17, [](int) { return Keys({orvel::KEY_SLOT_UP}); });
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::APPEARING);
    EXPECT_GT(Dialog().GetDialog()->y, height / 2) << "the box rises fast at first";
    EXPECT_LT(Dialog().GetDialog()->y, height);
    RunUntilShown();
    EXPECT_EQ(Dialog().GetDialog()->y, height);
    EXPECT_EQ(game->GetGoodAirship()->GetPosition().y, airship.y) << "nothing moved";

    // Arrow keys dismiss it only after a second of showing; Space at once.
    Run(30);
    Press(orvel::KEY_SLOT_LEFT);
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::SHOWN) << "half a second";
    Run(36);
    Press(orvel::KEY_SLOT_LEFT);
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING) << "1.1 seconds";
    Run(40);
    EXPECT_FALSE(Dialog().IsShowing());

    Dialog().Show(WELCOME, 0.0f, 0.0f, false);
    RunUntilShown();
    Press(orvel::KEY_SLOT_SPACE);
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
    // A second box waits for the first to go.
    Dialog().Show(DEATH, 0.0f, 0.0f, false);
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
}

// Only a box that has risen is closed: Escape, Space or Enter pressed while
// it still slides in is not taken as its dismissal, nor as a pause.
TEST_F(TutorialDialogTest, KeysPressedWhileTheBoxSlidesInLeaveItUp) {
    for (int key : {orvel::KEY_SLOT_ESCAPE, orvel::KEY_SLOT_SPACE, orvel::KEY_SLOT_ENTER}) {
        SCOPED_TRACE(key);
        Dialog().Show(WELCOME, 0.0f, 0.0f, false);
        Run(5);
        ASSERT_EQ(Dialog().GetPhase(), TutorialDialog::APPEARING);
        Press(key);
        EXPECT_FALSE(game->IsPaused());
        RunUntilShown();
        Run(30);
        EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::SHOWN) << "still up to be read";
        Press(key);
        EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
        Run(40);
        ASSERT_FALSE(Dialog().IsShowing());
    }
}

TEST_F(TutorialDialogTest, TheArrowFliesFromTheFarCornerAndStopsShort) {
    struct Case {
        float x;
        float y;
        float startX;
        float startY;
        float angle;
    };
    const Case cases[] = {
        {700, 450, 0, 0, 270},
        {700, 200, 0, 600, 180},
        {100, 450, 800, 0, 0},
        {100, 200, 800, 600, 90},
    };
    for (const Case& c : cases) {
        Dialog().Show(WELCOME, c.x, c.y, true);
        ASSERT_TRUE(Dialog().IsArrowShown());
        EXPECT_EQ(Dialog().GetArrowAngle(), c.angle);
        EXPECT_NEAR(Dialog().GetArrowPoint().x, c.startX, 0.01f);
        EXPECT_NEAR(Dialog().GetArrowPoint().y, c.startY, 0.01f);
        RunUntilShown();
        const orvel::PointF end = Dialog().GetArrowPoint();
        const float toTarget = std::hypot(c.x - end.x, c.y - end.y);
        const float toStart = std::hypot(c.startX - end.x, c.startY - end.y);
        EXPECT_NEAR(toTarget, 55.0f, 1.5f) << c.x << ", " << c.y;
        EXPECT_NEAR(toStart + toTarget, std::hypot(c.x - c.startX, c.y - c.startY), 0.5f)
            << "on the line from the corner";
        Press(orvel::KEY_SLOT_ENTER);
        Run(40);
        ASSERT_FALSE(Dialog().IsShowing());
    }
    // Without a target, no arrow; a point of the play field is a target.
    Dialog().Show(WELCOME, 0.0f, 0.0f, false);
    EXPECT_FALSE(Dialog().IsArrowShown());
    Press(orvel::KEY_SLOT_ENTER);
    RunUntilShown();
    Press(orvel::KEY_SLOT_ENTER);
    Run(40);
    Dialog().Show(WELCOME, 0.0f, 5.0f, false);
    EXPECT_TRUE(Dialog().IsArrowShown());
    EXPECT_EQ(Dialog().GetArrowAngle(), 90.0f) << "(0, 250) on the screen: from the top right";
}

// Other screens reach the dialog through the registry only while it lives.
// A view that has scrolled to the right end of a 2000-pixel level.
class ScrolledToTheEnd : public PlayFieldView {
public:
    uint32_t GetLevelWidth() const override { return 2000; }
    float GetScrollFraction() const override { return 1.0f; }
};

TEST_F(TutorialDialogTest, AnArrowAtThePlayFieldFollowsTheViewItIsGiven) {
    const ScrolledToTheEnd view;
    TutorialDialog dialog(view);
    // World (50, 5) is pixel 1500 of the level, 1200 of which lie left of
    // the screen: screen point (300, 250), reached from the top right.
    dialog.Show(WELCOME, 50.0f, 5.0f, false);
    ASSERT_TRUE(dialog.IsArrowShown());
    EXPECT_EQ(dialog.GetArrowAngle(), 90.0f);
    for (int i = 0; i < 60 && dialog.GetPhase() != TutorialDialog::SHOWN; ++i) {
        dialog.Update(*snapshot, FRAME_TIME);
    }
    ASSERT_EQ(dialog.GetPhase(), TutorialDialog::SHOWN);
    const orvel::PointF end = dialog.GetArrowPoint();
    EXPECT_NEAR(std::hypot(300.0f - end.x, 250.0f - end.y), 55.0f, 1.5f);
}

TEST_F(TutorialDialogTest, TheRegistryPointsAtTheDialogWhileItLives) {
    EXPECT_EQ(orvel::GlobalProperties().GetTutorialDialog(DIALOG_PTR), &Dialog());
    game.reset();
    EXPECT_FALSE(orvel::GlobalProperties().Contains(DIALOG_PTR));
}

TEST_F(TutorialDialogTest, AMissingTextThrows) {
    EXPECT_THROW(Dialog().Show(PropertyKey("TUTORIAL_DIALOG_NoSuchHint"), 0.0f, 0.0f, false),
                 orvel::ExceptionPropertyNotFound);
    EXPECT_FALSE(Dialog().IsShowing());
}

// A click that closes a hint does nothing else, also on a machine slow
// enough that the box has sunk while the button is still down: Level 1's
// first hint closed with a click on the minimap at the bottom of the window
// leaves the airship where it is and shows no marker.
TEST_F(TutorialDialogTest, TheClickThatClosesAHintDoesNotSteer) {
    game.reset();
    SetLevel(1);
    // The click on the loading screen that started the level comes up in
    // the level's second frame.
    input->frame.mouseButtons = 1;
    snapshot->Poll();
    StartLevel();
    Run(2, [](int i) {
        ScriptedFrame frame;
        frame.mouseButtons = i == 0 ? 1 : 0;
        return frame;
    });
    for (int i = 0; i < 600 && !Dialog().IsShowing(); ++i) {
        Run(1);
    }
    RunUntilShown();
    const orvel::Vector4 start = game->GetGoodAirship()->GetPosition();
    ScriptedFrame click;
    click.mouseX = 400;
    click.mouseY = 580;
    click.mouseButtons = 1;
    Run(1, [&](int) { return click; });
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
    // Slow frames of a third of a second each while the button is down.
    for (int i = 0; i < 3; ++i) {
        input->frame = click;
        snapshot->Poll();
        game->Update(*snapshot, 1.0f / 3.0f);
    }
    EXPECT_FALSE(Dialog().IsShowing());
    click.mouseButtons = 0;
    Run(180, [&](int) { return click; });
    EXPECT_EQ(game->GetGotoMarker()->alpha, 0.0f);
    const orvel::Vector4 end = game->GetGoodAirship()->GetPosition();
    EXPECT_NEAR(end.x * WORLD_SCALE, start.x * WORLD_SCALE, 10.0f);
    EXPECT_NEAR(end.y * WORLD_SCALE, start.y * WORLD_SCALE, 10.0f);

    // The next click steers as ever.
    click.mouseButtons = 1;
    Run(1, [&](int) { return click; });
    click.mouseButtons = 0;
    Run(1, [&](int) { return click; });
    EXPECT_EQ(game->GetGotoMarker()->alpha, 1.0f);
}

// Whatever the player does once a hint has closed counts, however the level
// began and however soon after the close: a click on the field sets the
// airship's target, a number key buys. The level begins either with Space
// on the lesson's loading picture or with a click there that has come up by
// the level's first frame.
TEST_F(TutorialDialogTest, APressAfterAHintHasClosedCounts) {
    enum Start { BY_SPACE, BY_CLICK };
    enum Then { CLICK_ON_THE_FIELD, NUMBER_KEY };
    struct Case {
        const char* what;
        Start start;
        int framesAfterEnter;
        Then then;
    };
    // The box sinks for 0.55 s, 33 frames.
    const Case cases[] = {
        {"begun by Space, a click the frame after Enter", BY_SPACE, 1, CLICK_ON_THE_FIELD},
        {"begun by Space, a click half a second after", BY_SPACE, 30, CLICK_ON_THE_FIELD},
        {"begun by Space, a click once the box has gone", BY_SPACE, 45, CLICK_ON_THE_FIELD},
        {"begun by a click, a click the frame after Enter", BY_CLICK, 1, CLICK_ON_THE_FIELD},
        {"begun by a click, a click once the box has gone", BY_CLICK, 45, CLICK_ON_THE_FIELD},
        {"a number key the frame after Enter", BY_SPACE, 1, NUMBER_KEY},
        {"a number key half a second after", BY_SPACE, 30, NUMBER_KEY},
        {"a number key once the box has gone", BY_SPACE, 45, NUMBER_KEY},
    };
    const PropertyKey gotoName("GotoComponent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.reset();
        // The loading picture's last frame: the press that began the level.
        input->frame = c.start == BY_SPACE ? Keys({orvel::KEY_SLOT_SPACE}) : ScriptedFrame();
        input->frame.mouseButtons = c.start == BY_CLICK ? 1 : 0;
        snapshot->Poll();
        StartLevel();
        Run(30);
        auto& target = *static_cast<GotoComponent*>(game->GetGoodAirship()->GetComponent(gotoName));
        target.SetActive(false);
        Dialog().Show(WELCOME, 0.0f, 0.0f, false);
        RunUntilShown();
        Press(orvel::KEY_SLOT_ENTER);
        ASSERT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
        Run(c.framesAfterEnter - 1);

        ScriptedFrame press;
        press.mouseX = 700;
        press.mouseY = 300;
        if (c.then == NUMBER_KEY) {
            press.keys = {orvel::KEY_SLOT_NUMBER_ROW_1};
            Run(1, [&](int) { return press; });
            EXPECT_EQ(game->GetPurchaseRecords().size(), 1u) << "the infantry is bought";
        } else {
            press.mouseButtons = 1;
            Run(1, [&](int) { return press; });
            press.mouseButtons = 0;
            Run(1, [&](int) { return press; });
            EXPECT_TRUE(target.IsActive()) << "the airship flies to the click";
            EXPECT_EQ(game->GetGotoMarker()->alpha, 1.0f);
        }
    }
}

// A key that closes a hint is the hint's until it has been let go, as the
// click that closes one is: held on, an arrow key neither thrusts nor takes
// the airship off the target the mouse gave it, a number key buys nothing,
// and the joystick's button switches no magnet as it comes up. Let go and
// pressed again, it acts; a key that did not close the hint acts at once.
TEST_F(TutorialDialogTest, TheKeyThatClosesAHintActsOnlyOnceLetGo) {
    struct Case {
        const char* what;
        // The skirmish's airship devices, or 0 for the campaign's.
        int skirmishControl;
        // Pressed once the box has stood a second, and held.
        ScriptedFrame closing;
        bool letGo;
        ScriptedFrame again;
        const char* acts;
    };
    ScriptedFrame button;
    button.joystick = 1;
    const Case cases[] = {
        {"an arrow key", 0, Keys({orvel::KEY_SLOT_LEFT}), true, Keys({orvel::KEY_SLOT_LEFT}),
         "target dropped"},
        {"a number key", 0, Keys({orvel::KEY_SLOT_NUMBER_ROW_1}), true,
         Keys({orvel::KEY_SLOT_NUMBER_ROW_1}), "bought"},
        {"another arrow key while the one that closed is held", 0, Keys({orvel::KEY_SLOT_LEFT}),
         false, Keys({orvel::KEY_SLOT_LEFT, orvel::KEY_SLOT_UP}), "target dropped"},
        {"the joystick's button", CONTROL_ARROW_KEYS | CONTROL_JOYSTICK, button, true, button,
         "magnet on, target dropped"},
    };
    orvel::Attributes& registry = orvel::GlobalProperties();
    // The magnet's hold mode, in which the magnet button coming up switches
    // the magnet off and idles the airship's steering.
    registry.GetProperties(PropertyKey("TARNMOORE_Settings"))
        ->SetInt(PropertyKey("TARNMOORE_MagnetToggle"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.reset();
        registry.SetBool(PropertyKey("isSkirmishMode"), c.skirmishControl != 0);
        registry.SetString(PropertyKey("levelPath"), "resources/Level0");
        registry.SetInt(PropertyKey("goodAirshipControl"), c.skirmishControl);
        registry.SetInt(PropertyKey("goodPurchaseControl"), CONTROL_NUMBER_ROW);
        StartLevel();
        Run(30);
        auto& target = *static_cast<GotoComponent*>(
            game->GetGoodAirship()->GetComponent(PropertyKey("GotoComponent")));
        const orvel::Vector4 airship = game->GetGoodAirship()->GetPosition();
        target.SetTargetPoint(airship.x, airship.y + 1.0f);
        // What play makes of `frames` frames of `frame`.
        const auto play = [&](const ScriptedFrame& frame, int frames) {
            bool bought = false;
            bool magnetOn = false;
            for (int i = 0; i < frames; ++i) {
                Run(1, [&](int) { return frame; });
                bought = bought || !game->GetPurchaseRecords().empty();
                magnetOn = magnetOn || game->IsMagnetOn();
            }
            std::string effects;
            for (const auto& effect :
                 {std::make_pair(bought, "bought"), std::make_pair(magnetOn, "magnet on"),
                  std::make_pair(!target.IsActive(), "target dropped")}) {
                if (effect.first) {
                    effects += (effects.empty() ? "" : ", ") + std::string(effect.second);
                }
            }
            return effects;
        };

        Dialog().Show(WELCOME, 0.0f, 0.0f, false);
        RunUntilShown();
        Run(65);
        ASSERT_EQ(Dialog().GetPhase(), TutorialDialog::SHOWN);
        EXPECT_EQ(play(c.closing, 1), "");
        ASSERT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
        EXPECT_EQ(play(c.closing, 45), "") << "held on after the close";
        if (c.letGo) {
            EXPECT_EQ(play(ScriptedFrame(), 1), "") << "coming up";
        }
        EXPECT_EQ(play(c.again, 3), c.acts);
    }
}

// Play goes on under a closed box as it sinks: a hint whose moment comes
// then still shows once the box has gone, and is not lost.
TEST_F(TutorialDialogTest, AHintDueWhileABoxSinksShowsAfterIt) {
    const PropertyKey fullMoney("TUTORIAL_DIALOG_FullMoney");
    game.reset();
    SetLevel(2);
    StartLevel();
    Run(1);
    Dialog().Show(WELCOME, 0.0f, 0.0f, false);
    RunUntilShown();
    Press(orvel::KEY_SLOT_ENTER);
    ASSERT_EQ(Dialog().GetPhase(), TutorialDialog::DISAPPEARING);
    FactoryComponent& factory = *game->GetGoodFactory();
    factory.SetDollars(factory.GetMaxDollars());
    for (int i = 0; i < 60 && Dialog().GetPhase() == TutorialDialog::DISAPPEARING; ++i) {
        Run(1);
    }
    Run(1);
    EXPECT_EQ(Dialog().GetPhase(), TutorialDialog::APPEARING);
    EXPECT_EQ(PlayedFlags()->GetInt(fullMoney), 1);
}

}  // namespace
