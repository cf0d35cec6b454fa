/*
 * Shows the end of a decided level and picks the trigger that leaves it. ShowLevelEnd sets the
 * hud's game-over banner to the won or the lost frame. On a win it also records progress through
 * RecordWin, which may yield a badge sprite drawn above the banner, which then moves lower.
 * LevelEndTrigger maps the outcome and the registry's tutorial flag to a trigger name.
 */
#include "game/play/level_end.h"

#include "game/play/level_progress.h"
#include "game/play/play_field.h"
#include "game/play/play_mode.h"

namespace {

const PropertyKey KEY_IS_TUTORIAL_LEVEL("isTutorialLevel");

const PropertyKey TRIGGER_WIN("Win");
const PropertyKey TRIGGER_TUTORIAL_WIN("TutorialWin");
const PropertyKey TRIGGER_LOSE("Lose");

// The banner's frames, and where it moves when a badge shows above it.
const int BANNER_WON = 0;
const int BANNER_LOST = 1;
const float BANNER_BELOW_BADGE_Y = 230.0f;
const float BADGE_TOP = 380.0f;

// A won campaign level shows its medal's badge, the banner below it.
orvel::SpritePtr RecordProgress(Hud& hud, orvel::SpriteManager& hudSprites,
                                const std::string& uiFolder, orvel::Properties& settings,
                                orvel::Attributes& registry) {
    const WinBadge badge = RecordWin(settings, registry);
    // Without a badge the banner keeps its place.
    if (badge == WinBadge::None) {
        return orvel::SpritePtr();
    }
    const orvel::SpritePtr sprite =
        hudSprites.CreateSprite(uiFolder + BadgePicture(badge), Hud::kTopLayer);
    const orvel::FrameSheet& sheet = sprite->GetData()->sheet;
    // x centres the sheet's width on the screen. y is BADGE_TOP plus half a frame, so a frame 100
    // high gives 430.
    sprite->SetPosition(SCREEN_WIDTH / 2.0f - float(sheet.width) / 2.0f,
                        float(sheet.frameHeight) / 2.0f + BADGE_TOP);
    hud.GetGameOver()->SetPosition(SCREEN_WIDTH / 2.0f, BANNER_BELOW_BADGE_Y);
    return sprite;
}

}  // namespace

orvel::SpritePtr ShowLevelEnd(int outcome, Hud& hud, orvel::SpriteManager& hudSprites,
                              const std::string& uiFolder, orvel::Properties& settings,
                              orvel::Attributes& registry) {
    orvel::SpritePtr badge;
    // Any outcome not above 0, 0 included, shows the lost frame and records nothing.
    if (outcome > 0) {
        badge = RecordProgress(hud, hudSprites, uiFolder, settings, registry);
    }
    const orvel::SpritePtr& banner = hud.GetGameOver();
    banner->SetFrame(outcome > 0 ? BANNER_WON : BANNER_LOST);
    // Full alpha shows the banner at once.
    banner->alpha = 1.0f;
    return badge;
}

PropertyKey LevelEndTrigger(int outcome, orvel::Attributes& registry) {
    if (outcome > 0) {
        return RegistryFlag(registry, KEY_IS_TUTORIAL_LEVEL) ? TRIGGER_TUTORIAL_WIN : TRIGGER_WIN;
    }
    return TRIGGER_LOSE;
}
