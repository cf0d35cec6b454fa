/*
 * Builds the low frame-rate warning from its screen file and routes its three buttons. Each button
 * gets one shared change-state handler made with FireTriggerOrEnd, so a click fires the trigger of
 * the button's name, and the game ends when that trigger's screen cannot be made. Help also gets a
 * mouse-down handler, OnHelp, which stores an exit state and opens the support page. Escape and
 * the back keys fire Quit in the same way.
 */
#include "game/frontend/video_warning.h"

#include "engine/core/exception.h"
#include "engine/core/input.h"
#include "engine/core/key_codes.h"
#include "engine/state/exit_state.h"
#include "engine/ui/lambda_event_handler.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/screen_file.h"
#include "engine/ui/sprite_morph_highlighter.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/menu_keys.h"
#include "game/frontend/menu_sound.h"
#include "game/frontend/panel_hover.h"
#include "game/frontend/screen_triggers.h"
#include "platform/open_url.h"
#include "platform/sleep_pumping_messages.h"

// The header declares this extern, so it stands outside the anonymous namespace to keep external
// linkage.
const char SUPPORT_PAGE[] = "https://www.gearhaven.example/support/graphics";

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_VideoWarning");
const char SCREEN_FILE[] = "resources/LowFps/VideoWarning.txt";
const PropertyKey PANEL("VideoWarning");
const PropertyKey HELP("Help");
const PropertyKey TRIGGER_QUIT("Quit");
const PropertyKey BUTTONS[] = {TRIGGER_QUIT, HELP, PropertyKey("Continue")};
const uint8_t HIGHLIGHT_IDLE = 2;

typedef orvel::LambdaEventHandler<VideoWarning> HelpHandler;

}  // namespace

VideoWarning::VideoWarning()
    : MenuScreen(STATE_NAME),
      handler(std::make_shared<ChangeStateButtonEventHandler>(FireTriggerOrEnd)) {
    orvel::LoadScreen(this, SCREEN_FILE);
    for (const PropertyKey& name : BUTTONS) {
        orvel::Morph* button = FindChild(name);
        // Every button is required: a screen file without one throws here, naming the file and the
        // morph.
        if (button == nullptr) {
            throw orvel::ExceptionGeneral(std::string(SCREEN_FILE) + " has no morph " +
                                          name.GetName());
        }
        button->SetEventHandler(handler);
        button->SetHighlighter(std::make_shared<orvel::SpriteMorphHighlighter>(button));
        button->SetHighlightState(HIGHLIGHT_IDLE);
    }
    // The loop above has already thrown if Help were missing, so this pointer is not null.
    orvel::Morph* help = FindChild(HELP);
    help->SetAttribute(orvel::MORPH_EVENT_MOUSE_L_DOWN,
                       std::make_shared<HelpHandler>(this, &VideoWarning::OnHelp, help));
}

orvel::StatePtr VideoWarning::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    if (GetTransitionCount() > 0) {
        return orvel::StatePtr();
    }
    if (input.KeyPressed(orvel::KEY_SLOT_ESCAPE) || BackKeyPressed(input)) {
        return FireTriggerOrEnd(*this, TRIGGER_QUIT);
    }
    SleepPumpingMessages(1);
    return orvel::ScreenMorph::Update(input, dt);
}

void VideoWarning::Draw() {
    DrawTree(*this);
    DrawPanelHover(FindChild(PANEL));
    DrawCursor();
}

bool VideoWarning::OnHelp(orvel::Morph* morph) {
    PlayMenuSound(SOUND_CLICKED_BUTTON);
    // Only the Help morph acts; any other returns false, after the click sound has already played.
    if (morph->GetMorphName() != HELP) {
        return false;
    }
    StoreNextState(*this, std::make_shared<orvel::ExitState>());
    OpenUrl(SUPPORT_PAGE);
    return true;
}
