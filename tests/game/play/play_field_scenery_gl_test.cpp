/*
 * Tests that the play-field scenery draws its layers in order from sky to ground, scrolls them,
 * handles narrow levels and hidden tiles, and refuses a bad level with an exception naming the
 * level file. The fixture writes plain pictures into a temporary folder and points a LevelFile at
 * them. Each test builds the scenery from that LevelFile and draws through DrawFrame. It then
 * reads back pixels whose colour shows which layer ended up where. Failing cases catch
 * orvel::Exception and compare its full message.
 */
#include "game/play/play_field_scenery.h"

#include <GL/gl.h>

#include "engine/core/exception.h"
#include "game/play/play_field.h"
#include "tests/engine/gl_draw_fixture.h"
#include "tests/game/play/level_text.h"
#include "tests/game/play/screen_capture.h"
#include "tests/support/temp_folder.h"

namespace {

// Each layer gets its own colour, so one pixel read tells which layer is on top there.
const Rgb SKY = {40, 80, 200};
const Rgb MOUNTAINS = {120, 120, 130};
const Rgb GROUND = {30, 160, 40};
const Rgb HILLS_A = {150, 100, 50};
const Rgb HILLS_B = {110, 30, 30};

// A 32-bit picture whose top half is clear and whose bottom half is `colour`.
std::string LowerHalfBbq(uint32_t width, uint32_t height, const Rgb& colour) {
    orvel::BbqImage image;
    image.bpp = 32;
    image.width = width;
    image.height = height;
    for (uint32_t y = 0; y < height; ++y) {
        // The clear upper half of the mountains picture lets the sky show above it, which the
        // pixel at height 590 relies on.
        const uint8_t alpha = y < height / 2 ? 0 : 255;
        for (uint32_t x = 0; x < width; ++x) {
            image.pixels.insert(image.pixels.end(),
                                {uint8_t(colour.r), uint8_t(colour.g), uint8_t(colour.b), alpha});
        }
    }
    return BbqBytes(image);
}

class PlayFieldSceneryTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        WriteFile("L/sky.bbq", FlatBbq(64, 64, SKY));
        WriteFile("L/mountains.bbq", LowerHalfBbq(1024, 64, MOUNTAINS));
        WriteFile("L/ground.bbq", FlatBbq(512, 100, GROUND));
        WriteFile("L/hillsA.bbq", FlatBbq(512, 150, HILLS_A));
        WriteFile("L/hillsB.bbq", FlatBbq(512, 150, HILLS_B));
        level.path = "L/level.txt";
        level.skyLayer = "L/sky.bbq";
        level.mountainsLayer = "L/mountains.bbq";
        // Two 512-pixel ground tiles make the level 1024 pixels wide, as the first test expects.
        level.foreground = {"L/ground.bbq", "L/ground.bbq"};
        // The two hill tiles differ in colour, so a pixel shows which tile covers it after
        // scrolling.
        level.midground = {"L/hillsA.bbq", "L/hillsB.bbq"};
        sprites = std::make_shared<orvel::SpriteManager>();
    }

    // Draws as the in-game state does: backgrounds on the screen, tiles in
    // the world shifted by the scroll and raised above the minimap strip.
    void DrawFrame(PlayFieldScenery& scenery, float fraction) {
        scenery.DrawBackgrounds(fraction);
        // The push and pop keep the scroll translation from reaching anything drawn after the
        // tiles.
        glPushMatrix();
        glTranslatef(-ScrollOffset(float(scenery.GetLevelWidth()), fraction), MINIMAP_HEIGHT, 0.0f);
        scenery.PlaceTiles(fraction);
        sprites->Draw();
        glPopMatrix();
    }

    TempFolder folder;
    LevelFile level;
    orvel::SpriteManagerPtr sprites;
};

