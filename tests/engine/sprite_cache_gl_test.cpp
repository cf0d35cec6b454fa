/*
 * Tests SpriteCacheManager and CachedSprite in a live GL context. The cog description must load
 * once into a shared cache entry that carries its frame data. Single pictures and long frames must
 * time correctly. Drawing must put the hot spot on the model-view origin, flip in both directions,
 * restore GL state, and survive textures being unloaded and reloaded. Each test gets its own
 * fixture and so a fresh manager. Every draw goes through DrawAt, which brackets Draw with a push
 * and pop of the model-view matrix.
 */
#include "engine/sprites/sprite_cache_manager.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/sprites/cached_sprite.h"
#include "tests/engine/beacon_colours.h"
#include "tests/engine/gl_draw_fixture.h"

using namespace orvel;

namespace {

const char* const COG = "resources/sprites/cog.txt";
const char* const LAMP_PICTURE = "resources/sprites/beacon/lamp_0.bbq";

const Rgb COG_HUB = {60, 45, 20};

class SpriteCacheGlTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        // A white, opaque current colour keeps the current colour from tinting the sprite's
        // pixels, so they can be compared with the picture's own colours.
        glColor4f(1, 1, 1, 1);
    }

    // Draws the sprite with the model-view origin on pixel corner (x, y).
    static void DrawAt(const CachedSprite& sprite, int x, int y) {
        // Without the push and pop, each translation would pile onto the last one, and the
        // state-restoration check would see a changed model-view matrix.
        glPushMatrix();
        glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
        sprite.Draw();
        glPopMatrix();
    }

    // gtest builds a new fixture for each test, so cache entries loaded in one test never reach
    // another.
    SpriteCacheManager manager;
};

TEST_F(SpriteCacheGlTest, CogLoadsFromItsPropertyFileOnce) {
    const SpriteCachePtr cog = manager.Get(COG);
    // A second Get for the same name must return the identical pointer, which shows the file is
    // read only once per name.
    EXPECT_EQ(manager.Get(COG), cog);
    EXPECT_EQ(cog->GetName(), PropertyKey(COG));
    EXPECT_EQ(cog->GetFrameCount(), 4);
    EXPECT_EQ(cog->GetFps(), 8.0f);
    // The padded sizes are larger than the picture's own width, so drawing must work from the
    // padded sheet rather than the picture size.
    EXPECT_EQ(cog->GetSheet().width, 24u);
    EXPECT_EQ(cog->GetSheet().paddedWidth, 32u);
    EXPECT_EQ(cog->GetSheet().paddedHeight, 128u);
    EXPECT_NE(cog->GetTexture(), 0u);
    // Only the last frame has a multiplier of 2 and the trigger flag; the checks below walk all
    // four frames against these values.
    const float multipliers[4] = {1, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cog->GetHotSpot(i), Vector2x<long>(12, 12));
        EXPECT_EQ(cog->GetLengthMultiplier(i), multipliers[i]);
        EXPECT_EQ(cog->GetFlags(i), i == 3 ? SPRITE_FLAG_TRIGGER : 0);
    }
    // A missing description throws rather than handing back an empty entry.
    EXPECT_THROW(manager.Get("resources/sprites/none.txt"), ExceptionFileNotFound);
}

TEST_F(SpriteCacheGlTest, ASinglePictureNeverAdvances) {
    CachedSprite sprite(&manager);
    sprite.SetAnimation(LAMP_PICTURE);
    EXPECT_EQ(sprite.GetCache()->GetFrameCount(), 1);
    // A single picture has fps 0, so its frame time is 0 and even a 5 s update leaves frame 0.
    EXPECT_EQ(sprite.GetFrameTime(), 0.0f);
    sprite.Update(5.0f);
    EXPECT_EQ(sprite.GetFrame(), 0);
}

