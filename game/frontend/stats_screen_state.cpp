/*
 * Shows the unit stats as animated bars. The constructor loads the screen, wires its buttons,
 * loads four bar and four digit sprites from the screen file's folder, and sets two eased fills
 * that rise from 0 to a pixels-per-unit scale over totalFillTime. Update advances both fills and
 * starts the crank sound on the first frame after any transition. Draw shows each row's lost and
 * alive bars for both sides plus a totals row, scaled by the current fill, with the counts rising
 * in step. Forward, by button or key, goes to Skirmish in skirmish mode when the screen has that
 * trigger, and to Forward otherwise.
 */
#include "game/frontend/stats_screen_state.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/anim/easing_curve.h"
#include "engine/core/attributes.h"
#include "engine/core/input.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_manager.h"
#include "engine/ui/lambda_event_handler.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/morph_rect.h"
#include "engine/ui/screen_file.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/menu_keys.h"
#include "game/frontend/menu_sound.h"
#include "game/frontend/screen_triggers.h"
#include "game/frontend/stats_bars.h"
#include "game/units/unit_stats.h"
#include "platform/sleep_pumping_messages.h"

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_StatsScreen");
const PropertyKey KEY_UNIT_STATS("qUnitStats");
const PropertyKey KEY_SOUND_MANAGER("qSoundManager");
const PropertyKey KEY_ENEMY_OFFSET("enemyBarHeightOffset");
const PropertyKey KEY_NUMBER_X("numberSeperator");
const PropertyKey SOUND_CRANK("snd_stats_crank");
const PropertyKey KEY_IS_SKIRMISH("isSkirmishMode");
const PropertyKey TRIGGER_SKIRMISH("Skirmish");

const uint8_t HIGHLIGHT_PRESSED = 1;
const uint8_t HIGHLIGHT_LIVE = 2;
const uint8_t HIGHLIGHT_DIMMED = 3;

// Bar pictures and digit sprites, in the order of the shades.
const char* const BAR_FILES[] = {"bardarkgreen.jpg", "bardarkpurple.jpg", "barlightgreen.jpg",
                                 "barlightpurple.jpg"};
// Indexed by shade like BAR_FILES; DrawSide picks the bars and digits of one shade together.
const char* const DIGIT_FILES[] = {"NumbersDarkGreen/numbers.txt", "NumbersDarkPurple/numbers.txt",
                                   "NumbersLightGreen/numbers.txt",
                                   "NumbersLightPurple/numbers.txt"};

// The rows from top to bottom: row key and the unit types of both sides.
struct StatsRow {
    const char* key;
    const char* goodType;
    const char* badType;
};
// Each key names the row's place in the bar positions; only the airship row uses a different unit
// type per side.
const StatsRow ROWS[] = {{"infantry", "Infantry", "Infantry"},
                         {"engineer", "Engineer", "Engineer"},
                         {"tank", "Tank", "Tank"},
                         {"flakTruck", "FlakTruck", "FlakTruck"},
                         {"balloon", "BalloonBomb", "BalloonBomb"},
                         {"gyro", "AutoGyro", "AutoGyro"},
                         {"buster", "Buster", "Buster"},
                         {"airship", "GoodAirShip", "BadAirShip"}};
// The totals row, drawn with the side totals and its own scale.
const char TOTAL_ROW[] = "total";

// DIGIT_GAP serves as both the plotter's x offset and the good side's y offset.
const int DIGIT_COUNT = 3;
const int DIGIT_GAP = 3;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a/b/stats.txt" gives "a/b/". A path with no slash gives an empty folder, so the files are
    // looked up by their bare names.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

orvel::SoundPtr CreateCrank() {
    orvel::Attributes& registry = orvel::GlobalProperties();
    // With no sound manager in the registry there is no crank, and Update then plays nothing.
    if (!registry.Contains(KEY_SOUND_MANAGER)) {
        return orvel::SoundPtr();
    }
    const std::shared_ptr<orvel::SoundManager> manager =
        registry.GetSoundManager(KEY_SOUND_MANAGER);
    return manager ? manager->CreateSound(SOUND_CRANK) : orvel::SoundPtr();
}

// Scales x by 1 / width so that a draw with x scale L gives a bar L pixels long.
void MakeUnitWide(const orvel::SpritePtr& bar) {
    const float width = float(bar->GetData()->sheet.width);
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A zero-wide sheet gets a zero scale and draws no bar, rather than dividing by zero. For a
    // 64-wide sheet the scale is 1/64, so an x scale of 120 draws 120 pixels.
    matrix[0] = width > 0.0f ? 1.0f / width : 0.0f;
    bar->SetTransform(matrix);
}

