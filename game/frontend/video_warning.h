#pragma once

#include <memory>

#include "game/frontend/menu_screen.h"

class ChangeStateButtonEventHandler;

// The support page that the low frame-rate warning's "Help" opens.
extern const char SUPPORT_PAGE[];

// The warning that the splash screen leads to on a machine that draws too
// few frames a second, from "resources/LowFps/VideoWarning.txt". "Quit" and
// "Continue" leave by the state machine's triggers of their names (Escape,
// Left and Backspace by "Quit"); "Help" ends the program and opens the
// support page in the user's browser. Without a browser the program still
// ends and nothing else happens. Like the splash screens, the warning is on
// the way to the main menu: when the screen a trigger leads to cannot be
// made, the game ends as failed after the message.
class VideoWarning : public MenuScreen {
public:
    // Throws ExceptionGeneral when the screen file lacks a button.
    VideoWarning();

    orvel::StatePtr Update(const orvel::Input& input, float dt) override;
    using orvel::ScreenMorph::Update;
    void Draw() override;

    // The click of "Help".
    bool OnHelp(orvel::Morph* morph);

private:
    std::shared_ptr<ChangeStateButtonEventHandler> handler;
};
