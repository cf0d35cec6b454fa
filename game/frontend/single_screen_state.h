#pragma once

#include <memory>
#include <string>

#include "game/frontend/menu_screen.h"

class ChangeStateButtonEventHandler;

// A screen of one picture with up to three buttons, "Back", "Forward" and
// "Skip", each leading away by the state machine's trigger of its name. A
// button whose trigger the machine's definition does not hold for this
// screen is shown half visible and does nothing. Keys do the same as the
// buttons: Left or Backspace "Back", Escape "Skip", Enter, Space, F1 or
// Right "Forward".
class SingleScreenState : public MenuScreen {
public:
    // `stateName` is the name the machine knows this screen by; `screenFile`
    // the screen file to show.
    SingleScreenState(PropertyKey stateName, const std::string& screenFile);

    orvel::StatePtr Update(const orvel::Input& input, float dt) override;
    using orvel::ScreenMorph::Update;
    void Draw() override;

private:
    bool Leads(PropertyKey trigger) const;
    orvel::StatePtr Leave(PropertyKey trigger);

    std::shared_ptr<ChangeStateButtonEventHandler> handler;
};
