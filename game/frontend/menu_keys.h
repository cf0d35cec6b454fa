#pragma once

namespace orvel {
class Input;
}

// The key pairs that every menu screen reads the same way; single keys are
// the key table's slots in engine/core/key_codes.h.

// Enter, Space or Right went down this frame: go on.
bool ForwardKeyPressed(const orvel::Input& input);
// Left or Backspace went down this frame: go back.
bool BackKeyPressed(const orvel::Input& input);
