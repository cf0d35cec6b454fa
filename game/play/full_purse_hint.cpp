#include "game/play/full_purse_hint.h"

namespace {

const PropertyKey KEY_FULL_MONEY("TUTORIAL_DIALOG_FullMoney");
// Where the hint's arrow points: the purse, screen pixels.
const float PURSE_X = 50.0f;
const float PURSE_Y = 548.0f;

}  // namespace

void ShowFullPurseHint(TutorialDialog& dialog, const PlayMode& mode,
                       const FactoryComponent* goodFactory) {
    // A box still sinking, or one shown earlier in the frame, would turn
    // this one away while it is marked played.
    if (dialog.IsShowing() || mode.isTutorialLevel || goodFactory == nullptr ||
        mode.currentLevel <= 1 || !TutorialDialogsEnabled() || dialog.IsPlayed(KEY_FULL_MONEY) ||
        goodFactory->GetDollars() != goodFactory->GetMaxDollars()) {
        return;
    }
    dialog.Show(KEY_FULL_MONEY, PURSE_X, PURSE_Y, true);
    dialog.SetPlayed(KEY_FULL_MONEY, 1);
}
