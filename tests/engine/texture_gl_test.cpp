/*
 * Tests Texture against the live GL context that GlDrawTest provides, using picture files written
 * for each test. The tests check the sizes and format GL reports after an upload, the pixels read
 * back from the texture and from the frame buffer after drawing, and unloading and reloading. They
 * also check that a failed load leaves nothing behind, and that LoadFrames refuses a stacked sheet
 * taller than GL_MAX_TEXTURE_SIZE.
 */
#include "engine/resources/texture.h"

#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/engine/error_text.h"
#include "tests/engine/gl_draw_fixture.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

// A picture of two by two pixels: red, green on top; blue, white below.
orvel::BbqImage Quadrants(uint16_t bpp) {
    // Pixels are stored row by row from the top, bpp / 8 bytes each, so 24 bpp drops the alpha
    // byte.
    orvel::BbqImage image;
    image.bpp = bpp;
    image.width = 2;
    image.height = 2;
    const uint8_t colours[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (const auto& colour : colours) {
        image.pixels.insert(image.pixels.end(), colour, colour + bpp / 8);
    }
    return image;
}

// Reads level 0 of whatever 2D texture is bound, so callers bind first.
GLint BoundLevelSize(GLenum which) {
    GLint size = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &size);
    return size;
}

class TextureTest : public GlDrawTest {
protected:
    TempFolder folder;
};

