/*
 * Builds and runs the skirmish setup screen. The constructor loads the screen file, fills the
 * level list and shows any problems met on the way, then wires the two range sliders and every
 * control in CONTROLS to the global registry. Each control is a sprite morph whose frame stands
 * for a registry value. FrameFromRegistry picks the frame on opening, WriteValue stores it back,
 * and OnClick steps the frame and stores it again, so the registry holds what the screen shows
 * after each change. Each frame Update refreshes Forward from the list selection and shows newly
 * found problems. Start hands the chosen level folder to play through the registry before firing
 * Forward.
 */
#include "game/frontend/skirmish_menu.h"

#include <set>
#include <string>
#include <vector>

#include "app/show_message.h"
#include "engine/core/attributes.h"
#include "engine/core/colour.h"
#include "engine/core/exception.h"
#include "engine/core/input.h"
#include "engine/core/key_codes.h"
#include "engine/fuzzy/fuzzy_set_multi_linear.h"
#include "engine/ui/lambda_event_handler.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/screen_drawing.h"
#include "engine/ui/screen_file.h"
#include "engine/ui/sprite_morph.h"
#include "game/frontend/change_state_button_event_handler.h"
#include "game/frontend/level_list_morph.h"
#include "game/frontend/menu_keys.h"
#include "game/frontend/menu_sound.h"
#include "game/frontend/screen_triggers.h"
#include "game/frontend/skirmish_controls.h"
#include "game/frontend/skirmish_levels.h"
#include "platform/close_request.h"
#include "platform/sleep_pumping_messages.h"

// Also named in the exceptions thrown when the screen file lacks a morph that this screen needs.
const char SkirmishMenu::SCREEN_FILE[] = "resources/Skirmish/SkirmishMenu.txt";

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_SkirmishMenu");
const PropertyKey KEY_SETTINGS("TARNMOORE_Settings");
const PropertyKey KEY_HIGHEST_LEVEL("TARNMOORE_HighestLevelReached");
const PropertyKey KEY_IS_SKIRMISH("isSkirmishMode");
const PropertyKey KEY_IS_TUTORIAL("isTutorialLevel");
const PropertyKey KEY_LEVEL_PATH("levelPath");
const PropertyKey KEY_CURRENT_LEVEL("TARNMOORE_CurrentLevel");
const PropertyKey KEY_GOOD_RANGE("goodRangeModifier");
const PropertyKey KEY_BAD_RANGE("badRangeModifier");
const PropertyKey SLIDER_1("Player1AirshipRange");
const PropertyKey SLIDER_2("Player2AirshipRange");
const PropertyKey SET_RANGE("range");
const PropertyKey SET_WIDTH("width");
const PropertyKey SOUND_ACCESS_DENIED("snd_access_denied");
const PropertyKey KEY_PROBLEMS_SHOWN("skirmishProblemsShown");

// Row height in pixels handed to the LevelListMorph constructor.
const unsigned LINE_HEIGHT = 21;
// Level list box: left 9, top 162, 289 wide and 150 high, so its right edge is 298 and its bottom
// 312.
const orvel::MorphRect LIST_RECT(9, 162, 9 + 289, 162 + 150);
const int32_t LIST_COLOUR = orvel::MakeColour(40, 31, 16, 255);
const int32_t BACK_OUTLINE = orvel::MakeColour(140, 101, 33, 255);

// Values for SetHighlightState. The sliders use over, pressed and idle; buttons and controls use
// idle and dimmed.
const uint8_t HIGHLIGHT_OVER = 0;
const uint8_t HIGHLIGHT_PRESSED = 1;
const uint8_t HIGHLIGHT_IDLE = 2;
const uint8_t HIGHLIGHT_DIMMED = 3;

// Range stored for a side whose registry has none yet; the width set maps it to a half-full fill
// bar.
const float DEFAULT_RANGE = 1.0f;

enum ControlKind { PURCHASE, MOVEMENT, UNIT_TOGGLE, CASH_FLOW };

