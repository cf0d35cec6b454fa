/*
 * Builds the pause menu from its screen file and routes each button's left press to OnButton.
 * OnButton sorts a click three ways. Resume sets a registry flag. Help and Quit store, as this
 * menu's next state, the state the machine gives the paused level for that trigger. Any other
 * button toggles a setting. The update only tracks the pointer and runs the morph tree.
 */
#include "game/frontend/pause_menu.h"

#include "app/state_machine.h"
#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/ui/lambda_event_handler.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/screen_file.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/menu_sound.h"
#include "game/frontend/panel_hover.h"
#include "game/frontend/settings_toggles.h"
#include "platform/sleep_pumping_messages.h"

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_PauseMenu");
const char SCREEN_FILE[] = "resources/PauseMenu/PauseMenu.txt";
const PropertyKey PANEL("PauseMenu");
const PropertyKey RESUME("Resume");

// Each of these must exist in the screen file; the constructor throws on the first one that is
// missing.
const PropertyKey BUTTONS[] = {
    PropertyKey("Help"),
    PropertyKey("Quit"),
    PropertyKey("ResetTutorial"),
    PropertyKey("Music"),
    PropertyKey("Tutorial"),
    PropertyKey("SoundEffects"),
    RESUME,
    PropertyKey("MagnetToggle"),
    PropertyKey("MagnetHoldDown"),
};
// Buttons that lead away from the level rather than switch a setting.
const PropertyKey LEAVING[] = {PropertyKey("Help"), PropertyKey("Quit")};

typedef orvel::LambdaEventHandler<PauseMenu> ButtonHandler;

}  // namespace

PauseMenu::PauseMenu(const std::weak_ptr<orvel::State>& game)
    : MenuScreen(STATE_NAME),
      game(game),
      handler(std::make_shared<ChangeStateButtonEventHandler>()) {
    orvel::LoadScreen(this, SCREEN_FILE);
    for (const PropertyKey& name : BUTTONS) {
        orvel::Morph* button = FindChild(name);
        if (button == nullptr) {
            throw orvel::ExceptionGeneral(std::string(SCREEN_FILE) + " has no morph " +
                                          name.GetName());
        }
        button->SetEventHandler(handler);
        button->SetAttribute(orvel::MORPH_EVENT_MOUSE_L_DOWN,
                             std::make_shared<ButtonHandler>(this, &PauseMenu::OnButton, button));
    }
    ShowSettingToggles(*this);
}

// Unlike the other menu screens, there is no transition check and no key reading before the morph
// tree runs.
orvel::StatePtr PauseMenu::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    SleepPumpingMessages(1);
    return orvel::ScreenMorph::Update(input, dt);
}

void PauseMenu::Draw() {
    DrawTree(*this);
    DrawPanelHover(FindChild(PANEL));
    DrawCursor();
}

bool PauseMenu::OnButton(orvel::Morph* morph) {
    const PropertyKey name = morph->GetMorphName();
    // Resume only raises the flag and stores no next state.
    if (name == RESUME) {
        PlayMenuSound(SOUND_CLICKED_BUTTON);
        orvel::GlobalProperties().SetInt(RESUME, 1);
        return true;
    }
    // Help and Quit are matched by name, so these two buttons never reach ToggleSetting.
    for (const PropertyKey& leaving : LEAVING) {
        if (name != leaving) {
            continue;
        }
        PlayMenuSound(SOUND_CLICKED_BUTTON);
        // The trigger is fired for the level, not for this menu, so the level's entries in the
        // machine decide where Help and Quit lead. If the level is already gone, nothing is
        // stored, but the click still counts as handled.
        if (const orvel::StatePtr level = game.lock()) {
            StoreNextState(
                *this, TarnmooreStateMachineImpl::Instance()->CreateStateForTrigger(level, name));
        }
        return true;
    }
    // Every other button, Tutorial and ResetTutorial included, is handed to ToggleSetting.
    return ToggleSetting(morph);
}
