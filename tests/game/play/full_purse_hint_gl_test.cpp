/*
 * Checks that ShowFullPurseHint opens the full-money hint only when every condition holds, and
 * marks the hint as played when it does. One started level supplies the tutorial dialog and side
 * 1's factory. Each case rewrites the play mode, the hints setting, the played flag and the
 * factory's dollars before the call, so every case starts from its own state.
 */
#include "game/play/full_purse_hint.h"

#include "tests/game/play/play_fixture.h"

namespace {

const PropertyKey FULL_MONEY("TUTORIAL_DIALOG_FullMoney");

class FullPurseHintTest : public PlayFixture {};

// Each case changes one condition of a purse that would show the hint; the
// last shows it, on a campaign level beyond the first.
TEST_F(FullPurseHintTest, ShowsOnceForAFullPurseBeyondTheFirstLevels) {
    StartLevel();
    TutorialDialog& dialog = game->GetTutorialDialog();
    FactoryComponent& factory = *game->GetGoodFactory();
    const struct Case {
        const char* name;
        int level;
        bool tutorial;
        bool hintsOn;
        bool played;
        bool factoryStands;
        bool full;
        bool shows;
    } cases[] = {
        {"tutorial level", 2, true, true, false, true, true, false},
        {"first level", 1, false, true, false, true, true, false},
        {"hints off", 2, false, false, false, true, true, false},
        {"played before", 2, false, true, true, true, true, false},
        {"factory destroyed", 2, false, true, false, false, true, false},
        {"purse not full", 2, false, true, false, true, false, false},
        {"full purse", 2, false, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayMode mode;
        mode.currentLevel = c.level;
        mode.isTutorialLevel = c.tutorial;
        SetTutorialDialogsEnabled(c.hintsOn ? 1 : 0);
        dialog.SetPlayed(FULL_MONEY, c.played ? 1 : 0);
        // One dollar below GetMaxDollars already counts as a purse that is not full.
        factory.SetDollars(c.full ? factory.GetMaxDollars() : factory.GetMaxDollars() - 1);
        ShowFullPurseHint(dialog, mode, c.factoryStands ? &factory : nullptr);
        EXPECT_EQ(dialog.IsShowing(), c.shows);
        // The played flag keeps the value the case set, unless the hint shows, which sets it.
        EXPECT_EQ(dialog.IsPlayed(FULL_MONEY), c.played || c.shows);
    }
}

}  // namespace