// A control of the screen: the morph, the registry key it writes, its kind
// and its side (1 good, 2 bad).
struct Control {
    const char* morph;
    const char* key;
    ControlKind kind;
    int side;
};

// Every entry has a partner with the same name after "Player" and the other digit, which OtherSide
// depends on. Each morph must exist in the screen file as a sprite morph, or SetUpControls throws.
const Control CONTROLS[] = {
    {"Player1Purchase", "goodPurchaseControl", PURCHASE, 1},
    {"Player1Movement", "goodAirshipControl", MOVEMENT, 1},
    {"Player2Purchase", "badPurchaseControl", PURCHASE, 2},
    {"Player2Movement", "badAirshipControl", MOVEMENT, 2},
    {"Player1Infantry", "goodInfantryEnabled", UNIT_TOGGLE, 1},
    {"Player1Tank", "goodTankEnabled", UNIT_TOGGLE, 1},
    {"Player1FlakTruck", "goodFlakTruckEnabled", UNIT_TOGGLE, 1},
    {"Player1Balloon", "goodBalloonEnabled", UNIT_TOGGLE, 1},
    {"Player1Gyro", "goodAutoGyroEnabled", UNIT_TOGGLE, 1},
    {"Player1Buster", "goodBusterEnabled", UNIT_TOGGLE, 1},
    {"Player2Infantry", "badInfantryEnabled", UNIT_TOGGLE, 2},
    {"Player2Tank", "badTankEnabled", UNIT_TOGGLE, 2},
    {"Player2FlakTruck", "badFlakTruckEnabled", UNIT_TOGGLE, 2},
    {"Player2Balloon", "badBalloonEnabled", UNIT_TOGGLE, 2},
    {"Player2Gyro", "badAutoGyroEnabled", UNIT_TOGGLE, 2},
    {"Player2Buster", "badBusterEnabled", UNIT_TOGGLE, 2},
    {"Player1CashFlow", "goodCashFlowModifier", CASH_FLOW, 1},
    {"Player2CashFlow", "badCashFlowModifier", CASH_FLOW, 2},
};

// The control's sibling on the other side ("Player1..." <-> "Player2...").
const Control* OtherSide(const Control& control) {
    std::string other = control.morph;
    // Index 6 is the digit right after "Player", so "Player1Tank" becomes "Player2Tank".
    other[6] = control.side == 1 ? '2' : '1';
    for (const Control& candidate : CONTROLS) {
        if (other == candidate.morph) {
            return &candidate;
        }
    }
    // nullptr when the table has no partner; OnClick dereferences the result only for purchase and
    // movement controls.
    return nullptr;
}

const Control* ControlNamed(PropertyKey name) {
    for (const Control& control : CONTROLS) {
        // Matches the clicked morph's name against the table. nullptr means the morph is a screen
        // button, not a control.
        if (name == PropertyKey(control.morph)) {
            return &control;
        }
    }
    return nullptr;
}

// The frame that the registry's value stands for, and the value that frame
// writes back, so the registry always holds what the screen shows.
int FrameFromRegistry(const Control& control, int frameCount) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    const PropertyKey key(control.key);
    switch (control.kind) {
        case PURCHASE:
            // A missing key is passed on as -1 for PurchaseFrame and MovementFrame to turn into a
            // frame.
            return PurchaseFrame(control.side, registry.Contains(key) ? registry.GetInt(key) : -1);
        case MOVEMENT:
            return MovementFrame(control.side, registry.Contains(key) ? registry.GetInt(key) : -1);
        case UNIT_TOGGLE:
            // A missing unit toggle counts as enabled, which is frame 1.
            return !registry.Contains(key) || registry.GetBool(key) ? 1 : 0;
        case CASH_FLOW: {
            const int value = registry.Contains(key) ? registry.GetInt(key) : 1;
            // A missing or out-of-range cash flow falls back to frame 1. For example, with 3
            // frames a stored 5 shows frame 1 and a stored 2 shows frame 2.
            return value >= 0 && value < frameCount ? value : 1;
        }
    }
    return 0;
}

