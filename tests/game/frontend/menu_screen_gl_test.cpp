#include <string>

#include <gtest/gtest.h>

#include "game/frontend/main_menu_state.h"
#include "game/frontend/screen_triggers.h"
#include "game/frontend/single_screen_state.h"
#include "game/frontend/video_warning.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace {

const Rgb POINTER{250, 250, 250};
const Rgb BACKGROUND{0, 0, 0};

// Screens of three kinds, each with its buttons along the left edge so that
// the right of the display shows the cleared back buffer; the single-picture
// screen is made under a name of its own, as the machine makes it.
class MenuScreenTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        WriteFile("resources/Help/Help.txt",
                  "string type: \"SpriteMorph\"\nstring animation: \"../picture.bbq\"\n"
                  "point position: (0, 0)\nlist struct children\n{\n" +
                      Button("Back", 10, 500) + "}\n");
        WriteFile("resources/LowFps/VideoWarning.txt",
                  "string type: \"SpriteMorph\"\nstring name: \"VideoWarning\"\n"
                  "string animation: \"../picture.bbq\"\npoint position: (0, 0)\n"
                  "list struct children\n{\n" +
                      Button("Quit", 10, 100) + Button("Help", 10, 200) +
                      Button("Continue", 10, 300) + "}\n");
        SetMachine(
            "struct TARNMOORE_STATE_MainMenu\n{\n}\n"
            "struct TARNMOORE_STATE_VideoWarning\n{\n}\n"
            "struct TEST_Help\n{\nstring class: \"TARNMOORE_STATE_SingleScreen\"\n}\n");
    }

    static orvel::StatePtr MakeScreen(const std::string& which) {
        if (which == "MainMenu") {
            return std::make_shared<MainMenuState>();
        }
        if (which == "VideoWarning") {
            return std::make_shared<VideoWarning>();
        }
        return std::make_shared<SingleScreenState>(PropertyKey("TEST_Help"),
                                                   "resources/Help/Help.txt");
    }

    // Moves the mouse (y counted down from the top) and runs one frame.
    orvel::StatePtr MoveTo(const orvel::StatePtr& screen, int x, int y) {
        source->mouseX = x;
        source->mouseY = y;
        return Frame(screen);
    }
    static void DrawFresh(const orvel::StatePtr& screen) {
        glClear(GL_COLOR_BUFFER_BIT);
        screen->Draw();
    }
    // The middle of the 8x8 pointer whose top-left corner is at the mouse
    // place (x, y), in the back buffer's y-up pixels.
    static void ExpectPointerAt(int x, int y, const Rgb& want, const char* what) {
        ExpectPixel(x + 4, 600 - y - 4, want, what);
    }
};

const char* const SCREENS[] = {"MainMenu", "Help", "VideoWarning"};

TEST_F(MenuScreenTest, ThePointerIsDrawnAtTheMouseEvenWhileATransitionHoldsTheScreen) {
    for (const char* which : SCREENS) {
        SCOPED_TRACE(which);
        const orvel::StatePtr screen = MakeScreen(which);
        DrawFresh(screen);
        ExpectPointerAt(600, 200, BACKGROUND, "before the mouse reached it");

        EXPECT_EQ(MoveTo(screen, 600, 200), nullptr);
        DrawFresh(screen);
        ExpectPointerAt(600, 200, POINTER, "at the mouse");

        screen->AddTransition();
        EXPECT_EQ(MoveTo(screen, 400, 450), nullptr);
        DrawFresh(screen);
        ExpectPointerAt(400, 450, POINTER, "followed during the transition");
        ExpectPointerAt(600, 200, BACKGROUND, "left behind");
        screen->RemoveTransition();
    }
}

TEST_F(MenuScreenTest, ThePointerGoesWithTheScreensTexturesAndComesBackWithThem) {
    for (const char* which : SCREENS) {
        SCOPED_TRACE(which);
        const orvel::StatePtr screen = MakeScreen(which);
        MoveTo(screen, 600, 200);
        screen->UnloadTextures();
        DrawFresh(screen);
        ExpectPointerAt(600, 200, BACKGROUND, "without textures");
        screen->ReloadTextures();
        DrawFresh(screen);
        ExpectPointerAt(600, 200, POINTER, "with the textures back");
    }
}

// A screen answers to its kind, as a state and as a morph type, while the
// machine knows it by the name it was made under.
TEST_F(MenuScreenTest, AScreenAnswersToItsKindAndTheMachineToTheNameItMadeItUnder) {
    const struct {
        const char* which;
        const char* kind;
        const char* machineName;
    } cases[] = {
        {"MainMenu", "TARNMOORE_STATE_MainMenu", "TARNMOORE_STATE_MainMenu"},
        {"Help", "TARNMOORE_STATE_SingleScreen", "TEST_Help"},
        {"VideoWarning", "TARNMOORE_STATE_VideoWarning", "TARNMOORE_STATE_VideoWarning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        const orvel::StatePtr screen = MakeScreen(c.which);
        EXPECT_EQ(screen->GetName(), PropertyKey(c.kind));
        EXPECT_EQ(dynamic_cast<const orvel::Morph&>(*screen).GetTypeName(), PropertyKey(c.kind));
        EXPECT_EQ(MachineNameOf(*screen), PropertyKey(c.machineName));
    }
}

}  // namespace
