// Loading one level as the game does, in a fresh process: the first load is
// the cold one, the ones after it warm. For each load it prints one line:
//   load <n> <load ms> <CPU ms> <first frame ms> <its CPU ms> <peak kB> <resident kB>
// CPU time is the process's, all its threads: on a busy machine it varies
// less than the time on the clock. The first frame is the frame's update and
// drawing, waited for until the software renderer has finished. The peak is
// the process's resident size at its highest from the start of the load to
// the end of the first frame; the resident size is the one after that frame.
// Needs an X display and the built datafile; run from the repository root:
//   level_load_bench campaign|lesson <level number> <loads>
// bench/play/load_times.py runs it for every level.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include <alleggl.h>

#include "bench/play/bench_setup.h"
#include "engine/core/attributes.h"
#include "engine/core/input.h"
#include "game/play/mechanica_state.h"
#include "game/play/tutorial_component.h"

namespace {

typedef std::chrono::steady_clock Clock;

// The registry as the program's start-up and the screens before a level
// leave it: the datafile set, the samples loaded, the objects' properties read.
void PrepareRegistry(bool lesson, int level) {
    PrepareBenchRegistry(BenchSamples::Game);
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetInt(PropertyKey("TARNMOORE_CurrentLevel"), level);
    registry.SetBool(PropertyKey("isTutorialLevel"), lesson);
    RegisterTutorialComponent();
}

// Lets the process's peak resident size start again from its present size.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) {
            return std::atol(line.c_str() + length);
        }
    }
    return -1;
}

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double CpuMilliseconds(std::clock_t from, std::clock_t to) {
    return 1000.0 * double(to - from) / CLOCKS_PER_SEC;
}

void LoadOnce(int load) {
    orvel::Input input(QuietInput());
    ResetPeakResident();
    const Clock::time_point start = Clock::now();
    const std::clock_t startCpu = std::clock();
    auto game = std::make_shared<MechanicaState>(PropertyKey("TARNMOORE_STATE_Mechanica"));
    const std::clock_t loadedCpu = std::clock();
    const Clock::time_point loaded = Clock::now();
    input.Poll();
    game->Update(input, 1.0f / 60.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    game->Draw();
    glFinish();
    const std::clock_t drawnCpu = std::clock();
    const Clock::time_point drawn = Clock::now();
    std::printf("load %d %.2f %.2f %.2f %.2f %ld %ld\n", load, Milliseconds(start, loaded),
                CpuMilliseconds(startCpu, loadedCpu), Milliseconds(loaded, drawn),
                CpuMilliseconds(loadedCpu, drawnCpu), StatusKb("VmHWM:"), StatusKb("VmRSS:"));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 ||
        (std::strcmp(argv[1], "campaign") != 0 && std::strcmp(argv[1], "lesson") != 0)) {
        std::fprintf(stderr, "usage: level_load_bench campaign|lesson <level number> <loads>\n");
        return 2;
    }
    if (!OpenBenchDisplay()) {
        std::fprintf(stderr, "level_load_bench: no OpenGL display (run under xvfb-run)\n");
        return 1;
    }
    PrepareRegistry(std::strcmp(argv[1], "lesson") == 0, std::atoi(argv[2]));
    const int loads = std::atoi(argv[3]);
    for (int load = 1; load <= loads; ++load) {
        LoadOnce(load);
    }
    return 0;
}
