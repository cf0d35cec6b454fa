/*
 * Tests Sprite playback over in-memory sprite data that has no manager and no pixels behind its
 * sheet. A table of play modes runs through ExpectPlay, which compares the frame after each update
 * and the callback log. Other tests cover how SetFrame maps indices, how SetFps keeps the phase,
 * time steps that are infinite, not a number or huge, data unloaded under a sprite, and a callback
 * that changes the sprite during an update.
 */
#include "engine/sprites/sprite.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sprites/sprite_callback.h"
#include "tests/engine/sprite_test_support.h"

using namespace orvel;

namespace {

// Sprite data over a sheet of `frames` 8x8 frames.
SpriteDataPtr MakeData(int frames, float fps, const std::vector<uint8_t>& flags = {}) {
    // The data is shared, so a test can keep it and unload it while a sprite still uses it.
    const SpriteDataPtr data = std::make_shared<SpriteData>();
    SetSpriteFrames(*data, DescribeFrames(frames, fps, flags), EightPixelSheet(frames));
    return data;
}

struct PlayCase {
    const char* label;
    SpritePlayMode mode;
    int frames;
    int start;
    float fps;
    std::vector<float> steps;
    std::vector<int> shown;  // the frame after each step
    // Callbacks expected over all steps, in CallbackLog's "event@frame " form.
    std::string log;
    // One flag set per frame; frames past the list carry none. In these cases T shows up in the
    // log as A and F as B, with A logged first.
    std::vector<uint8_t> flags = {};
};

// At 10 fps a frame lasts 0.1 s, so 0.35 s moves 0 to 3. Exactly 0.1 s moves nothing, so a step
// needs time strictly past the frame's end. In the carry-over case the totals are 0.06, 0.12 and
// 0.18, giving frames 0, 1 and 1. In the bounce cases each 0.105 s step makes one frame step, and
// the end frame shows twice before the sprite turns.
const PlayCase PLAY_CASES[] = {
    {"3.5 frame times make 3 steps", LoopForward, 4, 0, 10, {0.35f}, {3}, ""},
    {"exactly one frame time is no step", LoopForward, 4, 0, 10, {0.1f}, {0}, ""},
    {"time carries over", LoopForward, 4, 0, 10, {0.06f, 0.06f, 0.06f}, {0, 1, 1}, ""},
    {"wrap calls OnLoop before frame 0's flags",
     LoopForward,
     4,
     3,
     10,
     {0.15f},
     {0},
     "loop@0 A@0 B@0 ",
     {T | F}},
    {"backward wraps to the last frame", LoopBackward, 4, 0, 10, {0.15f, 0.1f}, {3, 2}, "loop@3 "},
    {"one long update wraps on the way", LoopForward, 4, 2, 10, {0.35f}, {1}, "loop@0 "},
    {"bounce forward turns at both ends",
     BounceForward,
     3,
     0,
     10,
     {0.105f, 0.105f, 0.105f, 0.105f, 0.105f, 0.105f, 0.105f},
     {1, 2, 2, 1, 0, 0, 1},
     "finish@2 start@0 "},
    {"bounce backward turns at both ends",
     BounceBackward,
     3,
     2,
     10,
     {0.105f, 0.105f, 0.105f, 0.105f, 0.105f, 0.105f},
     {1, 0, 0, 1, 2, 2},
     "start@0 finish@2 "},
    {"trigger before footstep on each new frame",
     LoopForward,
     3,
     0,
     20,
     {0.06f, 0.06f},
     {1, 2},
     "A@1 B@1 B@2 ",
     {0, T | F, F}},
    {"one frame loops onto itself", LoopForward, 1, 0, 10, {0.25f}, {0}, "loop@0 loop@0 "},
    {"fps 0 never advances", LoopForward, 4, 1, 0, {5.0f}, {1}, ""},
    {"negative data fps is stopped", LoopForward, 4, 1, -5, {5.0f}, {1}, ""},
};

// An empty weak_ptr gives each sprite no manager. SCOPED_TRACE names the failing case.
TEST(SpriteTest, PlayModeTable) {
    for (const PlayCase& c : PLAY_CASES) {
        SCOPED_TRACE(c.label);
        Sprite sprite(std::weak_ptr<SpriteManager>(), MakeData(c.frames, c.fps, c.flags));
        ExpectPlay(sprite, c.mode, c.start, c.steps, c.shown, c.log);
    }
}

// With 4 frames, negative indices count from the end (-1 is 3, -4 is 0), and anything past either
// end clamps (-9 to 0; 4 and 1000 to 3). With no frames, the result is 0.
TEST(SpriteTest, SetFrameCountsFromTheEndAndClamps) {
    const struct {
        int index;
        int frame;
    } cases[] = {{2, 2}, {-1, 3}, {-4, 0}, {-9, 0}, {4, 3}, {1000, 3}};
    Sprite sprite(std::weak_ptr<SpriteManager>(), MakeData(4, 10));
    for (const auto& c : cases) {
        sprite.SetFrame(c.index);
        EXPECT_EQ(sprite.GetFrame(), c.frame) << "SetFrame(" << c.index << ")";
    }
    Sprite empty(std::weak_ptr<SpriteManager>(), MakeData(0, 10));
    empty.SetFrame(-1);
    EXPECT_EQ(empty.GetFrame(), 0);
}

// SetFps(0) stops the sprite and makes the frame time 0. A negative rate brings back the data's
// own 10 fps.
TEST(SpriteTest, SetFpsStopsRestoresAndKeepsThePhase) {
    Sprite sprite(std::weak_ptr<SpriteManager>(), MakeData(4, 10));
    sprite.SetFps(0);
    sprite.Update(1.0f);
    EXPECT_EQ(sprite.GetFrame(), 0);
    EXPECT_EQ(sprite.GetFrameTime(), 0.0f);
    sprite.SetFps(-1);
    EXPECT_FLOAT_EQ(sprite.GetFrameTime(), 0.1f);

    // 0.06 s into a 0.1 s frame is 60 %; at 20 fps that is 0.03 s of 0.05 s,
    // so 0.025 s more is just past the frame's end.
    sprite.Update(0.06f);
    sprite.SetFps(20);
    EXPECT_FLOAT_EQ(sprite.GetFrameTime(), 0.05f);
    // 0.03 s plus 0.015 s is 0.045 s, short of 0.05 s, so the frame stays 0. The next 0.01 s
    // brings it to 0.055 s and steps to 1.
    sprite.Update(0.015f);
    EXPECT_EQ(sprite.GetFrame(), 0);
    sprite.Update(0.01f);
    EXPECT_EQ(sprite.GetFrame(), 1);
}

// Each unusable step must leave a valid frame and no stored time. After it, 0.05 s makes no step
// and a further 0.06 s (0.11 s in all) makes exactly one.
TEST(SpriteTest, EndlessTimeStepsEnd) {
    const float INF = std::numeric_limits<float>::infinity();
    const float NAN_TIME = std::numeric_limits<float>::quiet_NaN();
    for (const float dt : {INF, NAN_TIME, 1e30f}) {
        SCOPED_TRACE(dt);
        Sprite sprite(std::weak_ptr<SpriteManager>(), MakeData(4, 10));
        CallbackLog log;
        sprite.callback = &log;
        sprite.Update(dt);
        EXPECT_GE(sprite.GetFrame(), 0);
        EXPECT_LT(sprite.GetFrame(), 4);
        // The unusable time was dropped: the sprite runs normally afterwards.
        const int before = sprite.GetFrame();
        sprite.Update(0.05f);
        EXPECT_EQ(sprite.GetFrame(), before);
        sprite.Update(0.06f);
        EXPECT_EQ(sprite.GetFrame(), (before + 1) % 4);
    }

    // A huge rate makes at most the step limit of frame steps per update.
    Sprite fast(std::weak_ptr<SpriteManager>(), MakeData(1, 10));
    CallbackLog log;
    fast.callback = &log;
    fast.SetFps(1e9f);
    fast.Update(10.0f);
    EXPECT_EQ(log.log.size(),
              std::string("loop@0 ").size() * SpriteAnimation::MAX_STEPS_PER_UPDATE);
}

// After Unload the update reaches OnUpdated once but fires no frame callbacks. SetFrame then
// yields 0, just as it does for data with no frames.
TEST(SpriteTest, UnloadedDataNeitherStepsNorBanksTime) {
    const SpriteDataPtr data = MakeData(4, 10, {T, T, T, T});
    Sprite sprite(std::weak_ptr<SpriteManager>(), data);
    sprite.SetFrame(3);
    data->Unload();
    CallbackLog log;
    sprite.callback = &log;
    sprite.Update(0.55f);
    EXPECT_EQ(log.log, "");
    EXPECT_EQ(log.updates, 1);
    sprite.SetFrame(2);
    EXPECT_EQ(sprite.GetFrame(), 0);
}

// Changes the sprite from inside the step loop, as game callbacks do.
class StopOnLoop : public SpriteCallback {
public:
    // The sprite is held by reference, so it must outlive this callback.
    explicit StopOnLoop(Sprite& sprite) : sprite(sprite) {}
    void OnLoop(SpriteAnimation&) override { sprite.SetFps(0); }
    Sprite& sprite;
};

// Two frames at 10 fps: 0.95 s would be 9 steps, but the first wrap (0, 1, 0) calls OnLoop, which
// sets fps to 0. The update must honour that mid-loop and stop at 0, and the later second adds
// nothing.
TEST(SpriteTest, ACallbackMayStopTheLoop) {
    Sprite sprite(std::weak_ptr<SpriteManager>(), MakeData(2, 10));
    StopOnLoop stop(sprite);
    sprite.callback = &stop;
    sprite.Update(0.95f);
    EXPECT_EQ(sprite.GetFrame(), 0);
    sprite.Update(1.0f);
    EXPECT_EQ(sprite.GetFrame(), 0);
}

}  // namespace
