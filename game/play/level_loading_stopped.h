#pragma once

// Thrown out of a level's checks or the loading of its pictures when the
// game was asked to end (the close button, SIGTERM or SIGINT): no failure,
// so nothing to tell; whoever started the checks or the loading lets the
// main loop end the game.
struct LevelLoadingStopped {};

// Asked between the steps of a walk over the files that a level names;
// true once the walk is to stop.
typedef bool (*StopRequestedCheck)();
