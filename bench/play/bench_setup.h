#pragma once

#include <memory>

#include "engine/core/input.h"

// What every play benchmark sets up before it loads a level: the window the
// in-game state draws into, the registry the program's start-up leaves, and
// an input source for frames played with nobody at the controls.

// Opens the 800x600 OpenGL window the in-game state draws into; false
// without a display.
bool OpenBenchDisplay();

// Whether the silent sound manager holds the game's samples (the units'
// sounds name them) or none.
enum class BenchSamples { Empty, Game };

// Sets the registry as the program's start-up leaves it: the settings at
// their defaults (kept under /tmp unless XDG_CONFIG_HOME says otherwise),
// the built datafile, a sound manager on a silent backend, the objects'
// properties and the normal difficulty. Run from the repository root.
void PrepareBenchRegistry(BenchSamples samples);

// An input source that never presses anything.
std::shared_ptr<orvel::InputSource> QuietInput();