// Stores the value that a frame stands for. Purchase values depend on the side, movement values
// only on the frame, toggles on whether the frame is nonzero, and cash flow stores the frame
// number itself.
void WriteValue(const Control& control, int frame) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    const PropertyKey key(control.key);
    switch (control.kind) {
        case PURCHASE:
            registry.SetInt(key, PurchaseValue(control.side, frame));
            break;
        case MOVEMENT:
            registry.SetInt(key, MovementValue(frame));
            break;
        case UNIT_TOGGLE:
            registry.SetBool(key, frame != 0);
            break;
        case CASH_FLOW:
            registry.SetInt(key, frame);
            break;
    }
}

orvel::SpriteMorph& RequireSprite(const orvel::Morph& screen, PropertyKey name) {
    // The child must be a SpriteMorph. A missing morph and one of another type both throw, naming
    // the screen file and the morph.
    orvel::SpriteMorph* found = dynamic_cast<orvel::SpriteMorph*>(screen.FindChild(name));
    if (found == nullptr) {
        throw orvel::ExceptionGeneral(std::string(SkirmishMenu::SCREEN_FILE) +
                                      " has no sprite morph " + name.GetName());
    }
    return *found;
}

int FrameOf(const orvel::Morph& screen, const char* name) {
    return RequireSprite(screen, PropertyKey(name)).GetSprite().GetFrame();
}

int FrameCountOf(orvel::SpriteMorph& morph) {
    const orvel::SpriteCachePtr& cache = morph.GetSprite().GetCache();
    // At least 1, so the modulo in OnClick never divides by zero when a sprite has no cache or no
    // frames.
    return cache && cache->GetFrameCount() > 0 ? cache->GetFrameCount() : 1;
}

// Only the morph and its direct children change; deeper descendants keep their state.
void SetHighlightWithChildren(orvel::Morph& morph, uint8_t state) {
    morph.SetHighlightState(state);
    for (const orvel::MorphPtr& child : morph.GetChildren()) {
        child->SetHighlightState(state);
    }
}

typedef orvel::LambdaEventHandler<SkirmishMenu> ClickHandler;

// The list is made anew each time the screen opens, and finds the same user
// levels left out each time: each problem is shown once a run, and only a
// new one (the level broken another way, another level) again. The run's
// registry remembers them.
void ShowNewProblems(const std::vector<std::string>& problems) {
    // The set of shown problems lives in the global registry, so it outlasts this screen and is
    // found again when the screen is rebuilt.
    boost::any& slot = orvel::GlobalProperties()[KEY_PROBLEMS_SHOWN];
    if (slot.empty()) {
        slot = std::set<std::string>();
    }
    std::set<std::string>& shown = *boost::any_cast<std::set<std::string>>(&slot);
    for (const std::string& problem : problems) {
        // insert reports true only for a string not yet in the set, so each distinct message is
        // shown once.
        if (shown.insert(problem).second) {
            ShowMessage(problem);
        }
    }
}

}  // namespace

