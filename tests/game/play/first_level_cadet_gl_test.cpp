// The first battle at Cadet as a newcomer meets it: the hints come up one
// after another and the player does nothing but close each with Enter. The
// opponent there buys slowly enough that such a player still holds the
// level after five minutes of play.
#include <cstdlib>

#include "game/play/control_input.h"
#include "game/play/tutorial_dialog.h"
#include "tests/game/play/play_fixture.h"

namespace {

const int CADET = 0;
const int FRAMES_PER_MINUTE = 60 * 60;
const int HELD_MINUTES = 5;

class FirstLevelCadetTest : public PlayFixture {
protected:
    FirstLevelCadetTest() { campaignHintsSeen = false; }

    void SetUp() override {
        PlayFixture::SetUp();
        std::srand(46);
        orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), CADET);
        SetLevel(0);
        StartLevel();
    }

    // Enter on every other frame while a hint stands fully shown, nothing
    // else; returns the frames run until the level ended or `frames` passed.
    int PlayPassively(int frames) {
        int hintsClosed = 0;
        int frame = 0;
        while (frame < frames) {
            const bool close = game->GetTutorialDialog().GetPhase() == TutorialDialog::SHOWN &&
                               frame % 2 == 0;
            ScriptedFrame input;
            if (close) {
                input.keys.insert(KEY_ENTER);
                ++hintsClosed;
            }
            frame += Run(1, [&](int) { return input; });
            if (next) {
                break;
            }
        }
        RecordProperty("hintsClosed", hintsClosed);
        return frame;
    }
};

TEST_F(FirstLevelCadetTest, APlayerWhoOnlyClosesHintsStillHoldsAfterFiveMinutes) {
    const int frames = PlayPassively(HELD_MINUTES * FRAMES_PER_MINUTE);
    RecordProperty("framesPlayed", frames);
    EXPECT_EQ(Fired(), "") << "the level ended after " << frames / 60 << " s";
    EXPECT_TRUE(game->GetGoodFactoryBody()) << "side 1's factory still stands";
}

}  // namespace
