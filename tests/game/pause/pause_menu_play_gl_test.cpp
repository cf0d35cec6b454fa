/*
 * Plays a real level with the pause menu from the built content. SetUp registers the frontend
 * states on the machine, a scripted Escape frame pauses the game and shows a PauseMenu, and
 * OnButton aims the mouse at one of its buttons. Places snapshots every body's position, so a test
 * can tell whether the world stepped while paused or in the frame that resumes.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/key_codes.h"
#include "game/frontend/frontend_states.h"
#include "game/frontend/pause_menu.h"
#include "game/play/pause_menu_factory.h"
#include "tests/game/play/play_fixture.h"

namespace {

// A level of the real game with the real pause menu from the built content.
class PauseMenuPlayTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        RegisterFrontendStates(*TarnmooreStateMachineImpl::Instance());
    }
    void TearDown() override {
        // Clears the pause-menu factory before PlayFixture's own teardown.
        SetPauseMenuFactory(nullptr);
        PlayFixture::TearDown();
    }

    // Every body's place, in the world's order.
    std::vector<std::pair<float, float>> Places() const {
        std::vector<std::shared_ptr<orvel::Body>> bodies;
        World().CopyBodyList(bodies);
        std::vector<std::pair<float, float>> places;
        for (const auto& body : bodies) {
            // The order follows CopyBodyList, so two snapshots compare body by body.
            places.emplace_back(body->GetPosition().x, body->GetPosition().y);
        }
        return places;
    }

    // A frame with the mouse on the middle of the menu's morph of that name,
    // the left button held as asked.
    ScriptedFrame OnButton(const char* name, int buttons) const {
        orvel::Morph* menu = dynamic_cast<orvel::Morph*>(game->GetPauseMenu().get());
        const orvel::MorphRect box = menu->FindChild(PropertyKey(name))->GetRect();
        ScriptedFrame frame;
        // The centre of the named child's rectangle. FindChild's result is used without a null
        // check, so the name must exist in the menu.
        frame.mouseX = (box.left + box.right) / 2;
        frame.mouseY = (box.top + box.bottom) / 2;
        frame.mouseButtons = buttons;
        return frame;
    }
};

TEST_F(PauseMenuPlayTest, EscapeOpensTheMenuAndResumeContinuesTheSameFrame) {
    StartLevel();
    Run(30);
    Run(1, [](int) {
        ScriptedFrame frame;
        frame.keys.insert(orvel::KEY_SLOT_ESCAPE);
        return frame;
    });
    ASSERT_TRUE(game->IsPaused());
    ASSERT_TRUE(std::dynamic_pointer_cast<PauseMenu>(game->GetPauseMenu()));
    const auto places = Places();
    const float accumulated = World().GetAccumulator();

    Run(20);
    // Hovering over Resume with the button up does not resume.
    Run(1, [this](int) { return OnButton("Resume", 0); });
    EXPECT_TRUE(game->IsPaused());
    EXPECT_EQ(Places(), places) << "nothing moved while paused";
    // The press on Resume unpauses in that same frame, fires no trigger and removes the menu. That
    // frame leaves every position and the world's accumulator untouched.
    Run(1, [this](int) { return OnButton("Resume", 1); });
    EXPECT_EQ(Fired(), "");
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(game->GetPauseMenu(), nullptr);
    EXPECT_EQ(Places(), places) << "the frame that resumes does not step the world";
    EXPECT_EQ(World().GetAccumulator(), accumulated);
    Run(5);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_NE(Places(), places) << "play goes on";
}

TEST_F(PauseMenuPlayTest, HelpInThePauseMenuLeavesTheLevelByItsTrigger) {
    StartLevel();
    Run(1, [](int) {
        ScriptedFrame frame;
        frame.keys.insert(orvel::KEY_SLOT_ESCAPE);
        return frame;
    });
    Run(1, [this](int) { return OnButton("Help", 0); });
    // Help in the menu fires the level's Help trigger instead of resuming play.
    EXPECT_EQ(Run(1, [this](int) { return OnButton("Help", 1); }), 1);
    EXPECT_EQ(Fired(), "Help");
}

}  // namespace
