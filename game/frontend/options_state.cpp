/*
 * Builds the options screen from its screen file. Each settings switch gets the shared
 * change-state handler and also a left-press handler that toggles its setting, and Back, Forward
 * and Skip are wired or dimmed by the trigger check. Each frame the screen moves the pointer,
 * waits out any transition, turns Escape or the back keys into the Back trigger, and otherwise
 * runs the morph tree. Drawing outlines the hovered panel row.
 */
#include "game/frontend/options_state.h"

#include "app/settings.h"
#include "engine/core/colour.h"
#include "engine/core/exception.h"
#include "engine/core/input.h"
#include "engine/core/key_codes.h"
#include "engine/ui/lambda_event_handler.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/screen_drawing.h"
#include "engine/ui/screen_file.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/menu_keys.h"
#include "game/frontend/screen_triggers.h"
#include "game/frontend/settings_toggles.h"
#include "platform/sleep_pumping_messages.h"

namespace {

// The screen passes this to the one-name constructor, so it serves as both the state name and the
// kind name.
const PropertyKey STATE_NAME("TARNMOORE_STATE_Options");
const char SCREEN_FILE[] = "resources/Options/Options.txt";
const PropertyKey PANEL("OptionsMenu");

const PropertyKey TOGGLES[] = {PropertyKey("Music"), PropertyKey("SoundEffects"),
                               PropertyKey("MagnetToggle"), PropertyKey("MagnetHoldDown")};
// Rows of the panel that get no hover outline.
const PropertyKey UNOUTLINED[] = {TRIGGER_BACK, TRIGGER_FORWARD, PropertyKey("MagnetButton"),
                                  TRIGGER_SKIP};

typedef orvel::LambdaEventHandler<OptionsState> ToggleHandler;

// A linear search over the unoutlined names. Any row name not listed there gets the outline.
bool Outlined(PropertyKey name) {
    for (const PropertyKey& other : UNOUTLINED) {
        if (name == other) {
            return false;
        }
    }
    return true;
}

}  // namespace

OptionsState::OptionsState()
    : MenuScreen(STATE_NAME), handler(std::make_shared<ChangeStateButtonEventHandler>()) {
    orvel::LoadScreen(this, SCREEN_FILE);
    // A missing switch throws here. The trigger buttons wired below are only skipped when absent.
    for (const PropertyKey& name : TOGGLES) {
        orvel::Morph* toggle = FindChild(name);
        if (toggle == nullptr) {
            throw orvel::ExceptionGeneral(std::string(SCREEN_FILE) + " has no morph " +
                                          name.GetName());
        }
        toggle->SetEventHandler(handler);
        // The left-press attribute runs OnToggle with this switch, alongside the shared handler
        // set on the line before.
        toggle->SetAttribute(
            orvel::MORPH_EVENT_MOUSE_L_DOWN,
            std::make_shared<ToggleHandler>(this, &OptionsState::OnToggle, toggle));
    }
    ShowSettingToggles(*this);
    ConnectTriggerButtons({TRIGGER_BACK, TRIGGER_FORWARD, TRIGGER_SKIP}, handler);
}

OptionsState::~OptionsState() { TrySaveSettings(); }

orvel::StatePtr OptionsState::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    // While a transition holds the screen, no key or click is handled and no next state is
    // returned; the pointer has already been moved.
    if (GetTransitionCount() > 0) {
        return orvel::StatePtr();
    }
    // The keys fire Back directly, without the HasTriggerFor check that decides whether the Back
    // button is live.
    if (input.KeyPressed(orvel::KEY_SLOT_ESCAPE) || BackKeyPressed(input)) {
        return FireTrigger(*this, TRIGGER_BACK);
    }
    SleepPumpingMessages(1);
    return orvel::ScreenMorph::Update(input, dt);
}

void OptionsState::Draw() {
    DrawTree(*this);
    // The panel is looked up every frame; without it nothing is outlined.
    if (const orvel::Morph* panel = FindChild(PANEL)) {
        for (const std::shared_ptr<orvel::Morph>& row : panel->GetChildren()) {
            // Only the row under the mouse is outlined, and only if its name is not in the
            // unoutlined list.
            if (row->IsMouseInside() && Outlined(row->GetMorphName())) {
                orvel::DrawScreenRectAlpha(row->GetRect(), orvel::MakeColour(140, 101, 33, 255));
            }
        }
    }
    DrawCursor();
}

bool OptionsState::OnToggle(orvel::Morph* morph) { return ToggleSetting(morph); }