TEST_F(PlayFieldSceneryTest, LayersStackFromSkyToGroundAndScroll) {
    PlayFieldScenery scenery(level, *sprites);
    EXPECT_EQ(scenery.GetLevelWidth(), 1024u);
    EXPECT_FLOAT_EQ(scenery.GetMidground().GetWidth(), 1024.0f);
    // The texture matrix is captured before any drawing, so ExpectStateRestored can check
    // afterwards that drawing left it unchanged.
    const Matrix texture = TextureMatrix();

    DrawFrame(scenery, 0.0f);
    ExpectPixel(400, 590, SKY, "sky at the top");
    ExpectPixel(400, 300, MOUNTAINS, "mountains above the hills");
    ExpectPixel(400, 225, HILLS_A, "first hill tile");
    ExpectPixel(600, 225, HILLS_B, "second hill tile");
    ExpectPixel(400, 150, GROUND, "ground");
    ExpectPixel(400, 50, Rgb{0, 0, 0}, "nothing in the minimap strip");
    ExpectStateRestored(texture);

    // The screen is cleared so every pixel checked next comes from the fully scrolled frame alone.
    glClear(GL_COLOR_BUFFER_BIT);
    DrawFrame(scenery, 1.0f);
    // The level ends at the screen's right edge: the second hill tile
    // reaches from 512 - 224 = 288 onward.
    ExpectPixel(300, 225, HILLS_B, "second hill tile scrolled in");
    ExpectPixel(790, 150, GROUND, "ground to the right end");
    WriteScreenPpm("gearhaven-scenery.ppm");
}

TEST_F(PlayFieldSceneryTest, HiddenTilesLetTheBackgroundsThrough) {
    PlayFieldScenery scenery(level, *sprites);
    // A tile parameter of zero hides the hill tiles, so the mountains drawn behind them must show
    // through.
    scenery.GetMidground().SetTileParameter(0.0f);
    DrawFrame(scenery, 0.0f);
    ExpectPixel(400, 225, MOUNTAINS, "mountains behind the hidden hills");
}

TEST_F(PlayFieldSceneryTest, NarrowLevelsDrawWithoutScrolling) {
    // A single ground tile makes the level 512 pixels wide. That is narrower than the screen, so
    // the ground must start at the left edge and end at 512.
    level.foreground = {"L/ground.bbq"};
    level.midground = {"L/hillsA.bbq", "L/hillsB.bbq"};
    PlayFieldScenery scenery(level, *sprites);
    EXPECT_EQ(scenery.GetLevelWidth(), 512u);
    DrawFrame(scenery, ScrollFraction(512.0f, 500.0f));
    ExpectPixel(10, 150, GROUND, "ground from the left edge");
    ExpectPixel(600, 150, HILLS_B, "nothing of the ground past the level");
}

TEST_F(PlayFieldSceneryTest, TooFewMidgroundTilesFailNamingTheLevel) {
    // With one midground tile, a scroll ratio of 0.3 is too high, and the constructor must throw
    // rather than load.
    level.midground = {"L/hillsA.bbq"};
    level.midgroundScrollRatio = 0.3f;
    try {
        PlayFieldScenery scenery(level, *sprites);
        ADD_FAILURE() << "loaded";
    } catch (const orvel::Exception& error) {
        EXPECT_EQ(error.What(),
                  "Error: Level file \"L/level.txt\": The midground scroll ratio of 0.3 is too "
                  "high for the number of midground tiles there are.");
    }
}

// A picture that passed the checks but cannot be loaded refuses the level
// by its key, as the checks' messages do.
TEST_F(PlayFieldSceneryTest, APictureThatCannotBeLoadedNamesTheLevelAndTheKey) {
    // A valid sky picture is cut to its first 100 bytes, so loading it fails.
    const std::string cutShort = FlatBbq(64, 64, SKY).substr(0, 100);
    const struct {
        const char* label;
        const char* file;
        const char* place;
        std::string intact;
    } cases[] = {
        {"sky", "L/sky.bbq", "\"skyLayer\"", FlatBbq(64, 64, SKY)},
        {"midground tile", "L/hillsB.bbq", "\"midground\" tile 2", FlatBbq(512, 150, HILLS_B)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(c.file, cutShort);
        try {
            PlayFieldScenery scenery(level, *sprites);
            ADD_FAILURE() << "loaded";
        } catch (const orvel::Exception& error) {
            EXPECT_EQ(error.What(), std::string("Error: Level file \"L/level.txt\": ") + c.place +
                                        ": Invalid File Format.\nFile: " + c.file);
        }
        // The intact picture is written back, so the next case has only its own file broken.
        WriteFile(c.file, c.intact);
    }
}

}  // namespace