TEST_F(SpriteCacheGlTest, CogTurnsWithItsLongLastFrame) {
    CachedSprite sprite(&manager);
    sprite.SetAnimation(COG);
    sprite.SetFrame(3);
    // At 8 fps one frame time is 0.125 s, and frame 3's multiplier of 2 makes it last 0.25 s, so
    // 0.2 s keeps it on screen.
    sprite.Update(0.2f);  // 1.6 frame times: frame 3 lasts two
    EXPECT_EQ(sprite.GetFrame(), 3);
    // The total is now 0.3 s, past the 0.25 s of frame 3, so the animation wraps to frame 0.
    sprite.Update(0.1f);
    EXPECT_EQ(sprite.GetFrame(), 0);
}

TEST_F(SpriteCacheGlTest, HotSpotLandsOnTheOrigin) {
    CachedSprite sprite(&manager);
    sprite.SetAnimation(COG);
    DrawAt(sprite, 100, 100);
    // The hot spot (12, 12) sits in the middle of the 24-pixel-wide frame, so the hub covers the
    // four pixels that touch the origin corner.
    for (const int dx : {-1, 0}) {
        for (const int dy : {-1, 0}) {
            ExpectPixel(100 + dx, 100 + dy, COG_HUB, "hub");
        }
    }
    ExpectPixel(100, 114, BLACK, "above the cog");
}

TEST_F(SpriteCacheGlTest, FlipsBothWays) {
    // The lamp picture has its hot spot at its top-left corner and the
    // pennant's pixel (12, 11) to the right of the mast.
    const struct {
        uint8_t horizontal;
        uint8_t vertical;
        int x;
        int y;
    } cases[] = {
        {0, 0, 12, -12},
        {1, 0, -13, -12},
        {0, 1, 12, 11},
        {1, 1, -13, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flips " << int(c.horizontal) << int(c.vertical));
        // Clearing between cases keeps the previous case's pennant from satisfying this case's
        // checks.
        glClear(GL_COLOR_BUFFER_BIT);
        CachedSprite sprite(&manager);
        sprite.SetAnimation(LAMP_PICTURE);
        sprite.flipHorizontal = c.horizontal;
        sprite.flipVertical = c.vertical;
        DrawAt(sprite, 400, 300);
        ExpectPixel(400 + c.x, 300 + c.y, PENNANT, "pennant");
        // The mirror row must be empty, which proves the flip moved the pennant rather than
        // drawing it twice.
        ExpectPixel(400 + c.x, 300 - 1 - c.y, BLACK,
                    "the pennant's place under the other vertical flip");
    }
}

TEST_F(SpriteCacheGlTest, DrawingRestoresTheGlState) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // A non-identity texture matrix lets ExpectStateRestored see whether a draw leaves its own
    // texture matrix behind.
    glScalef(2.0f, 3.0f, 1.0f);
    const Matrix before = TextureMatrix();
    glMatrixMode(GL_MODELVIEW);
    CachedSprite sprite(&manager);
    sprite.SetAnimation(COG);
    sprite.SetFrame(2);
    DrawAt(sprite, 200, 200);
    ExpectStateRestored(before);
}

TEST_F(SpriteCacheGlTest, UnloadAndReloadTextures) {
    CachedSprite sprite(&manager);
    sprite.SetAnimation(COG);
    sprite.SetFrame(2);
    manager.UnloadTextures();
    // Unloading empties the shared entry in place: the sprite's pointer stays valid, but the entry
    // has no texture and no frames.
    EXPECT_EQ(sprite.GetCache()->GetTexture(), 0u);
    EXPECT_EQ(sprite.GetCache()->GetFrameCount(), 0);
    // Updating and advancing an entry with no frames must neither fail nor loop, and the draw that
    // follows must leave the screen black.
    sprite.Update(1.0f);
    sprite.AdvanceFrames(3);
    DrawAt(sprite, 100, 100);
    ExpectPixel(100, 100, BLACK, "nothing while unloaded");

    // Reloading refills the same entry the sprite already holds, so the sprite draws again without
    // calling SetAnimation.
    manager.ReloadTextures();
    EXPECT_EQ(sprite.GetCache()->GetFrameCount(), 4);
    DrawAt(sprite, 100, 100);
    ExpectPixel(100, 100, COG_HUB, "hub after reload");
}

}  // namespace
