/*
 * Runs a single tutorial box through the phases NONE, APPEARING, SHOWN and DISAPPEARING, with an
 * optional arrow that flies toward a target. Show builds the box and aims the arrow, but only from
 * NONE. Each frame, Update moves the box and arrow along the same slide time through Slide, and
 * while SHOWN it waits for Dismissed to start the sink. Draw paints whatever box currently exists.
 * The played flags and the enabled switch are read from the settings struct, and the registry
 * holds a pointer to the live instance.
 */
#include "game/play/tutorial_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <GL/gl.h>

#include "engine/core/colour.h"
#include "engine/core/key_codes.h"
#include "engine/core/property_file.h"
#include "game/play/control_input.h"
#include "game/play/play_field.h"

namespace {

const PropertyKey KEY_SETTINGS("TARNMOORE_Settings");
const PropertyKey KEY_ENABLED("TUTORIAL_DIALOG_Enabled");
const PropertyKey KEY_PLAYED_FLAGS("TUTORIAL_DIALOG_DialogPlayedFlags");
const PropertyKey KEY_TEXT("TUTORIAL_DIALOG_Text");
const PropertyKey KEY_DIALOG_PTR("TARNMOORE_GLOBALS_TutorialDialogPtr");
const PropertyKey KEY_GOOD_VEHICLE_STOPPED("GoodVehicleStopped");
const PropertyKey KEY_SPAWNED_UNIT("spawnedUnit");

const char TEXT_FILE[] = "resources/Tutorial.txt";
const char ARROW_FILE[] = "resources/Tutorial/Arrow.txt";
const char PORTRAIT[] = "resources/Tutorial/wenselthemechanic.jpg";

// The keys that dismiss a shown box at once.
const int PROMPT_KEYS[] = {orvel::KEY_SLOT_ESCAPE, orvel::KEY_SLOT_SPACE, orvel::KEY_SLOT_ENTER};
// The keys that dismiss it once it has stood a second: the arrow keys and 1
// to 8 of the number row, which are play's keys too.
const int LATE_KEYS[] = {orvel::KEY_SLOT_LEFT,
                         orvel::KEY_SLOT_RIGHT,
                         orvel::KEY_SLOT_UP,
                         orvel::KEY_SLOT_DOWN,
                         orvel::KEY_SLOT_NUMBER_ROW_1,
                         orvel::KEY_SLOT_NUMBER_ROW_1 + 1,
                         orvel::KEY_SLOT_NUMBER_ROW_1 + 2,
                         orvel::KEY_SLOT_NUMBER_ROW_1 + 3,
                         orvel::KEY_SLOT_NUMBER_ROW_1 + 4,
                         orvel::KEY_SLOT_NUMBER_ROW_1 + 5,
                         orvel::KEY_SLOT_NUMBER_ROW_1 + 6,
                         orvel::KEY_SLOT_NUMBER_ROW_1 + 7};
// Seconds of the shown box's timer (which runs at twice the frame time)
// after which the late keys, the joystick's button and any left click
// dismiss it.
const float LATE_KEYS_TIME = 2.0f;
// The arrow stops this far before its target.
const float ARROW_STANDOFF = 55.0f;

orvel::PropertiesPtr Settings() { return orvel::GlobalProperties().GetProperties(KEY_SETTINGS); }

// Each call builds a new curve, so reveal and arrowPath never share one instance.
orvel::ParametricPtr SlideCurve() { return std::make_shared<orvel::FirstQuadrantSin>(); }

}  // namespace

TutorialDialog::TutorialDialog(const PlayFieldView& owner)
    : owner(owner), arrowSprites(std::make_shared<orvel::SpriteManager>()) {
    texts = orvel::LoadPropertyFile(TEXT_FILE)->GetStruct(KEY_TEXT);
    playedFlags = Settings()->GetStruct(KEY_PLAYED_FLAGS);
    arrow = arrowSprites->CreateSprite(ARROW_FILE);
    // The pointer is published last, so it is registered only once every load above has succeeded
    // without throwing.
    orvel::GlobalProperties()[KEY_DIALOG_PTR] = this;
}

TutorialDialog::~TutorialDialog() {
    orvel::Attributes& registry = orvel::GlobalProperties();
    // Erases only its own entry: if a newer dialog has since registered itself, destroying this
    // older one leaves that pointer in place.
    if (registry.Contains(KEY_DIALOG_PTR) && registry.GetTutorialDialog(KEY_DIALOG_PTR) == this) {
        registry.Erase(KEY_DIALOG_PTR);
    }
}

