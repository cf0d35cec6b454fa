#pragma once

// The file that the sound tests' lists are read as coming from: the manager
// looks for their samples in its folder, which holds tone.wav, a tone of
// 11025 Hz.
inline constexpr const char* LIST_FILE = "tests/data/sound/list.txt";
