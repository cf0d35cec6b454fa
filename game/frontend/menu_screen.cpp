/*
 * The shared base of the mouse-driven front-end screens. Both name queries report the kind name,
 * so a screen answers the same whatever state name it was made under. Texture unloading and
 * reloading reach the cursor after the screen morph. Trigger buttons are wired or dimmed by asking
 * the state machine.
 */
#include "game/frontend/menu_screen.h"

#include "game/frontend/screen_triggers.h"

namespace {

// The highlight state of a button that leads nowhere: half visible.
const uint8_t HIGHLIGHT_DIMMED = 3;

}  // namespace

// The kind name is passed as the state name too.
MenuScreen::MenuScreen(PropertyKey kindName) : MenuScreen(kindName, kindName) {}

MenuScreen::MenuScreen(PropertyKey stateName, PropertyKey kindName)
    : orvel::ScreenMorph(stateName), kindName(kindName) {}

PropertyKey MenuScreen::GetName() const { return kindName; }

PropertyKey MenuScreen::GetTypeName() const { return kindName; }

void MenuScreen::UnloadTextures() {
    orvel::ScreenMorph::UnloadTextures();
    cursor.UnloadTextures();
}

void MenuScreen::ReloadTextures() {
    orvel::ScreenMorph::ReloadTextures();
    cursor.ReloadTextures();
}

void MenuScreen::ConnectTriggerButtons(const std::vector<PropertyKey>& triggers,
                                       const orvel::EventHandlerPtr& handler) {
    for (const PropertyKey& trigger : triggers) {
        orvel::Morph* button = FindChild(trigger);
        if (button == nullptr) {
            continue;
        }
        // The machine is asked under this screen's machine name, which is the stored state name
        // when there is one, so a screen made under another state name is judged by that name.
        if (HasTriggerFor(*this, trigger)) {
            button->SetEventHandler(handler);
        } else {
            button->SetHighlightState(HIGHLIGHT_DIMMED);
        }
    }
}