void TutorialDialog::Show(PropertyKey id, float x, float y, bool screenCoordinates) {
    // A request that arrives while a box rises, stands or sinks is dropped, not queued.
    if (phase != NONE) {
        return;
    }
    dialog = std::make_shared<orvel::Dialog>(texts->GetString(id), SCREEN_WIDTH,
                                             orvel::MakeColour(208, 207, 182, 255),
                                             orvel::MakeColour(0, 0, 0, 128), PORTRAIT);
    // The box starts at y 0, and Slide raises it toward the dialog's height.
    dialog->x = 0;
    dialog->y = 0;
    phase = APPEARING;
    timer = 0.0f;
    reveal.Set(0.0f, 1.0f, kSlideTime, SlideCurve());
    // An exact (0, 0) means no arrow, so a target at the origin can never be pointed at.
    arrowShown = x != 0.0f || y != 0.0f;
    if (arrowShown) {
        if (!screenCoordinates) {
            // World x is scaled and then shifted left by the scrolled part of the level: with
            // scroll fraction 0 the shift is 0, and with 1 it is the whole level width beyond the
            // screen. World y is scaled and lifted by the minimap's height.
            x = x * WORLD_SCALE -
                (float(owner.GetLevelWidth()) - SCREEN_WIDTH) * owner.GetScrollFraction();
            y = y * WORLD_SCALE + MINIMAP_HEIGHT;
        }
        AimArrow(x, y);
    }
}

// The arrow comes from the corner across the screen from its target and
// stops short of it.
void TutorialDialog::AimArrow(float x, float y) {
    const bool fromLeft = x > SCREEN_WIDTH / 2.0f;
    const bool fromBottom = y > (SCREEN_HEIGHT + MINIMAP_HEIGHT) / 2.0f;
    const float startX = fromLeft ? 0.0f : float(SCREEN_WIDTH);
    const float startY = fromBottom ? 0.0f : float(SCREEN_HEIGHT);
    if (fromLeft) {
        arrowAngle = fromBottom ? 270.0f : 180.0f;
    } else {
        arrowAngle = fromBottom ? 0.0f : 90.0f;
    }
    // The end is pulled back from the target along the line to the start. For example, from start
    // (0, 0) to target (300, 400) the length is 500, so the end is (300 - 33, 400 - 44) = (267,
    // 356).
    const float dx = startX - x;
    const float dy = startY - y;
    const float length = std::sqrt(dx * dx + dy * dy);
    float endX = x;
    float endY = y;
    // A target on the start corner gives a length of 0, and the arrow then ends on the target
    // itself instead of dividing by zero.
    if (length > 0.0f) {
        endX += dx / length * ARROW_STANDOFF;
        endY += dy / length * ARROW_STANDOFF;
    }
    arrowPath.Set(startX, startY, endX, endY, kSlideTime, SlideCurve());
}

void TutorialDialog::Update(const orvel::Input& input, float dt) {
    // The timer is advanced here before Slide reads it, and again below while SHOWN, which is why
    // it runs at twice the frame time in that phase.
    timer += dt;
    arrowSprites->Update(dt);
    if (phase == APPEARING || phase == DISAPPEARING) {
        Slide(dt);
    } else if (phase == SHOWN) {
        if (Dismissed(input)) {
            phase = DISAPPEARING;
            // Both holders resume from kSlideTime rather than 0, so the sink continues the curves
            // past the rise instead of replaying the rise. Resetting the timer gives Slide another
            // full kSlideTime.
            reveal.SetElapsed(kSlideTime);
            arrowPath.SetElapsed(kSlideTime);
            timer = 0.0f;
        } else {
            dialog->GetSpriteManager()->Update(dt);
            timer += dt;
        }
    }
}

// Rising and sinking run the same curve: over its first quarter wave the
// box rises, over its second it sinks back.
void TutorialDialog::Slide(float dt) {
    // Because Update has already advanced the timer, the slide ends on the first frame in which
    // the total reaches kSlideTime, and that frame does not step the holders.
    if (timer < kSlideTime) {
        reveal.SetElapsed(reveal.GetElapsed() + dt);
        dialog->y = int(reveal.GetValue() * float(dialog->GetHeight()));
        if (arrowShown) {
            arrowPath.SetElapsed(arrowPath.GetElapsed() + dt);
        }
        return;
    }
    // The timer is reset here so that the SHOWN wait, and with it LATE_KEYS_TIME, counts from the
    // moment the box stands.
    timer = 0.0f;
    if (phase == APPEARING) {
        // The height is snapped to its full value because the last stepped frame can fall short of
        // it.
        dialog->y = dialog->GetHeight();
        phase = SHOWN;
    } else {
        phase = NONE;
        // Dropping the box frees it, after which Draw and the texture calls skip it.
        dialog.reset();
        arrowShown = false;
    }
}

