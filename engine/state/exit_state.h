#pragma once

#include "engine/state/state.h"

namespace orvel {

// The state that ends the program: the main loop stops when it becomes
// current. It is also where the first screen is looked up from ("Forward").
// One made as a failure ends a game that cannot go on, because a screen that
// it has no way past could not be made; the program's exit status says so.
class ExitState : public State {
public:
    ExitState() = default;
    explicit ExitState(bool failure) : failure(failure) {}

    StatePtr Update(const Input& input, float dt) override;
    void Draw() override {}
    void UnloadTextures() override {}
    void ReloadTextures() override {}
    bool IsFinished() const override { return true; }
    PropertyKey GetName() const override;

    bool IsFailure() const { return failure; }

private:
    bool failure = false;
};

}  // namespace orvel
