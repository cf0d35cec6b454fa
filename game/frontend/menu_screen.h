#pragma once

#include <vector>

#include "engine/ui/event_handler.h"
#include "engine/ui/screen_morph.h"
#include "game/frontend/mouse_cursor.h"

// A front-end screen that the player works with the mouse: a screen morph
// with the mouse pointer drawn over it, and buttons that lead away by the
// state machine's triggers of their names. The screen answers to the name of
// its kind, as a state and as a morph type, whatever name the machine made it
// under, and the pointer's picture goes and comes back with the screen's
// textures.
//
// A screen calls TrackCursor first in its update, before anything that may
// return early, so that the pointer follows the mouse even while a
// transition holds the screen, and DrawCursor last in its drawing, so that
// the pointer stands over everything.
class MenuScreen : public orvel::ScreenMorph {
public:
    // A screen made under the name of its kind.
    explicit MenuScreen(PropertyKey kindName);
    // `stateName` is the name the machine made the screen under.
    MenuScreen(PropertyKey stateName, PropertyKey kindName);

    PropertyKey GetName() const override;
    PropertyKey GetTypeName() const override;
    void UnloadTextures() override;
    void ReloadTextures() override;

protected:
    // Gives each button named in `triggers` that the screen holds the
    // `handler` when the machine lets the screen leave by that trigger, and
    // shows it half visible and inert otherwise, so that no click ends in an
    // error. A button that the screen file lacks is left out.
    void ConnectTriggerButtons(const std::vector<PropertyKey>& triggers,
                               const orvel::EventHandlerPtr& handler);
    void TrackCursor(const orvel::Input& input) { cursor.Track(input); }
    void DrawCursor() const { cursor.Draw(); }

private:
    PropertyKey kindName;
    MouseCursor cursor;
};