// Hover only recolours the slider and its fill. A left press moves the fill's right edge to the
// mouse and stores the range that position stands for. Other events, and a press on a slider with
// no fill child, are left unhandled and return false.
bool AirshipRangeEventHandler::Handle(orvel::Morph* morph, PropertyKey event,
                                      const boost::any& argument) {
    if (event == orvel::MORPH_EVENT_MOUSE_ENTER) {
        SetHighlightWithChildren(*morph, HIGHLIGHT_OVER);
        PlayMenuSound(SOUND_ROLLOVER_BUTTON);
        return true;
    }
    if (event == orvel::MORPH_EVENT_MOUSE_LEAVE) {
        SetHighlightWithChildren(*morph, HIGHLIGHT_IDLE);
        return true;
    }
    if (event != orvel::MORPH_EVENT_MOUSE_L_DOWN || morph->GetChildren().empty()) {
        return false;
    }
    morph->SetHighlightState(HIGHLIGHT_PRESSED);
    // The press event carries the current Input as its argument.
    const orvel::Input* input = boost::any_cast<const orvel::Input*>(argument);
    const orvel::MorphRect box = morph->GetRect();
    // Pixels from the slider's left edge to the mouse. SetUpSlider made the slider as wide as its
    // full fill bar, so this is the new fill width.
    const int reach = input->GetMouseX() - box.left;
    morph->GetChildren().front()->SetWidth(reach);
    PlayMenuSound(SOUND_CLICKED_BUTTON);
    // For example, a 200-pixel slider pressed 100 pixels in gives fraction 0.5, which the range
    // set (0 to 0.5, 0.5 to 1, 1 to 2) turns into a range of 1.
    const float fraction = float(reach) / float(box.Width());
    const float modifier = fuzzy->GetFuzzySet(SET_RANGE)->Evaluate(fraction);
    // Only the two known sliders write the registry; any other morph with this handler just moves
    // its fill.
    if (morph->GetMorphName() == SLIDER_1) {
        orvel::GlobalProperties()[KEY_GOOD_RANGE] = modifier;
    } else if (morph->GetMorphName() == SLIDER_2) {
        orvel::GlobalProperties()[KEY_BAD_RANGE] = modifier;
    }
    return true;
}

SkirmishMenu::SkirmishMenu()
    : MenuScreen(STATE_NAME), handler(std::make_shared<ChangeStateButtonEventHandler>()) {
    // Loads the morph tree first; every later FindChild and RequireSprite depends on it.
    orvel::LoadScreen(this, SCREEN_FILE);

    levelList = std::make_shared<LevelListMorph>(GetSpriteCacheManager(), LINE_HEIGHT);
    AddChild(levelList);
    levelList->SetRect(LIST_RECT);
    levelList->SetColour(LIST_COLOUR);
    // The highest level reached, from the settings, goes into building the entries; levels left
    // out come back as messages in problems.
    const int highest =
        orvel::GlobalProperties().GetProperties(KEY_SETTINGS)->GetInt(KEY_HIGHEST_LEVEL);
    std::vector<std::string> problems;
    levelList->SetEntries(
        SkirmishLevelEntries(highest, EXTRA_LEVELS_FOLDER, problems, IsCloseRequested));
    levelList->CreatePreviews();
    // Listing problems are shown first, then those from CreatePreviews; both pass through the same
    // once-per-run set.
    ShowNewProblems(problems);
    ShowNewProblems(levelList->TakeProblems());

    // The two sets undo each other. "range" turns a fill fraction into a range (0 to 0.5, 0.5 to
    // 1, 1 to 2), and "width" turns a stored range back into a fraction, so a reopened screen
    // shows the fill where it was left.
    fuzzy.SetFuzzySet(SET_RANGE,
                      std::make_shared<orvel::FuzzySetMultiLinear>(
                          std::vector<orvel::PointF>{{0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 2.0f}}));
    fuzzy.SetFuzzySet(SET_WIDTH,
                      std::make_shared<orvel::FuzzySetMultiLinear>(
                          std::vector<orvel::PointF>{{0.5f, 0.0f}, {1.0f, 0.5f}, {2.0f, 1.0f}}));
    // Must come after the fuzzy sets and before SetUpSlider, which installs this handler. The
    // handler keeps a pointer to this screen's fuzzy member.
    rangeHandler = std::make_shared<AirshipRangeEventHandler>(&fuzzy);
    SetUpSlider(SLIDER_1, KEY_GOOD_RANGE);
    SetUpSlider(SLIDER_2, KEY_BAD_RANGE);
    SetUpControls();

    // A button whose trigger the screen file does not define is dimmed and gets no click. A button
    // absent from the file is skipped.
    for (const PropertyKey& name : {TRIGGER_BACK, TRIGGER_FORWARD, TRIGGER_SKIP}) {
        if (orvel::Morph* button = FindChild(name)) {
            if (HasTriggerFor(*this, name)) {
                EnableButton(*button);
            } else {
                DisableButton(*button);
            }
        }
    }
}

