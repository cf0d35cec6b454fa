#pragma once

#include <cstdint>

// Where the play field lies on the screen this frame: the level's width in
// pixels and how far the view has scrolled along it (0 shows the left end,
// 1 the right end). The in-game state answers it; whoever draws on the
// screen at a place of the world reads it.
class PlayFieldView {
public:
    virtual ~PlayFieldView() = default;

    virtual uint32_t GetLevelWidth() const = 0;
    virtual float GetScrollFraction() const = 0;
};
