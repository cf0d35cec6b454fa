/*
 * Checks State's own bookkeeping through a minimal subclass: the stored name passed at
 * construction, the class-level name, the transition count and the self pointer. It also checks
 * that ExitState counts as finished, returns no next state and carries its failure flag.
 */
#include "engine/state/state.h"

#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/state/exit_state.h"
#include "tests/engine/null_input_source.h"

namespace {

class NamedState : public orvel::State {
public:
    using State::State;
    // shared_from_this needs the state to be owned by a shared_ptr, hence make_shared below.
    orvel::StatePtr Update(const orvel::Input&, float) override { return shared_from_this(); }
    void Draw() override {}
    void UnloadTextures() override {}
    void ReloadTextures() override {}
    PropertyKey GetName() const override { return "stateTestClassName"; }
};

}  // namespace

TEST(StateTest, ExitStateIsFinishedAndNamedStateExit) {
    const orvel::StatePtr exit = std::make_shared<orvel::ExitState>();
    orvel::Input input(std::make_shared<NullInputSource>());
    EXPECT_TRUE(exit->IsFinished());
    EXPECT_EQ(exit->GetName(), PropertyKey("STATE_Exit"));
    EXPECT_EQ(exit->GetStoredName(), PropertyKey());
    // A null next state is what the exit state hands back from Update.
    EXPECT_EQ(exit->Update(input, 0.1f), nullptr);
    EXPECT_FALSE(orvel::ExitState().IsFailure());
    EXPECT_TRUE(orvel::ExitState(true).IsFailure());
}

TEST(StateTest, StoredNameTransitionCountAndSelfPointer) {
    const orvel::StatePtr unnamed = std::make_shared<NamedState>();
    const orvel::StatePtr named = std::make_shared<NamedState>(PropertyKey("stateTestStored"));
    EXPECT_EQ(unnamed->GetStoredName(), PropertyKey());
    EXPECT_EQ(named->GetStoredName(), PropertyKey("stateTestStored"));
    EXPECT_EQ(named->GetName(), PropertyKey("stateTestClassName"));
    EXPECT_FALSE(named->IsFinished());
    EXPECT_EQ(named->GetTransitionCount(), 0);
    // The count is the net of adds and removes: 2 - 1 = 1.
    named->AddTransition();
    named->AddTransition();
    named->RemoveTransition();
    EXPECT_EQ(named->GetTransitionCount(), 1);

    orvel::Input input(std::make_shared<NullInputSource>());
    EXPECT_EQ(named->Update(input, 0.0f), named);
}
