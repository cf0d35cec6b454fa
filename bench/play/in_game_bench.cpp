// What a level costs the player: loading Level0 (its file, pictures, world,
// terrain and units) and one frame of play (the frame's update and the
// drawing of the play field). Needs an X display (run under xvfb-run) and
// the built datafile; run from the repository root. CPU times are what the
// budget counts: loading under 100 ms, a frame under 3 ms.

#include <cstdio>
#include <memory>

#include <alleggl.h>
#include <benchmark/benchmark.h>

#include "bench/play/bench_setup.h"
#include "engine/core/attributes.h"
#include "engine/core/input.h"
#include "game/play/mechanica_state.h"
#include "game/play/tutorial_component.h"

namespace {

// The registry as the screens before a campaign level leave it.
void PrepareRegistry() {
    PrepareBenchRegistry(BenchSamples::Empty);
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetInt(PropertyKey("TARNMOORE_CurrentLevel"), 0);
    // The airship carries the tutorial's component; the program registers it
    // with the in-game state.
    RegisterTutorialComponent();
}

const PropertyKey STATE_NAME("TARNMOORE_STATE_Mechanica");

void BM_LoadLevelZero(benchmark::State& state) {
    for (auto _ : state) {
        auto game = std::make_shared<MechanicaState>(STATE_NAME);
        benchmark::DoNotOptimize(game.get());
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}

// `finish` waits for the software renderer too, which rasterises on this
// thread: the frame's whole cost on a machine without a graphics card.
void RunFrames(benchmark::State& state, bool finish) {
    auto game = std::make_shared<MechanicaState>(STATE_NAME);
    orvel::Input input(QuietInput());
    for (auto _ : state) {
        input.Poll();
        benchmark::DoNotOptimize(game->Update(input, 1.0f / 60.0f));
        glClear(GL_COLOR_BUFFER_BIT);
        game->Draw();
        if (finish) {
            glFinish();
        }
    }
}

void BM_InGameFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_InGameFrameRasterised(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_LoadLevelZero)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_InGameFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_InGameFrameRasterised)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    if (!OpenBenchDisplay()) {
        std::fprintf(stderr, "in_game_bench: no OpenGL display (run under xvfb-run)\n");
        return 1;
    }
    PrepareRegistry();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("Budgets: loading Level0 under 100 ms, one in-game frame under 3 ms of CPU.\n");
    return 0;
}
