/*
 * Draws a StringMorph with a textured GL font and reads the screen back to check where text lands.
 * SetUp converts the library's font to a GL font; Title stores that font in the global registry
 * and places white text at (100, 100). Format characters still print, and nothing is drawn once
 * the registry holds no font. TearDown waits for GL to finish, then removes the font from the
 * registry before destroying it.
 */
#include "engine/ui/string_morph.h"

#include <string>

#include <gtest/gtest.h>

// After gtest: the GL layer's X headers define None.
#include <alleggl.h>
#include <allegro.h>

#include "engine/core/attributes.h"
#include "engine/core/colour.h"
#include "tests/engine/gl_draw_fixture.h"
#include "tests/engine/gl_font_key.h"

using namespace orvel;

namespace {

class StringMorphGlTest : public GlDrawTest {
protected:
    void SetUp() override {
        GlDrawTest::SetUp();
        glFont = allegro_gl_convert_allegro_font_ex(font, AGL_FONT_TYPE_TEXTURED, 1.0f, GL_ALPHA8);
        ASSERT_NE(glFont, nullptr);
    }

    void TearDown() override {
        // Waits for pending GL work that may still use the font's texture before it is destroyed.
        glFinish();
        // Removed from the registry first, so the registry never holds a pointer to a destroyed
        // font.
        GlobalProperties().Erase(GL_FONT);
        if (glFont != nullptr) {
            allegro_gl_destroy_font(glFont);
        }
    }

    // Lit pixels in the screen rows and columns around (x, y), y down.
    static int LitPixelsNear(int x, int y) {
        int lit = 0;
        for (int row = y - 16; row < y + 16; ++row) {
            for (int column = x; column < x + 80; ++column) {
                // ReadPixel counts rows from the bottom, so 599 - row turns a top-down row into
                // its row on a 600-row screen; the window is 32 rows by 80 columns.
                lit += ReadPixel(column, 599 - row).r > 128 ? 1 : 0;
            }
        }
        return lit;
    }

    // A white line of text at (100, 100).
    StringMorph& Title(const std::string& text) {
        GlobalProperties()[GL_FONT] = glFont;
        title.SetRect(MorphRect(100, 100, 200, 110));
        title.SetText(text);
        title.SetColour(MakeColour(255, 255, 255, 255));
        return title;
    }

    FONT* glFont = nullptr;
    StringMorph title{"Title", std::string()};
};

TEST_F(StringMorphGlTest, PrintsItsTextAtItsTopLeft) {
    Title("HHHH").DrawSelf();
    EXPECT_GT(LitPixelsNear(100, 100), 20);
    EXPECT_EQ(LitPixelsNear(400, 400), 0);
    // Drawing must leave texturing and blending switched off again.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(StringMorphGlTest, PrintsFormatCharactersAsText) {
    // Conversion sequences must be drawn as plain glyphs.
    Title("%s%n%s%n%x").DrawSelf();
    EXPECT_GT(LitPixelsNear(100, 100), 20);
}

TEST_F(StringMorphGlTest, DrawsNothingWithoutAFont) {
    Title("HHHH");
    GlobalProperties().Erase(GL_FONT);
    title.DrawSelf();
    EXPECT_EQ(LitPixelsNear(100, 100), 0);
}

}  // namespace
