/*
 * Builds a sprite's frame sheet from its description, uploads it as one GL texture, and deletes
 * such a texture by its name.
 */
#include "engine/sprites/sprite_sheet.h"

#include <GL/gl.h>

#include "engine/resources/texture.h"

namespace orvel {

uint32_t LoadSpriteSheet(const SpriteDescription& description, FrameSheet& sheet) {
    FrameSheet loaded;
    PixelBuffer buffer;
    LoadFrames(loaded, description.frameNames, buffer);
    PadFrameSheetHeight(loaded, buffer);
    const std::string first = description.frameNames.empty() ? "" : description.frameNames[0];
    const uint32_t texture = UploadFrameSheet(loaded, buffer, first);
    // The caller's sheet is assigned only after the upload, so if a step throws, the sheet keeps
    // its old contents.
    sheet = loaded;
    return texture;
}

void DeleteSpriteTexture(uint32_t& texture) {
    // Zero means no texture, and resetting to zero makes a second call do nothing.
    if (texture != 0) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
        texture = 0;
    }
}

}  // namespace orvel
