#pragma once

// Starts the game library's sound and returns the number of digital voices
// the game may use (0 without sound). The library probes the sound systems
// it knows, and without a sound card they fill standard error with their
// complaints; the player gets one line instead, SOUND_OFF, and the game
// stays silent. Call it once the game library has started.
int InstallSound();

extern const char SOUND_OFF[];
