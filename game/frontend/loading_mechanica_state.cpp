/*
 * The screen between a menu and a level. The constructor picks its picture from the registry's
 * skirmish and tutorial flags and, for campaign levels, wires the three difficulty buttons. Update
 * waits until no transition involves the screen; Prepare then fires Forward once, Keep stores the
 * result and the screen shows the next step. HandOut later returns the level, wrapped in a new
 * transition when one was kept. Difficulty clicks reach OnDifficulty, which records the choice and
 * stores HandOut's result as the next state.
 */
#include "game/frontend/loading_mechanica_state.h"

#include <string>

#include "app/state_machine.h"
#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/core/input.h"
#include "engine/core/int_to_string.h"
#include "engine/core/key_codes.h"
#include "engine/sprites/sprite_cache.h"
#include "engine/state/state_transition.h"
#include "engine/state/transition_factory.h"
#include "engine/ui/lambda_event_handler.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/screen_file.h"
#include "engine/ui/sprite_morph.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/menu_sound.h"
#include "game/frontend/screen_triggers.h"
#include "game/play/play_field_scenery.h"

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_LoadingMechanica");
const PropertyKey KEY_IS_TUTORIAL("isTutorialLevel");
const PropertyKey KEY_IS_SKIRMISH("isSkirmishMode");
const PropertyKey KEY_CURRENT_LEVEL("TARNMOORE_CurrentLevel");
const PropertyKey KEY_DIFFICULTY("difficulty");

const PropertyKey LOADING_MORPH("Loading");
const PropertyKey DIFFICULTIES[] = {PropertyKey("Cadet"), PropertyKey("Veteran"),
                                    PropertyKey("Hero")};

const char SKIRMISH_PICTURE[] = "resources/Skirmish/loading.jpg";
const char DIFFICULTY_PICTURE[] = "resources/Frontend/choosedifficulty.jpg";
const char CLICK_TO_CONTINUE[] = "resources/Frontend/clicktocontinue.txt";
const orvel::PointI DIFFICULTY_PICTURE_PLACE(274, 543);

const uint8_t HIGHLIGHT_IDLE = 2;
const uint8_t HIGHLIGHT_HIDDEN = 4;
const int MOUSE_LEFT = 1;

typedef orvel::LambdaEventHandler<LoadingMechanicaState> DifficultyHandler;

// A missing key reads as false and is never passed to GetBool.
bool RegistryFlag(PropertyKey key) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    return registry.Contains(key) && registry.GetBool(key);
}

// Shows `animation` in the sprite morph at its own frame size.
void ShowAnimation(orvel::SpriteMorph& morph, const std::string& animation) {
    morph.GetSprite().SetAnimation(animation);
    const orvel::FrameSheet& sheet = morph.GetSprite().GetCache()->GetSheet();
    // Sizes the morph to one frame: the sheet's full width and a single frame's height.
    morph.SetSize(orvel::PointI(int32_t(sheet.width), int32_t(sheet.frameHeight)));
}

}  // namespace

LoadingMechanicaState::LoadingMechanicaState(PropertyKey stateName)
    : MenuScreen(stateName, STATE_NAME),
      handler(std::make_shared<ChangeStateButtonEventHandler>()),
      isTutorial(RegistryFlag(KEY_IS_TUTORIAL)),
      isSkirmish(RegistryFlag(KEY_IS_SKIRMISH)) {
    // The level number names the folder: level 3 gives "resources/Level3" for the campaign or
    // "resources/TutorialLevel3" for the tutorial.
    const int level = orvel::GlobalProperties().GetInt(KEY_CURRENT_LEVEL);
    if (isSkirmish) {
        AddChild(std::make_shared<orvel::SpriteMorph>(GetSpriteCacheManager(), SKIRMISH_PICTURE,
                                                      PropertyKey("UntitledSpriteMorph")));
        // A skirmish shows one fixed picture and loads no screen file, so it has neither the
        // Loading morph nor the buttons; Prepare hands its level out before it looks for either.
        return;
    }
    const std::string folder =
        std::string(isTutorial ? "resources/TutorialLevel" : "resources/Level") +
        orvel::IntToString(level);
    orvel::LoadScreen(this, folder + "/loading.txt");
    // A tutorial's loading screen has no difficulty buttons to wire.
    if (isTutorial) {
        return;
    }
    for (const PropertyKey& name : DIFFICULTIES) {
        orvel::Morph* button = FindChild(name);
        if (button == nullptr) {
            // A campaign loading screen that lacks any of the three buttons is refused when the
            // screen is built.
            throw orvel::ExceptionGeneral(folder + "/loading.txt has no morph " + name.GetName());
        }
        button->SetEventHandler(handler);
        // A click calls OnDifficulty with the button itself as its argument.
        button->SetAttribute(orvel::MORPH_EVENT_MOUSE_L_DOWN,
                             std::make_shared<DifficultyHandler>(
                                 this, &LoadingMechanicaState::OnDifficulty, button));
        // The buttons stay hidden until the level is built; Prepare then sets them to idle.
        button->SetHighlightState(HIGHLIGHT_HIDDEN);
    }
}

