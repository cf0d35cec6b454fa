#pragma once

#include "game/play/play_mode.h"
#include "game/play/tutorial_dialog.h"
#include "game/units/components/factory_component.h"

// Once the player's purse is full, the hint "TUTORIAL_DIALOG_FullMoney"
// tells them to spend, its arrow on the purse. It shows once ever (its
// played flag), while hints are on, outside the tutorial, on a level
// numbered above 1, and only while side 1's factory (`goodFactory`, null
// once destroyed) stands.
void ShowFullPurseHint(TutorialDialog& dialog, const PlayMode& mode,
                       const FactoryComponent* goodFactory);
