/*
 * Shows the splash sprite centred, counts frames to judge the machine's frame rate, and picks the
 * next screen. Update checks for a skip first, then the frame-rate test, then waits out
 * remainingTime, firing the chosen trigger through FireTriggerOrEnd.
 */
#include "game/frontend/splash_screen_state.h"

#include "app/graphics_mode.h"
#include "engine/core/attributes.h"
#include "engine/core/input.h"
#include "engine/core/key_codes.h"
#include "engine/core/properties.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_manager.h"
#include "game/frontend/screen_triggers.h"

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_SplashScreen");
const char SPLASH_SPRITE[] = "resources/SplashScreen/SplashScreenSprite.txt";
const PropertyKey KEY_SETTINGS("TARNMOORE_Settings");
const PropertyKey KEY_HIGHEST_LEVEL("TARNMOORE_HighestLevelReached");
const PropertyKey KEY_CURRENT_LEVEL("TARNMOORE_CurrentLevel");
const PropertyKey TRIGGER_FORWARD_FIRST_TIME("ForwardFirstTime");
const PropertyKey TRIGGER_LOW_FPS("LowFps");

// The rate is judged only after this long, and must reach this much.
const float MEASURING_TIME = 3.0f;
const float LOWEST_FRAME_RATE = 10.0f;
const int MOUSE_LEFT = 1;

bool SkipPressed(const orvel::Input& input) {
    return input.KeyPressed(orvel::KEY_SLOT_ESCAPE) || input.KeyPressed(orvel::KEY_SLOT_ENTER) ||
           input.KeyPressed(orvel::KEY_SLOT_SPACE) || input.KeyPressed(orvel::KEY_SLOT_RIGHT) ||
           input.IsMouseButtonPressed(MOUSE_LEFT);
}

}  // namespace

SplashScreenState::SplashScreenState()
    : orvel::State(STATE_NAME), sprites(std::make_shared<orvel::SpriteManager>()) {
    splash = sprites->CreateSprite(SPLASH_SPRITE);
    const orvel::FrameSheet& sheet = splash->GetData()->sheet;
    // The sprite is centred horizontally. For example, a 200-high frame on a 600-high screen gets
    // y 400.
    splash->SetPosition(
        float(SCREEN_WIDTH - int(sheet.width)) / 2.0f,
        float(SCREEN_HEIGHT) - float(SCREEN_HEIGHT - int(sheet.frameHeight)) / 2.0f);
}

orvel::StatePtr SplashScreenState::Update(const orvel::Input& input, float dt) {
    PropertyKey trigger = TRIGGER_FORWARD;
    orvel::Attributes& registry = orvel::GlobalProperties();
    // Checked on every update: a player with no level reached gets level 0 as current and the
    // first-time trigger.
    if (registry.GetProperties(KEY_SETTINGS)->GetInt(KEY_HIGHEST_LEVEL) <= 0) {
        registry.SetInt(KEY_CURRENT_LEVEL, 0);
        trigger = TRIGGER_FORWARD_FIRST_TIME;
    }
    if (SkipPressed(input)) {
        return FireTriggerOrEnd(*this, trigger);
    }
    // Counting happens before the transition check, so frames during a transition also take part
    // in the rate measure.
    elapsedTime += dt;
    frameCount += 1.0f;
    // For example, 30 frames in 3.2 seconds is about 9.4 a second, under 10, so the state leaves
    // with LowFps.
    if (elapsedTime > MEASURING_TIME && frameCount / elapsedTime < LOWEST_FRAME_RATE) {
        return FireTriggerOrEnd(*this, TRIGGER_LOW_FPS);
    }
    // During a transition the sprite animates, but remainingTime does not run down.
    if (GetTransitionCount() > 0) {
        sprites->Update(dt);
        return orvel::StatePtr();
    }
    if (remainingTime > 0.0f) {
        remainingTime -= dt;
        sprites->Update(dt);
        return orvel::StatePtr();
    }
    return FireTriggerOrEnd(*this, trigger);
}

void SplashScreenState::Draw() { sprites->Draw(); }

void SplashScreenState::UnloadTextures() { sprites->UnloadTextures(); }

void SplashScreenState::ReloadTextures() { sprites->ReloadTextures(); }

PropertyKey SplashScreenState::GetName() const { return STATE_NAME; }
