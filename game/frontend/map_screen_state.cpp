/*
 * Builds the campaign map. Each level's thumbnail is hidden, clickable, or clickable with a cross
 * and a medal, depending on the highest level reached in the settings and on per-level lists read
 * from the map folder. A click on a thumbnail or on the Forward button goes through
 * OnLevelClicked, which writes the level to the registry and fires that level's trigger; the keys
 * do the same through Update. Update also blinks the thumbnail of the highest level reached while
 * the mouse is not over it.
 */
#include "game/frontend/map_screen_state.h"

#include <algorithm>
#include <string>

#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/core/input.h"
#include "engine/core/int_to_string.h"
#include "engine/core/key_codes.h"
#include "engine/core/property_file.h"
#include "engine/ui/lambda_event_handler.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/screen_file.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/menu_keys.h"
#include "game/frontend/menu_sound.h"
#include "game/frontend/screen_triggers.h"

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_MapScreen");
const std::string FOLDER = "resources/MapScreen/";
// Indexed by the medal value recorded for a level, 0, 1 or 2.
const char MEDAL_FILES[][24] = {"beaten_easy.txt", "beaten_normal.txt", "beaten_hard.txt"};

const PropertyKey MAP_MORPH("MapScreen");
const PropertyKey KEY_SETTINGS("TARNMOORE_Settings");
const PropertyKey KEY_HIGHEST_LEVEL("TARNMOORE_HighestLevelReached");
const PropertyKey KEY_LEVEL_MEDALS("TARNMOORE_LevelMedals");
const PropertyKey KEY_CURRENT_LEVEL("TARNMOORE_CurrentLevel");
const PropertyKey KEY_CUTSCENE_LEVELS("cutsceneLevels");
const PropertyKey KEY_X_SCALES("xScales");

const uint8_t HIGHLIGHT_FULL = 0;
const uint8_t HIGHLIGHT_GREY = 2;
const uint8_t HIGHLIGHT_HIDDEN = 4;

typedef orvel::LambdaEventHandler<MapScreenState> LevelClickHandler;

int HighestLevelReached() {
    // The furthest level open: levels below it count as beaten, it blinks, and levels after it are
    // hidden.
    return orvel::GlobalProperties().GetProperties(KEY_SETTINGS)->GetInt(KEY_HIGHEST_LEVEL);
}

PropertyKey ThumbnailName(int level) {
    return PropertyKey("Thumbnail" + orvel::IntToString(level));
}

// A list of one entry per level from a file of the map's folder.
orvel::AnyVectorPtr LevelList(const char* file, PropertyKey key, const char* what) {
    const orvel::AnyVectorPtr list = orvel::LoadPropertyFile(FOLDER + file)->GetList(key);
    // Each list must hold exactly one entry per campaign level, so the later lookups by level stay
    // inside it.
    if (!list || list->Size() != size_t(CAMPAIGN_LEVEL_COUNT)) {
        throw orvel::ExceptionGeneral(std::string("Size of ") + what +
                                      " list doesn't match the total number of levels.");
    }
    return list;
}

orvel::Morph& RequireChild(const orvel::Morph& parent, PropertyKey name) {
    orvel::Morph* child = parent.FindChild(name);
    if (child == nullptr) {
        // A missing morph is reported by name instead of being dereferenced.
        throw orvel::ExceptionGeneral(FOLDER + "MapScreen.txt has no morph " + name.GetName());
    }
    return *child;
}

}  // namespace

MapScreenState::MapScreenState()
    : MenuScreen(STATE_NAME), handler(std::make_shared<ChangeStateButtonEventHandler>()) {
    orvel::LoadScreen(this, FOLDER + "MapScreen.txt");
    orvel::Morph& map = RequireChild(*this, MAP_MORPH);
    const int highest = HighestLevelReached();
    const orvel::AnyVectorPtr cutscenes =
        LevelList("cutscenelevels.txt", KEY_CUTSCENE_LEVELS, "cutsceneLevel flags");
    const orvel::AnyVectorPtr scales = LevelList("xscales.txt", KEY_X_SCALES, "xscales");

    // Buttons that the screen file lacks are skipped.
    for (const PropertyKey& name : {TRIGGER_BACK, TRIGGER_FORWARD, TRIGGER_SKIP}) {
        if (orvel::Morph* button = FindChild(name)) {
            button->SetEventHandler(handler);
        }
    }
    if (orvel::Morph* forward = FindChild(TRIGGER_FORWARD)) {
        // Forward shares the thumbnails' click handler; OnLevelClicked tells the two apart by
        // name.
        forward->SetAttribute(
            orvel::MORPH_EVENT_MOUSE_L_DOWN,
            std::make_shared<LevelClickHandler>(this, &MapScreenState::OnLevelClicked, forward));
    }

    const orvel::AnyVectorPtr medals =
        orvel::GlobalProperties().GetProperties(KEY_SETTINGS)->GetList(KEY_LEVEL_MEDALS);
    for (int level = 0; level < CAMPAIGN_LEVEL_COUNT; ++level) {
        // A level without a recorded medal, or with a value that names none,
        // shows no medal rather than reading past the list.
        const int medal =
            medals && size_t(level) < medals->Size() ? medals->GetInt(size_t(level)) : -1;
        // A non-zero cutscene flag keeps the cross and the medal off that thumbnail.
        SetUpThumbnail(map, level, highest, cutscenes->GetInt(size_t(level)) != 0,
                       scales->GetFloat(size_t(level)), medal);
    }
}