TEST_F(TextureTest, UploadsPaddedToPowersOfTwo) {
    WriteFile("picture.bbq", BbqBytes(CountingBbq(100, 60, 32)));
    WriteFile("picture.jpg", EncodeJpeg(20, 10, 1, JCS_GRAYSCALE, std::vector<uint8_t>(200, 90)));
    const struct {
        const char* name;
        GLint width;
        GLint height;
        GLint format;
    } cases[] = {{"picture.bbq", 128, 64, GL_RGBA}, {"picture.jpg", 32, 16, GL_RGB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvel::Texture texture;
        texture.Load(c.name);
        ASSERT_TRUE(texture.IsLoaded());
        glBindTexture(GL_TEXTURE_2D, texture.GetGlName());
        EXPECT_EQ(BoundLevelSize(GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(BoundLevelSize(GL_TEXTURE_HEIGHT), c.height);
        EXPECT_EQ(BoundLevelSize(GL_TEXTURE_INTERNAL_FORMAT), c.format);
        EXPECT_EQ(texture.GetSheet().paddedWidth, uint32_t(c.width));
        EXPECT_EQ(texture.GetSheet().paddedHeight, uint32_t(c.height));
    }
    orvel::Texture texture;
    texture.Load("picture.bbq");
    // The used share of the padded texture: 100 / 128 = 0.78125 across and 60 / 64 = 0.9375 down.
    EXPECT_FLOAT_EQ(texture.GetMaxU(), 100.0f / 128);
    EXPECT_FLOAT_EQ(texture.GetMaxV(), 60.0f / 64);
}

TEST_F(TextureTest, RgbRowsOfSixBytesArriveIntact) {
    WriteFile("small.bbq", BbqBytes(Quadrants(24)));
    orvel::Texture texture;
    texture.Load("small.bbq");
    glBindTexture(GL_TEXTURE_2D, texture.GetGlName());
    std::vector<uint8_t> pixels(2 * 2 * 3);
    // Each 2-pixel RGB row is 6 bytes, not a multiple of GL's default 4-byte alignment. Packing at
    // 1 keeps the read-back free of row padding, so it can be compared byte for byte.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels, Quadrants(24).pixels);
}

TEST_F(TextureTest, ADrawnTextureReadsBackFromTheFrameBuffer) {
    WriteFile("quadrants.bbq", BbqBytes(Quadrants(32)));
    orvel::Texture texture;
    texture.Load("quadrants.bbq");

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.GetGlName());
    // A white colour leaves the texture's colours unchanged under GL's default texture mode.
    glColor4f(1, 1, 1, 1);
    // The picture's top row is the texture's first row; GL's y grows upwards.
    glBegin(GL_QUADS);
    // Texture row 0 (red, green) maps to the quad's higher y, 300, so it lands in the upper half
    // of the read-back.
    glTexCoord2f(0, 0);
    glVertex2f(100, 300);
    glTexCoord2f(texture.GetMaxU(), 0);
    glVertex2f(300, 300);
    glTexCoord2f(texture.GetMaxU(), texture.GetMaxV());
    glVertex2f(300, 100);
    glTexCoord2f(0, texture.GetMaxV());
    glVertex2f(100, 100);
    glEnd();
    glDisable(GL_TEXTURE_2D);

    ExpectPixel(150, 250, {255, 0, 0}, "red quadrant");
    ExpectPixel(250, 250, {0, 255, 0}, "green quadrant");
    ExpectPixel(150, 150, {0, 0, 255}, "blue quadrant");
    ExpectPixel(250, 150, {255, 255, 255}, "white quadrant");
    // Outside the quad the buffer should still hold black.
    ExpectPixel(50, 50, {0, 0, 0}, "outside the picture");
}

TEST_F(TextureTest, UnloadAndEnsureLoadedRebuildFromTheFile) {
    WriteFile("picture.bbq", BbqBytes(CountingBbq(5, 3, 24)));
    orvel::Texture texture;
    texture.Load("picture.bbq");
    const GLuint first = texture.GetGlName();
    EXPECT_TRUE(glIsTexture(first));

    // Unloading drops the GL name and the sheet but keeps the file name, which EnsureLoaded
    // reloads from.
    texture.Unload();
    EXPECT_FALSE(texture.IsLoaded());
    EXPECT_EQ(texture.GetGlName(), 0u);
    EXPECT_EQ(texture.GetSheet().width, 0u);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(texture.GetFileName(), "picture.bbq");

    texture.EnsureLoaded();
    EXPECT_TRUE(texture.IsLoaded());
    EXPECT_EQ(texture.GetSheet().width, 5u);
    // A height of 3 pads to 4.
    EXPECT_EQ(texture.GetSheet().paddedHeight, 4u);
    const GLuint second = texture.GetGlName();
    // When already loaded, EnsureLoaded keeps the same GL name rather than uploading again.
    texture.EnsureLoaded();
    EXPECT_EQ(texture.GetGlName(), second);
}

TEST_F(TextureTest, AFailedLoadLeavesTheTextureUnloaded) {
    WriteFile("picture.bbq", BbqBytes(CountingBbq(5, 3, 24)));
    orvel::Texture texture;
    texture.Load("picture.bbq");
    const GLuint first = texture.GetGlName();
    // The failed load also deletes the texture from the earlier good load.
    EXPECT_EQ(ErrorText([&] { texture.Load("missing.bbq"); }), "File Not Found: missing.bbq");
    EXPECT_FALSE(texture.IsLoaded());
    EXPECT_EQ(texture.GetGlName(), 0u);
    EXPECT_FALSE(glIsTexture(first));
}

// A single picture stays within the limits for any picture, below the
// implementation's largest texture; frames stacked into one sheet can still
// exceed it, and are refused before the sheet grows past it.
TEST_F(TextureTest, ASheetLargerThanTheImplementationAllowsIsRefused) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const uint32_t frameHeight = 4096;
    WriteFile("tall.bbq", BbqBytes(CountingBbq(1, frameHeight, 24)));
    // One more 4096-high frame than fits: with a limit of 16384 this is 5 frames, 20480 rows.
    const std::vector<std::string> frames(uint32_t(largest) / frameHeight + 1, "tall.bbq");
    orvel::FrameSheet sheet;
    orvel::PixelBuffer buffer;
    const std::string text = ErrorText([&] { orvel::LoadFrames(sheet, frames, buffer); });
    EXPECT_EQ(text.rfind("Error: Picture too large for a texture: tall.bbq\n", 0), 0u) << text;
    // Every frame before the one that would pass the limit was taken in.
    EXPECT_EQ(sheet.frameCount, frames.size() - 1);
    // The refusal happens before any upload GL would reject, so no GL error is left pending.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