bool TutorialDialog::Dismissed(const orvel::Input& input) const {
    // At first a click counts only with the mouse y at or beyond SCREEN_HEIGHT - MINIMAP_HEIGHT;
    // after LATE_KEYS_TIME, any left click counts.
    const bool leftClick = input.IsMouseButtonPressed(1);
    const auto pressed = [&input](int key) { return input.KeyPressed(key); };
    if (std::any_of(std::begin(PROMPT_KEYS), std::end(PROMPT_KEYS), pressed) ||
        (leftClick && input.GetMouseY() >= SCREEN_HEIGHT - MINIMAP_HEIGHT)) {
        return true;
    }
    // Until this point, only the prompt keys and that low click can close the box.
    if (timer <= LATE_KEYS_TIME) {
        return false;
    }
    return std::any_of(std::begin(LATE_KEYS), std::end(LATE_KEYS), pressed) ||
           input.IsJoystickButtonPressed(JOYSTICK_MAGNET_BUTTON) || leftClick;
}

// The click is left to the state, which keeps the mouse from steering until
// its button has come up.
void TutorialDialog::HoldBackClosingPress(const orvel::Input& input, HeldBackPresses& heldBack) {
    // Every key in both lists that went down this poll is held back, whether or not it was the key
    // that closed the box.
    const auto holdBackPressed = [&](int key) {
        if (input.KeyPressed(key)) {
            heldBack.HoldBackKey(key);
        }
    };
    std::for_each(std::begin(PROMPT_KEYS), std::end(PROMPT_KEYS), holdBackPressed);
    std::for_each(std::begin(LATE_KEYS), std::end(LATE_KEYS), holdBackPressed);
    if (input.IsJoystickButtonPressed(JOYSTICK_MAGNET_BUTTON)) {
        heldBack.HoldBackMagnetButton();
    }
}

void TutorialDialog::Draw() {
    if (!dialog) {
        return;
    }
    dialog->Draw();
    if (!arrowShown) {
        return;
    }
    const orvel::PointF at = arrowPath.GetPoint();
    // The matrix is set to identity, moved to the path point and turned by arrowAngle degrees
    // about z. The arrow loads this matrix, and the push and pop leave the caller's modelview
    // unchanged before arrowSprites draws.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(at.x, at.y, 0.0f);
    glRotatef(arrowAngle, 0.0f, 0.0f, 1.0f);
    arrow->LoadMatrix(GL_MODELVIEW);
    glPopMatrix();
    arrowSprites->Draw();
}

// Any non-zero value from SetPlayed reads as played.
bool TutorialDialog::IsPlayed(PropertyKey id) const { return playedFlags->GetInt(id) != 0; }

void TutorialDialog::SetPlayed(PropertyKey id, int value) { playedFlags->SetInt(id, value); }

void TutorialDialog::UnloadTextures() {
    arrowSprites->UnloadTextures();
    // Only a box that is up has textures to handle, while the arrow's textures are always handled.
    if (dialog) {
        dialog->UnloadTextures();
    }
}

void TutorialDialog::ReloadTextures() {
    arrowSprites->ReloadTextures();
    if (dialog) {
        dialog->ReloadTextures();
    }
}

bool TutorialDialogsEnabled() { return Settings()->GetInt(KEY_ENABLED) != 0; }

void SetTutorialDialogsEnabled(int value) { Settings()->SetInt(KEY_ENABLED, value); }

void ResetTutorialTriggers() {
    const orvel::PropertiesPtr flags = Settings()->GetStruct(KEY_PLAYED_FLAGS);
    // Existing entries are set to 0 rather than the struct being cleared, so IsPlayed still finds
    // every key.
    for (const auto& entry : *flags) {
        flags->SetInt(entry.first, 0);
    }
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetBool(KEY_GOOD_VEHICLE_STOPPED, false);
    registry.SetBool(KEY_SPAWNED_UNIT, false);
}