SkirmishMenu::~SkirmishMenu() = default;

void SkirmishMenu::SetUpSlider(PropertyKey name, PropertyKey key) {
    orvel::Morph* slider = FindChild(name);
    if (slider == nullptr || slider->GetChildren().empty()) {
        throw orvel::ExceptionGeneral(std::string(SCREEN_FILE) + " has no slider " +
                                      name.GetName() + " with a fill bar");
    }
    orvel::Morph& fill = *slider->GetChildren().front();
    slider->SetEventHandler(rangeHandler);
    slider->SetHighlightState(HIGHLIGHT_IDLE);
    const orvel::MorphRect fillBox = fill.GetRect();
    // The slider takes the fill bar's full size, so its width is the 100% reference both for
    // Handle and for the initial fill below.
    slider->SetSize(orvel::PointI(fillBox.Width(), fillBox.Height()));
    orvel::Attributes& registry = orvel::GlobalProperties();
    if (!registry.Contains(key)) {
        // The first opening in a run stores 1.0, which the width set maps to a half-filled bar.
        registry[key] = DEFAULT_RANGE;
    }
    const float share = fuzzy.GetFuzzySet(SET_WIDTH)->Evaluate(registry.GetFloat(key));
    // For example, a stored range of 2 gives share 1 and a full bar, while 0.5 gives an empty one.
    fill.SetWidth(int32_t(share * float(slider->GetRect().Width())));
}

void SkirmishMenu::SetUpControls() {
    for (const Control& control : CONTROLS) {
        // Throws before anything of a control whose morph is missing is changed.
        orvel::SpriteMorph& morph = RequireSprite(*this, PropertyKey(control.morph));
        const int frame = FrameFromRegistry(control, FrameCountOf(morph));
        morph.GetSprite().SetFrame(frame);
        // Writing back at once puts the defaults for missing or invalid keys into the registry.
        WriteValue(control, frame);
        // The shared handler gives the button behaviour, and the L_DOWN attribute routes the press
        // to OnClick with this morph.
        morph.SetEventHandler(handler);
        morph.SetAttribute(orvel::MORPH_EVENT_MOUSE_L_DOWN,
                           std::make_shared<ClickHandler>(this, &SkirmishMenu::OnClick, &morph));
        morph.SetHighlightState(HIGHLIGHT_IDLE);
    }
}

void SkirmishMenu::EnableButton(orvel::Morph& button) {
    button.SetEventHandler(handler);
    button.SetAttribute(orvel::MORPH_EVENT_MOUSE_L_DOWN,
                        std::make_shared<ClickHandler>(this, &SkirmishMenu::OnClick, &button));
    button.SetHighlightState(HIGHLIGHT_IDLE);
}

void SkirmishMenu::DisableButton(orvel::Morph& button) {
    // Dropping both the handler and the click attribute leaves the button inert until EnableButton
    // runs again.
    button.SetEventHandler(orvel::EventHandlerPtr());
    button.GetAttributes().Erase(orvel::MORPH_EVENT_MOUSE_L_DOWN);
    button.SetHighlightState(HIGHLIGHT_DIMMED);
}

