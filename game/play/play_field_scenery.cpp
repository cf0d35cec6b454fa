/*
 * Loads a level's sky, mountains and two tile rows, and draws and places them each frame by a
 * scroll fraction. Loading goes one picture at a time and checks for a close request between
 * pictures. A picture that throws while loading becomes a level refusal that names its key and
 * position. The foreground row sets the level width. The midground is checked against that width
 * and then sized to the width its scroll ratio needs.
 */
#include "game/play/play_field_scenery.h"

#include <GL/gl.h>

#include "engine/core/exception.h"
#include "game/play/play_field.h"
#include "platform/close_request.h"

namespace {

// Each picture takes a bounded time, but a level has many.
void StopIfCloseRequested() {
    // A close request is turned into LevelLoadingStopped, so that loading unwinds through the
    // caller's handlers instead of running to the end.
    if (IsCloseRequested()) {
        throw LevelLoadingStopped();
    }
}

// A picture that the checks passed may still fail to decode (its data is
// damaged, or it changed since): the level is refused for it by its key.
template <typename Load>
void LoadNamedFile(const LevelFile& level, const std::string& place, Load load) {
    // Only engine exceptions become refusals; any other exception passes through unchanged.
    try {
        load();
    } catch (const orvel::Exception& refusal) {
        RefuseNamedFile(level, place, refusal);
    }
}

void LoadRow(TileRow& row, const LevelFile& level, PropertyKey key,
             const std::vector<std::string>& names, orvel::SpriteManager& sprites, int16_t layer) {
    // Tile places are numbered from 1, so the third name of the foreground is reported as place 3
    // of FOREGROUND_KEY.
    for (size_t i = 0; i < names.size(); ++i) {
        StopIfCloseRequested();
        LoadNamedFile(level, NamedFilePlace(key, i + 1),
                      [&] { row.Append(sprites.CreateSprite(names[i], layer)); });
    }
}

// Draws the texture's picture over a rectangle of the screen, the picture's
// top row at the rectangle's top.
void DrawPicture(const orvel::Texture& texture, float left, float bottom, float width,
                 float height) {
    // The texture's used area runs from 0 to these maxima, not to 1, so only the picture's part of
    // the texture is stretched over the rectangle.
    const float u = texture.GetMaxU();
    const float v = texture.GetMaxV();
    glBindTexture(GL_TEXTURE_2D, texture.GetGlName());
    glBegin(GL_QUADS);
    // The bottom vertices take v and the top vertices take 0, so the picture's first row lands at
    // the rectangle's top.
    glTexCoord2f(0.0f, v);
    glVertex2f(left, bottom);
    glTexCoord2f(u, v);
    glVertex2f(left + width, bottom);
    glTexCoord2f(u, 0.0f);
    glVertex2f(left + width, bottom + height);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, bottom + height);
    glEnd();
}

}  // namespace

PlayFieldScenery::PlayFieldScenery(const LevelFile& level, orvel::SpriteManager& sprites) {
    StopIfCloseRequested();
    if (!level.skyLayer.empty()) {
        LoadNamedFile(level, NamedFilePlace(SKY_LAYER_KEY), [&] { sky.Load(level.skyLayer); });
    }
    StopIfCloseRequested();
    if (!level.mountainsLayer.empty()) {
        LoadNamedFile(level, NamedFilePlace(MOUNTAINS_LAYER_KEY),
                      [&] { mountains.Load(level.mountainsLayer); });
    }
    LoadRow(foreground, level, FOREGROUND_KEY, level.foreground, sprites, 0);
    // Measured after the foreground is loaded and before the midground, because the midground's
    // check and sizing use this width.
    levelWidth = static_cast<uint32_t>(foreground.GetWidth());
    LoadRow(midground, level, MIDGROUND_KEY, level.midground, sprites, MIDGROUND_LAYER);

    // This throws when the midground tiles are too few; only after it passes is the row widened to
    // what its scroll ratio requires.
    CheckMidgroundCovers(level, float(levelWidth), midground.GetWidth());
    midground.SetWidth(RequiredMidgroundWidth(float(levelWidth), level.midgroundScrollRatio));
}

void PlayFieldScenery::DrawBackgrounds(float fraction) const {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The texture matrix is reset to identity for these draws and restored afterwards, so that a
    // texture transform left by other code cannot shift the coordinates set in DrawPicture.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (sky.IsLoaded()) {
        // The sky always covers exactly the play field above the minimap strip and does not move
        // with the fraction.
        DrawPicture(sky, 0.0f, MINIMAP_HEIGHT, SCREEN_WIDTH, PLAY_HEIGHT);
    }
    if (mountains.IsLoaded()) {
        const float width = static_cast<float>(mountains.GetSheet().width);
        // The mountains slide across their overhang beyond the screen. For example, a width of
        // 1200 at fraction 0.5 puts the left edge at -(1200-800)*0.5 = -200.
        DrawPicture(mountains, -(width - SCREEN_WIDTH) * fraction, MINIMAP_HEIGHT, width,
                    PLAY_HEIGHT);
    }
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void PlayFieldScenery::PlaceTiles(float fraction) {
    foreground.PlaceTiles(float(levelWidth), fraction);
    midground.PlaceTiles(float(levelWidth), fraction);
}

void PlayFieldScenery::UnloadTextures() {
    sky.Unload();
    mountains.Unload();
}

void PlayFieldScenery::ReloadTextures() {
    // Only pictures the level named are brought back; an unnamed sky or mountain layer stays
    // unloaded.
    if (!sky.GetFileName().empty()) {
        sky.EnsureLoaded();
    }
    if (!mountains.GetFileName().empty()) {
        mountains.EnsureLoaded();
    }
}
