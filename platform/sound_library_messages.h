#pragma once

// The sound library under the game library's sound driver (ALSA) writes a
// dozen lines to standard error while it probes for a card that is not
// there, and the player can do nothing about them. This hands the library a
// message handler of our own that drops them. Standard error itself is left
// alone, so that whatever else the process writes meanwhile arrives: a line
// about a lost display, a report of a fault. Where the library is not
// installed there is nothing to quieten. Call it before the game library
// starts its sound; it lasts for the rest of the process.
void QuietenSoundLibraryMessages();