void MapScreenState::SetUpThumbnail(orvel::Morph& map, int level, int highest, bool cutscene,
                                    float crossScale, int medal) {
    orvel::Morph& thumbnail = RequireChild(map, ThumbnailName(level));
    // Levels beyond the highest reached are hidden and get no handler.
    if (level > highest) {
        thumbnail.SetHighlightState(HIGHLIGHT_HIDDEN);
        return;
    }
    // The thumbnail carries its own level number for OnLevelClicked to read.
    thumbnail.GetAttributes().SetInt(KEY_CURRENT_LEVEL, level);
    thumbnail.SetEventHandler(handler);
    thumbnail.SetAttribute(
        orvel::MORPH_EVENT_MOUSE_L_DOWN,
        std::make_shared<LevelClickHandler>(this, &MapScreenState::OnLevelClicked, &thumbnail));
    // The highest level, still to be beaten, and flagged levels stop here without a cross.
    if (level >= highest || cutscene) {
        return;
    }
    const orvel::MorphRect box = thumbnail.GetRect();
    // Each cross is a new morph from the screen file, added to the map and placed at the
    // thumbnail's top-left corner.
    orvel::Morph* cross = orvel::LoadScreen(&map, FOLDER + "X.txt");
    cross->SetPosition(orvel::PointI(box.left, box.top));
    const orvel::MorphRect crossBox = cross->GetRect();
    // Scaled by the level's xscales factor: a 100 by 80 cross at 0.5 becomes 50 by 40.
    cross->SetSize(orvel::PointI(int32_t(float(crossBox.Width()) * crossScale),
                                 int32_t(float(crossBox.Height()) * crossScale)));
    // Values outside 0 to 2, including the -1 for no recorded medal, show only the cross.
    if (medal < 0 || medal > 2) {
        return;
    }
    orvel::Morph* badge = orvel::LoadScreen(&map, FOLDER + MEDAL_FILES[medal]);
    // The badge sits on the thumbnail's bottom-left corner: a box bottom of 300 and a badge height
    // of 40 put its top at 260.
    badge->SetPosition(orvel::PointI(box.left, box.bottom - badge->GetRect().Height()));
}

orvel::StatePtr MapScreenState::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    if (GetTransitionCount() != 0) {
        return orvel::StatePtr();
    }
    // Escape and the shared back keys both fire Back.
    if (input.KeyPressed(orvel::KEY_SLOT_ESCAPE) || BackKeyPressed(input)) {
        return FireTrigger(*this, TRIGGER_BACK);
    }
    if (ForwardKeyPressed(input)) {
        // The forward keys act as a click on Forward.
        return PlayHighestLevel();
    }
    blinkTime += dt;
    const int highest = HighestLevelReached();
    // Once every level is reached, there is no thumbnail to blink.
    if (highest < CAMPAIGN_LEVEL_COUNT) {
        if (orvel::Morph* blinking = FindChild(ThumbnailName(highest))) {
            if (blinking->IsMouseInside()) {
                // Hovering holds the blink clock at zero and leaves the highlight alone.
                blinkTime = 0.0f;
            } else {
                // Whole seconds alternate: from 0.0 to 1.0 the thumbnail is grey, from 1.0 to 2.0
                // full, and so on.
                blinking->SetHighlightState(int(blinkTime) % 2 == 1 ? HIGHLIGHT_FULL
                                                                    : HIGHLIGHT_GREY);
            }
        }
    }
    return orvel::ScreenMorph::Update(input, dt);
}

void MapScreenState::Draw() {
    DrawTree(*this);
    DrawCursor();
}

bool MapScreenState::OnLevelClicked(orvel::Morph* morph) {
    PlayMenuSound(SOUND_CLICKED_BUTTON);
    // Forward has no level attribute, so it plays the highest level reached instead.
    const orvel::StatePtr next = morph->GetMorphName() == TRIGGER_FORWARD
                                     ? PlayHighestLevel()
                                     : PlayLevel(morph->GetAttributes().GetInt(KEY_CURRENT_LEVEL));
    // The handler can only return a bool, so the next state goes through StoreNextState.
    StoreNextState(*this, next);
    return true;
}

orvel::StatePtr MapScreenState::PlayHighestLevel() {
    // Clamped so that, with every level reached, the last level plays: with 10 levels and highest
    // 10, level 9 plays.
    return PlayLevel(std::min(HighestLevelReached(), CAMPAIGN_LEVEL_COUNT - 1));
}

orvel::StatePtr MapScreenState::PlayLevel(int level) {
    // Written before the trigger fires, so the loading screen that the trigger builds reads this
    // level.
    orvel::GlobalProperties().SetInt(KEY_CURRENT_LEVEL, level);
    // Each level has its own trigger, "Level" followed by its number, such as "Level4".
    return FireTrigger(*this, PropertyKey("Level" + orvel::IntToString(level)));
}
