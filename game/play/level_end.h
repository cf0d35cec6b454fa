#pragma once

#include <string>

#include "engine/core/attributes.h"
#include "engine/core/properties.h"
#include "engine/sprites/sprite_manager.h"
#include "game/play/hud.h"

// The end of a decided level, whose outcome is +1 (won) or -1 (lost). The
// banner shows at once; a win is recorded in the settings (in memory: the
// in-game state saves them when it ends), and a won campaign level shows its
// medal's badge above the banner. The level is left a few seconds later by
// the trigger of its outcome.

// Shows the banner of `outcome` and, on a win, records it. Returns the
// badge, made in `hudSprites` from its picture in `uiFolder`; empty when
// none shows.
orvel::SpritePtr ShowLevelEnd(int outcome, Hud& hud, orvel::SpriteManager& hudSprites,
                              const std::string& uiFolder, orvel::Properties& settings,
                              orvel::Attributes& registry);

// The trigger that leaves a level ended with `outcome`: "Win", or
// "TutorialWin" on a tutorial level (the registry's "isTutorialLevel"), or
// "Lose".
PropertyKey LevelEndTrigger(int outcome, orvel::Attributes& registry);
