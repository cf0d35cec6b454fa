/*
 * SpriteData holds a sprite's texture, frame sheet and per-frame lists. LoadSpriteData fills it
 * from the named description and its loaded sheet. Reload clears it and loads again under the
 * stored name. The per-frame queries give defaults outside the lists.
 */
#include "engine/sprites/sprite_data.h"

#include "engine/sprites/sprite_sheet.h"

namespace orvel {

namespace {

template <typename T>
T FrameValue(const std::vector<T>& list, int32_t frame) {
    // Frame 5 of a three-entry list, or frame -1, gives T(): false, or a (0, 0) hot spot.
    if (frame < 0 || static_cast<size_t>(frame) >= list.size()) {
        return T();
    }
    return list[frame];
}

}  // namespace

SpriteData::~SpriteData() { DeleteSpriteTexture(texture); }

bool SpriteData::IsTrigger(int32_t frame) const { return FrameValue(triggers, frame) != 0; }

bool SpriteData::IsFootstep(int32_t frame) const { return FrameValue(footsteps, frame) != 0; }

Vector2x<long> SpriteData::GetHotSpot(int32_t frame) const { return FrameValue(hotSpots, frame); }

void SpriteData::Reload() {
    // Unload leaves name untouched, so the reload reads the same description.
    Unload();
    LoadSpriteData(*this, name.GetName());
}

void SpriteData::Unload() {
    DeleteSpriteTexture(texture);
    sheet = FrameSheet();
    triggers.clear();
    footsteps.clear();
    hotSpots.clear();
}

void SetSpriteFrames(SpriteData& data, const SpriteDescription& description,
                     const FrameSheet& sheet) {
    data.fps = description.fps;
    data.hotSpots = description.hotSpots;
    data.triggers.clear();
    data.footsteps.clear();
    // One trigger and one footstep entry per flags byte, so both lists match the flags in length.
    for (const uint8_t flags : description.flags) {
        data.triggers.push_back((flags & SPRITE_FLAG_TRIGGER) != 0);
        data.footsteps.push_back((flags & SPRITE_FLAG_FOOTSTEP) != 0);
    }
    data.sheet = sheet;
}

void LoadSpriteData(SpriteData& data, const std::string& name) {
    const SpriteDescription description = ReadSpriteDescription(name);
    FrameSheet sheet;
    // The new sheet loads before the old texture is deleted, so a throw while reading or loading
    // leaves data's texture as it was.
    const uint32_t texture = LoadSpriteSheet(description, sheet);
    DeleteSpriteTexture(data.texture);
    data.texture = texture;
    data.name = PropertyKey(name);
    SetSpriteFrames(data, description, sheet);
}

}  // namespace orvel