// Controls step their own frames, and Forward tries to start the selected level. Any other button
// clears skirmish mode and fires its trigger, storing the resulting state with StoreNextState.
bool SkirmishMenu::OnClick(orvel::Morph* morph) {
    PlayMenuSound(SOUND_CLICKED_BUTTON);
    const PropertyKey name = morph->GetMorphName();
    if (const Control* control = ControlNamed(name)) {
        // Every table control was checked to be a sprite morph by SetUpControls, which is why the
        // cast can be static.
        orvel::CachedSprite& sprite = static_cast<orvel::SpriteMorph*>(morph)->GetSprite();
        const int frame = sprite.GetFrame();
        const Control* other = OtherSide(*control);
        int next = frame;
        switch (control->kind) {
            case PURCHASE:
                // Purchase and movement steps also depend on the other side's current frame, which
                // is passed to NextPurchaseFrame or NextMovementFrame.
                next = NextPurchaseFrame(control->side, frame, FrameOf(*this, other->morph));
                break;
            case MOVEMENT:
                next = NextMovementFrame(control->side, frame, FrameOf(*this, other->morph));
                break;
            case UNIT_TOGGLE:
            case CASH_FLOW:
                // Toggles and cash flow wrap around: with 2 frames, 1 goes to 0 and 0 goes to 1.
                next = (frame + 1) % FrameCountOf(*static_cast<orvel::SpriteMorph*>(morph));
                break;
        }
        sprite.SetFrame(next);
        WriteValue(*control, next);
        return true;
    }
    orvel::Attributes& registry = orvel::GlobalProperties();
    if (name == TRIGGER_FORWARD) {
        Start();
        return true;
    }
    // Back and Skip leave with skirmish mode cleared.
    registry.SetBool(KEY_IS_SKIRMISH, false);
    StoreNextState(*this, FireTrigger(*this, name));
    return true;
}

void SkirmishMenu::Start() {
    const SkirmishLevelEntry& entry = levelList->GetSelectedEntry();
    // A locked level only plays the access-denied sound, and the screen stays.
    if (!entry.unlocked) {
        PlayMenuSound(SOUND_ACCESS_DENIED);
        return;
    }
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetBool(KEY_IS_SKIRMISH, true);
    // The level folder goes to play through the registry, starting at level 0 of it.
    registry.SetString(KEY_LEVEL_PATH, entry.folder);
    registry.SetInt(KEY_CURRENT_LEVEL, 0);
    StoreNextState(*this, FireTrigger(*this, TRIGGER_FORWARD));
}

// "Forward" answers only while the selected level can be played.
void SkirmishMenu::ShowForward() {
    // Rebuilds the button only when the selection changes, not every frame.
    if (forwardShown && shownSelection == levelList->GetSelected()) {
        return;
    }
    // The selection is recorded even when there is no Forward button or trigger, so those cases
    // are not rechecked until the selection changes. The button then keeps what the constructor
    // gave it.
    forwardShown = true;
    shownSelection = levelList->GetSelected();
    orvel::Morph* forward = FindChild(TRIGGER_FORWARD);
    if (forward == nullptr || !HasTriggerFor(*this, TRIGGER_FORWARD)) {
        return;
    }
    if (levelList->GetSelectedEntry().unlocked) {
        EnableButton(*forward);
    } else {
        DisableButton(*forward);
    }
}

orvel::StatePtr SkirmishMenu::Update(const orvel::Input& input, float dt) {
    TrackCursor(input);
    // No input is taken while a transition runs.
    if (GetTransitionCount() != 0) {
        return orvel::StatePtr();
    }
    // Escape or a back key leaves straight away by returning the Back state, after clearing the
    // tutorial flag.
    if (input.KeyPressed(orvel::KEY_SLOT_ESCAPE) || BackKeyPressed(input)) {
        orvel::GlobalProperties().SetBool(KEY_IS_TUTORIAL, false);
        PlayMenuSound(SOUND_CLICKED_BUTTON);
        return FireTrigger(*this, TRIGGER_BACK);
    }
    ShowForward();
    // Previews may report problems after construction; they are shown as they come in.
    ShowNewProblems(levelList->TakeProblems());
    SleepPumpingMessages(1);
    return orvel::ScreenMorph::Update(input, dt);
}

void SkirmishMenu::Draw() {
    DrawTree(*this);
    const orvel::Morph* back = FindChild(TRIGGER_BACK);
    // Back gets an outline while the mouse is over it, drawn above the tree and below the cursor.
    if (back != nullptr && back->IsMouseInside()) {
        orvel::DrawScreenRectAlpha(back->GetRect(), BACK_OUTLINE);
    }
    DrawCursor();
}
