/*
 * Shows a given screen file under the state name the machine supplies, with a fixed kind name for
 * name and type queries. The three trigger buttons are wired or dimmed once, at construction. Each
 * update moves the pointer, waits out any transition, then checks keys in the order Back, Skip,
 * Forward, firing the first whose trigger the machine holds. Otherwise it runs the morph tree.
 */
#include "game/frontend/single_screen_state.h"

#include "engine/core/input.h"
#include "engine/core/key_codes.h"
#include "engine/ui/screen_file.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/menu_keys.h"
#include "game/frontend/menu_sound.h"
#include "game/frontend/screen_triggers.h"
#include "platform/sleep_pumping_messages.h"

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_SingleScreen");

}  // namespace

SingleScreenState::SingleScreenState(PropertyKey stateName, const std::string& screenFile)
    : MenuScreen(stateName, STATE_NAME),
      handler(std::make_shared<ChangeStateButtonEventHandler>()) {
    orvel::LoadScreen(this, screenFile);
    ConnectTriggerButtons({TRIGGER_BACK, TRIGGER_FORWARD, TRIGGER_SKIP}, handler);
}

orvel::StatePtr SingleScreenState::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    if (GetTransitionCount() > 0) {
        return orvel::StatePtr();
    }
    // Each key is gated by Leads, so a key never fires a trigger whose button is dimmed. When keys
    // share a frame, the order decides: Left with Enter goes Back.
    if (Leads(TRIGGER_BACK) && BackKeyPressed(input)) {
        return Leave(TRIGGER_BACK);
    }
    if (Leads(TRIGGER_SKIP) && input.KeyPressed(orvel::KEY_SLOT_ESCAPE)) {
        return Leave(TRIGGER_SKIP);
    }
    if (Leads(TRIGGER_FORWARD) &&
        (ForwardKeyPressed(input) || input.KeyPressed(orvel::KEY_SLOT_F1))) {
        return Leave(TRIGGER_FORWARD);
    }
    SleepPumpingMessages(1);
    return orvel::ScreenMorph::Update(input, dt);
}

void SingleScreenState::Draw() {
    DrawTree(*this);
    DrawCursor();
}

// The machine is queried on every call, not cached, so Update asks it up to three times a frame.
bool SingleScreenState::Leads(PropertyKey trigger) const { return HasTriggerFor(*this, trigger); }

orvel::StatePtr SingleScreenState::Leave(PropertyKey trigger) {
    // The click sound plays before the trigger fires, even when the machine then fails.
    PlayMenuSound(SOUND_CLICKED_BUTTON);
    return FireTrigger(*this, trigger);
}
