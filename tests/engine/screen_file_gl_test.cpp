/*
 * Loads a menu from a screen file with LoadScreen under a GL context from GlDrawTest, then checks
 * the tree of morphs it builds, the pixels it draws, what its highlighters do, the unloading and
 * reloading of textures, and that drawing leaves the GL state as it found it. Pixels are read back
 * after glFinish and compared per channel within a small tolerance. Each test has its own
 * ScreenMorph, and the datafile path is cleared, so the pictures are read as loose files.
 */
#include "engine/ui/screen_file.h"

#include <cstdlib>
#include <memory>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/core/colour.h"
#include "engine/core/exception.h"
#include "engine/resources/resource.h"
#include "engine/ui/screen_morph.h"
#include "engine/ui/sprite_morph.h"
#include "engine/ui/sprite_morph_border_highlighter.h"
#include "engine/ui/sprite_morph_highlighter.h"
#include "engine/ui/string_morph.h"
#include "tests/engine/gl_draw_fixture.h"

using namespace orvel;

namespace {

const char* const MENU = "tests/data/ui_test/menu.txt";

const Rgb PANEL = {180, 40, 40};
const Rgb BUTTON = {40, 160, 60};
// The button as its highlighter's normal state (220 of 255) tints it.
const Rgb BUTTON_NORMAL = {34, 138, 52};
const Rgb LAMP_BLUE = {40, 60, 200};
const Rgb LAMP_YELLOW = {230, 210, 40};
const Rgb OUTLINE = {255, 255, 0};

class ScreenFileGlTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        // With no datafile set, the menu and its pictures come from loose files under tests/data.
        ClearDatafilePath();
        // A white current colour means that only a morph's own colour tints what it draws.
        glColor4f(1, 1, 1, 1);
    }

    void TearDown() override { glFinish(); }

    void DrawScreen() {
        // Clearing to black first is why undrawn pixels are expected to be BLACK; glFinish makes
        // the drawing complete before pixels are read back.
        glClear(GL_COLOR_BUFFER_BIT);
        screen->Draw();
        glFinish();
    }

    // The pixel at screen position (x, y), y down as morphs count it.
    static Rgb PixelAt(int x, int y) { return ReadPixel(x, 599 - y); }

    static bool Near(const Rgb& a, const Rgb& b) {
        // The tolerance of 3 allows for rounding when pictures are tinted and stretched.
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }

    static void ExpectPixel(int x, int y, const Rgb& want, const char* what) {
        const Rgb got = PixelAt(x, y);
        EXPECT_TRUE(Near(got, want)) << what << " at (" << x << "," << y << "): got " << got.r
                                     << "," << got.g << "," << got.b;
    }

    // Pixels of one column, rows top to bottom, that show `colour`.
    static int CountInColumn(int x, int top, int bottom, const Rgb& colour) {
        int count = 0;
        // `top` is included and `bottom` is not.
        for (int y = top; y < bottom; ++y) {
            count += Near(PixelAt(x, y), colour) ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<ScreenMorph> screen = std::make_shared<ScreenMorph>();
};

TEST_F(ScreenFileGlTest, MenuFileBuildsItsTree) {
    Morph* menu = LoadScreen(screen.get(), MENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetTypeName(), PropertyKey("ScrollableMorph"));
    EXPECT_EQ(menu->GetRect(), MorphRect(100, 50, 500, 350));
    // The menu holds the six morphs checked below, each found by name from the screen.
    ASSERT_EQ(menu->GetChildren().size(), 6u);

    const struct {
        const char* name;
        MorphRect rect;
    } morphs[] = {
        {"Panel", MorphRect(100, 50, 164, 114)},  {"Play", MorphRect(120, 170, 160, 190)},
        {"Quit", MorphRect(200, 170, 240, 190)},  {"Lamp", MorphRect(400, 50, 416, 66)},
        {"Title", MorphRect(110, 250, 230, 260)}, {"Outline", MorphRect(100, 50, 500, 350)},
    };
    for (const auto& expected : morphs) {
        const Morph* morph = screen->FindChild(expected.name);
        ASSERT_NE(morph, nullptr) << expected.name;
        EXPECT_EQ(morph->GetRect(), expected.rect) << expected.name;
    }
    EXPECT_NE(
        dynamic_cast<SpriteMorphHighlighter*>(screen->FindChild("Play")->GetHighlighter().get()),
        nullptr);
    EXPECT_NE(dynamic_cast<SpriteMorphBorderHighlighter*>(
                  screen->FindChild("Quit")->GetHighlighter().get()),
              nullptr);
    // The highlighter's name has the wrong case: none, and the colour stays white.
    EXPECT_EQ(screen->FindChild("Lamp")->GetHighlighter(), nullptr);
    EXPECT_EQ(screen->FindChild("Lamp")->GetColour(), MakeColour(255, 255, 255, 255));
    // Play's 220 grey is the tint its highlighter applies in the normal state.
    EXPECT_EQ(screen->FindChild("Play")->GetColour(), MakeColour(220, 220, 220, 255));
    EXPECT_EQ(dynamic_cast<StringMorph*>(screen->FindChild("Title"))->GetText(), "Gearhaven");

    // The two buttons share the cached picture.
    EXPECT_EQ(dynamic_cast<SpriteMorph*>(screen->FindChild("Play"))->GetSprite().GetCache(),
              dynamic_cast<SpriteMorph*>(screen->FindChild("Quit"))->GetSprite().GetCache());
    EXPECT_EQ(dynamic_cast<SpriteMorph*>(screen->FindChild("Lamp"))
                  ->GetSprite()
                  .GetCache()
                  ->GetFrameCount(),
              2);
}

TEST_F(ScreenFileGlTest, MenuDrawsItsPicturesStretchedAndTinted) {
    LoadScreen(screen.get(), MENU);
    // The panel's rect runs from 100 to 164, so a point 4 to the right of it, at 168, must stay
    // black.
    DrawScreen();
    // The panel's 32-pixel picture fills its 64-pixel rect.
    ExpectPixel(102, 52, PANEL, "panel, top-left");
    ExpectPixel(161, 111, PANEL, "panel, bottom-right");
    ExpectPixel(168, 80, BLACK, "right of the panel");
    ExpectPixel(140, 180, BUTTON_NORMAL, "Play");
    ExpectPixel(220, 180, BUTTON_NORMAL, "Quit");
    ExpectPixel(408, 58, LAMP_BLUE, "lamp");
    ExpectPixel(300, 200, BLACK, "inside the menu");
    // Column 300 crosses the outline's bottom edge at 350 and nothing else between 345 and 355, so
    // exactly one pixel there is outline.
    EXPECT_EQ(CountInColumn(300, 345, 355, OUTLINE), 1);

    // State 0 is the state under the mouse, where the button shows untinted; 0.6 seconds of update
    // moves the lamp on to its second frame.
    screen->FindChild("Play")->SetHighlightState(0);
    Morph::UpdateTree(*screen, 0.6f);
    DrawScreen();
    ExpectPixel(140, 180, BUTTON, "Play under the mouse");
    ExpectPixel(408, 58, LAMP_YELLOW, "lamp after half a second");
}

TEST_F(ScreenFileGlTest, BorderHighlighterOutlinesTheButtonOnlyUnderTheMouse) {
    LoadScreen(screen.get(), MENU);
    Morph* quit = screen->FindChild("Quit");
    DrawScreen();
    const int greenRows = CountInColumn(220, 160, 200, BUTTON_NORMAL);
    // The button is 20 rows high, 170 to 190, so every one of its rows in column 220 is green.
    EXPECT_EQ(greenRows, 20);

    quit->SetHighlightState(0);
    DrawScreen();
    // Under the mouse the outline covers some of those rows.
    EXPECT_LT(CountInColumn(220, 160, 200, BUTTON), 20);

    quit->SetHighlightState(2);
    DrawScreen();
    // State 2 draws no outline, so all 20 rows are green again.
    EXPECT_EQ(CountInColumn(220, 160, 200, BUTTON_NORMAL), 20);
}

TEST_F(ScreenFileGlTest, UnloadedSpritesDrawNothingUntilReloaded) {
    LoadScreen(screen.get(), MENU);
    screen->UnloadTextures();
    DrawScreen();
    ExpectPixel(130, 80, BLACK, "unloaded panel");
    ExpectPixel(140, 180, BLACK, "unloaded button");
    // Updating while the textures are unloaded must not fault.
    Morph::UpdateTree(*screen, 0.6f);

    screen->ReloadTextures();
    DrawScreen();
    ExpectPixel(130, 80, PANEL, "reloaded panel");
    ExpectPixel(140, 180, BUTTON_NORMAL, "reloaded button");
}

TEST_F(ScreenFileGlTest, DrawingLeavesTheGlStateAsItWas) {
    LoadScreen(screen.get(), MENU);
    // SetMarkerColour and ExpectColourAndModelViewKept, both from the fixture, check that the
    // current colour and the modelview matrix come through drawing unchanged.
    SetMarkerColour();
    DrawScreen();
    ExpectColourAndModelViewKept();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(ScreenFileGlTest, SpriteMorphWithoutExtentTakesItsFrameSize) {
    const auto morph = std::make_shared<SpriteMorph>(screen->GetSpriteCacheManager(),
                                                     "tests/data/ui_test/pictures/button.bbq",
                                                     PropertyKey("UntitledSpriteMorph"));
    // With no extent given, the rect takes the 40-by-20 size of the picture's frame.
    EXPECT_EQ(morph->GetRect(), MorphRect(0, 0, 40, 20));
    EXPECT_EQ(morph->GetColour(), MakeColour(255, 255, 255, 255));
    EXPECT_EQ(morph->GetTypeName(), PropertyKey("SpriteMorph"));
    EXPECT_FALSE(morph->Update(1.0f));
}

TEST_F(ScreenFileGlTest, MissingAnimationIsAFileError) {
    // A missing picture throws from the constructor, so no half-built morph is left.
    EXPECT_THROW(
        std::make_shared<SpriteMorph>(screen->GetSpriteCacheManager(),
                                      "tests/data/ui_test/missing.bbq", PropertyKey("Missing")),
        ExceptionFileNotFound);
}

}  // namespace