void Advance(orvel::ParametricHolder& holder, float dt) {
    // Clamped at the duration, so the fill stops at its target value.
    holder.SetElapsed(std::min(holder.GetElapsed() + dt, holder.GetDuration()));
}

}  // namespace

StatsScreenState::StatsScreenState(PropertyKey stateName, const std::string& screenFile,
                                   float totalFillTime, const orvel::PropertiesPtr& barPositions)
    : MenuScreen(stateName, STATE_NAME),
      positions(barPositions),
      sprites(std::make_shared<orvel::SpriteManager>()),
      handler(std::make_shared<ChangeStateButtonEventHandler>()),
      onward(TRIGGER_FORWARD) {
    orvel::LoadScreen(this, screenFile);
    orvel::Attributes& registry = orvel::GlobalProperties();
    // Skirmish is chosen only when skirmish mode is set and the screen file defines that trigger;
    // otherwise onward stays Forward.
    if (registry.Contains(KEY_IS_SKIRMISH) && registry.GetBool(KEY_IS_SKIRMISH) &&
        HasTriggerFor(*this, TRIGGER_SKIRMISH)) {
        onward = TRIGGER_SKIRMISH;
    }
    for (const PropertyKey& trigger : {TRIGGER_BACK, TRIGGER_FORWARD, TRIGGER_SKIP}) {
        orvel::Morph* button = FindChild(trigger);
        if (button == nullptr) {
            continue;
        }
        // Buttons with a trigger get the shared handler. Forward also has its press routed to
        // OnForward, so it follows onward.
        if (HasTriggerFor(*this, trigger)) {
            button->SetEventHandler(handler);
            button->SetHighlightState(HIGHLIGHT_LIVE);
            if (trigger == TRIGGER_FORWARD) {
                button->SetAttribute(orvel::MORPH_EVENT_MOUSE_L_DOWN,
                                     std::make_shared<orvel::LambdaEventHandler<StatsScreenState>>(
                                         this, &StatsScreenState::OnForward, button));
            }
        } else {
            button->SetHighlightState(HIGHLIGHT_DIMMED);
        }
    }
    stats = orvel::GlobalProperties().GetUnitStats(KEY_UNIT_STATS);
    const std::string folder = FolderOf(screenFile);
    for (int shade = 0; shade < SHADE_COUNT; ++shade) {
        // Each bar is rescaled to one pixel wide, so the x scale it is drawn with is its length.
        bars[shade] = sprites->CreateSprite(folder + BAR_FILES[shade]);
        MakeUnitWide(bars[shade]);
    }
    for (int shade = 0; shade < SHADE_COUNT; ++shade) {
        digits[shade] = sprites->CreateSprite(folder + DIGIT_FILES[shade]);
    }
    const orvel::ParametricPtr curve = std::make_shared<orvel::EaseInEaseOut>();
    // Row bars grow to the scale of the largest single count; the totals row uses the scale of the
    // largest side total.
    typeScale = StatsPixelsPerUnit(stats->GetMax());
    fill.Set(0.0f, typeScale, totalFillTime, curve);
    totalScale = StatsPixelsPerUnit(stats->GetMaxSide());
    totalFill.Set(0.0f, totalScale, totalFillTime, curve);
    crank = CreateCrank();
    // DrawSide swaps the digits and offsets before each number, so these are only starting values.
    plotter = orvel::NumberPlotter(digits[DARK_GREEN], 0, DIGIT_COUNT, DIGIT_GAP, DIGIT_GAP);
}

StatsScreenState::~StatsScreenState() = default;

bool StatsScreenState::OnForward(orvel::Morph* morph) {
    morph->SetHighlightState(HIGHLIGHT_PRESSED);
    PlayMenuSound(SOUND_CLICKED_BUTTON);
    // The trigger's state is stored with StoreNextState rather than returned from the click
    // handler.
    StoreNextState(*this, FireTrigger(*this, onward));
    return true;
}

