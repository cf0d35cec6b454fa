#pragma once

// The end of the program when its connection to the X display breaks (the X
// server ends, a remote session drops). Xlib then calls its I/O error handler
// on whichever thread met the broken connection first, and Xlib's own handler
// ends the process with exit(): the game library's exit cleanup then waits
// for its input thread, which is stuck on the dead connection, or tears down
// what the other threads still use. Ours never lets exit() run: it prints one
// line naming the display, has what must be kept saved, and ends the process
// at once with _exit. The line goes to standard error as it was when the
// handler was installed, wherever standard error points by then.
//
// What must be kept is saved on the main thread when it can be: the handler
// asks the main loop to end, and the main thread, once it has stopped, calls
// EndAfterLostDisplay. When the main thread does not come within a few
// seconds (it is stuck in the library on the dead connection), the thread
// that met the loss saves instead. Only one thread ever saves, and only once:
// the main thread's save at the game's normal end counts as that save.

struct LostDisplayActions {
    // Asks the main loop to end; may run on any thread, so it only sets a
    // flag.
    void (*askToEnd)();
    // Writes what must be kept; runs once, on one thread.
    void (*save)();
    // The status the process ends with.
    int exitStatus;
};

// Installs the handler for every connection of the process, and keeps
// SIGPIPE from ending the process when it writes to a connection whose server
// has gone. Call it on the
// main thread before the first connection opens, while standard error is
// where the line must go.
void InstallLostDisplayHandler(const LostDisplayActions& actions);

// The GL driver talks to the display through calls of its own, meets the
// loss before Xlib does, and may crash on the reply it never got: the game
// library then ends the process by abort() without a word. After this, a
// fault (SIGSEGV, SIGBUS) while the server of the game library's connection
// has hung up ends the process as the loss does; any other fault goes on to
// the handler that was there before. The fault handler itself only writes
// the line, made in advance, and hands the rest to a thread that this starts:
// the faulting thread may hold a lock the save needs (the heap's), so when
// the save has not ended the process a few seconds after the fault, the
// process ends without it rather than hang. Call it once, when the game
// library has started, opened its connection and put its own fault handlers
// in place; without a connection it does nothing.
void WatchForFaultsOnLostDisplay();

// True once a connection to the display was found broken.
bool IsDisplayLost();

// For the main thread's save at the game's normal end: runs `save`, unless
// the display is lost, and the save is then left to EndAfterLostDisplay. A
// loss met during or after this save does not save again. What `save` throws
// goes on to the caller.
void SaveUnlessDisplayLost(void (*save)());

// For the main thread once it has stopped the game after the display was
// lost: saves, unless another thread already does or did, and ends the
// process with the exit status once the save is made. Never returns.
[[noreturn]] void EndAfterLostDisplay();