orvel::StatePtr LoadingMechanicaState::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    // Nothing is built or handed out while a transition into or out of this screen runs.
    if (GetTransitionCount() != 0) {
        return orvel::StatePtr();
    }
    // Builds only while no level is kept; once UnloadTextures clears next, this builds the level
    // again.
    if (!next) {
        const orvel::StatePtr now = Prepare();
        if (now) {
            return now;
        }
    }
    // Only a tutorial waits for a click or Space here; a campaign level waits for a difficulty
    // button instead.
    if (isTutorial && next &&
        (input.IsMouseButtonPressed(MOUSE_LEFT) || input.KeyPressed(orvel::KEY_SLOT_SPACE))) {
        return HandOut();
    }
    return orvel::ScreenMorph::Update(input, dt);
}

orvel::StatePtr LoadingMechanicaState::Prepare() {
    orvel::StatePtr built;
    try {
        built = FireTrigger(*this, TRIGGER_FORWARD);
    } catch (const LevelLoadingStopped&) {
        // The game is to end; the main loop ends it before the next frame.
        return orvel::StatePtr();
    }
    // An empty result, or a trigger that leads back to this same screen, counts as a failure.
    if (!built || built.get() == this) {
        return LeaveAfterFailure();
    }
    Keep(built);
    // A skirmish skips both waits and goes straight into the level.
    if (isSkirmish) {
        return HandOut();
    }
    orvel::SpriteMorph* loading = dynamic_cast<orvel::SpriteMorph*>(FindChild(LOADING_MORPH));
    if (loading == nullptr) {
        throw orvel::ExceptionGeneral("The loading screen has no sprite morph Loading");
    }
    if (isTutorial) {
        ShowAnimation(*loading, CLICK_TO_CONTINUE);
        return orvel::StatePtr();
    }
    ShowAnimation(*loading, DIFFICULTY_PICTURE);
    loading->SetPosition(DIFFICULTY_PICTURE_PLACE);
    for (const PropertyKey& name : DIFFICULTIES) {
        // The constructor has already checked that all three buttons exist.
        FindChild(name)->SetHighlightState(HIGHLIGHT_IDLE);
    }
    return orvel::StatePtr();
}

// The level could not be built, and the machine has shown why. Building it
// again would show the same message every frame, so the screen leaves.
orvel::StatePtr LoadingMechanicaState::LeaveAfterFailure() {
    next.reset();
    // Back fires only when the machine holds that trigger, and an empty result or this screen
    // itself is passed over.
    if (HasTriggerFor(*this, TRIGGER_BACK)) {
        const orvel::StatePtr back = FireTrigger(*this, TRIGGER_BACK);
        if (back && back.get() != this) {
            return back;
        }
    }
    // Otherwise the game's first screen is made.
    return TarnmooreStateMachineImpl::Instance()->CreateFirstScreen();
}

void LoadingMechanicaState::Keep(const orvel::StatePtr& built) {
    const auto* transition = dynamic_cast<const orvel::StateTransition*>(built.get());
    // A transition out of this screen is split into its target, name and duration, so that no
    // transition holding this screen exists while it waits; any other result is kept whole, with
    // an empty name.
    if (transition != nullptr && transition->GetFrom().get() == this) {
        next = transition->GetTo();
        transitionName = transition->GetName();
        transitionTime = transition->GetDuration();
    } else {
        next = built;
        transitionName = PropertyKey();
    }
}

orvel::StatePtr LoadingMechanicaState::HandOut() {
    orvel::StatePtr level;
    // The swap empties next, so a level is handed out once; a second call returns an empty
    // pointer.
    level.swap(next);
    // An empty name means no transition was kept, so the level goes out without one.
    if (!level || transitionName == PropertyKey()) {
        return level;
    }
    return orvel::CreateTransition(transitionName, shared_from_this(), level, transitionTime);
}

bool LoadingMechanicaState::OnDifficulty(orvel::Morph* morph) {
    PlayMenuSound(SOUND_CLICKED_BUTTON);
    // A morph that matches none of the three names leaves the registry as it is and returns false.
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        if (morph->GetMorphName() == DIFFICULTIES[difficulty]) {
            orvel::GlobalProperties().SetInt(KEY_DIFFICULTY, difficulty);
            // HandOut empties next, so a second click hands out nothing.
            StoreNextState(*this, HandOut());
            return true;
        }
    }
    return false;
}

void LoadingMechanicaState::Draw() {
    DrawTree(*this);
    // The cursor appears only once the level is built and the player has something to choose.
    if (next) {
        DrawCursor();
    }
}

void LoadingMechanicaState::UnloadTextures() {
    MenuScreen::UnloadTextures();
    // With next cleared, the next Update calls Prepare again.
    next.reset();
}