orvel::StatePtr StatsScreenState::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    if (GetTransitionCount() > 0) {
        return orvel::StatePtr();
    }
    if (ForwardKeyPressed(input)) {
        // The forward key leaves directly with onward's state.
        return FireTrigger(*this, onward);
    }
    // Elapsed stays at 0 only until the first Advance, so the crank starts once, on the first
    // frame after any transition.
    if (fill.GetElapsed() == 0.0f && crank) {
        crank->Play();
    }
    Advance(fill, dt);
    Advance(totalFill, dt);
    SleepPumpingMessages(1);
    return orvel::ScreenMorph::Update(input, dt);
}

void StatsScreenState::Draw() {
    DrawTree(*this);
    // Every row counts up along the same curve; with no units at all the
    // counts are 0 whatever the fraction.
    const float fraction = typeScale > 0.0f ? fill.GetValue() / typeScale : 0.0f;
    // Saves the colour, enable, blend and texture state changed below; glPopAttrib restores it
    // after the rows.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const StatsRow& row : ROWS) {
        DrawRow(PropertyKey(row.key), PropertyKey(row.goodType), PropertyKey(row.badType), false,
                fraction);
    }
    // The total row does not use the empty type keys.
    DrawRow(PropertyKey(TOTAL_ROW), PropertyKey(), PropertyKey(), true, fraction);
    glPopAttrib();
    DrawCursor();
}

void StatsScreenState::DrawRow(PropertyKey row, PropertyKey goodType, PropertyKey badType,
                               bool total, float fraction) {
    const orvel::PointF place = positions->GetPointF(row);
    // The scale itself grows with the fill, so the bar lengths animate up from 0.
    const float pixelsPerUnit = total ? totalFill.GetValue() : fill.GetValue();
    // Side 1 is the good side and -1 the bad one, as the stats calls take them.
    for (int side : {1, -1}) {
        const PropertyKey type = side == 1 ? goodType : badType;
        const int32_t lost = total ? stats->GetSideTotal(UnitStats::KIND_LOST, side)
                                   : stats->Get(UnitStats::KIND_LOST, type, side);
        const int32_t got = total ? stats->GetSideTotal(UnitStats::KIND_GOT, side)
                                  : stats->Get(UnitStats::KIND_GOT, type, side);
        DrawSide(place, side, lost, got, pixelsPerUnit, fraction);
    }
}

void StatsScreenState::DrawSide(const orvel::PointF& place, int side, int32_t lost, int32_t got,
                                float pixelsPerUnit, float fraction) {
    const bool good = side == 1;
    const float offset = good ? 0.0f : positions->GetFloat(KEY_ENEMY_OFFSET);
    // y is mirrored against UI_SCREEN_HEIGHT. For example, place.y 100 with offset 20 on a height
    // of 600 gives 480.
    const float y = float(orvel::UI_SCREEN_HEIGHT) - (place.y + offset);
    const StatsBar bar = MakeStatsBar(lost, got, pixelsPerUnit, fraction);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(place.x, y, 0.0f);
    // The lost part is drawn first, in the light shade, from place.x; the alive part follows right
    // after it in the dark shade.
    bars[good ? LIGHT_GREEN : LIGHT_PURPLE]->Draw(bar.lostLength, 1.0f, 1.0f);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(place.x + bar.lostLength, y, 0.0f);
    bars[good ? DARK_GREEN : DARK_PURPLE]->Draw(bar.aliveLength, 1.0f, 1.0f);
    glPopMatrix();

    const float numberX = positions->GetFloat(KEY_NUMBER_X);
    plotter.xOffset = DIGIT_GAP;
    // The lost count is right-aligned at numberX in light digits, and the got count is drawn from
    // numberX in dark digits. Only the good side is raised by DIGIT_GAP.
    plotter.yOffset = good ? DIGIT_GAP : 0;
    plotter.digits = digits[good ? LIGHT_GREEN : LIGHT_PURPLE];
    plotter.flags = orvel::NUMBER_PLOTTER_ALIGN_RIGHT;
    plotter.Draw(bar.lostShown, numberX, y);
    plotter.digits = digits[good ? DARK_GREEN : DARK_PURPLE];
    plotter.flags = 0;
    plotter.Draw(bar.gotShown, numberX, y);
}

void StatsScreenState::UnloadTextures() {
    // Both the screen's textures and this state's own sprites are unloaded, and ReloadTextures
    // brings back both.
    MenuScreen::UnloadTextures();
    sprites->UnloadTextures();
}

void StatsScreenState::ReloadTextures() {
    MenuScreen::ReloadTextures();
    sprites->ReloadTextures();
}
