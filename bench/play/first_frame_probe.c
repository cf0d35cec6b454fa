/* Loaded into the real program with LD_PRELOAD by bench/play/load_times.py:
 * at the program's first frame, the buffer swap after the one that shows the
 * cleared window, it writes the time (CLOCK_MONOTONIC, in milliseconds), the
 * process's CPU time so far (all threads, milliseconds) and its peak resident
 * size so far (kB) to the file named by
 * GEARHAVEN_PROBE_OUTPUT, and ends the program. The game itself is unchanged,
 * so the same probe times any build of it. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Setting the mode swaps once to show the cleared window. */
static const int FIRST_FRAME_SWAP = 2;

static long PeakResidentKb(void) {
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long peak = -1;
    if (status == NULL) {
        return peak;
    }
    while (fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            peak = strtol(line + 6, NULL, 10);
        }
    }
    fclose(status);
    return peak;
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static int swaps = 0;
    typedef void (*Swap)(Display*, GLXDrawable);
    const Swap swap = (Swap)dlsym(RTLD_NEXT, "glXSwapBuffers");
    swap(display, drawable);
    if (++swaps < FIRST_FRAME_SWAP) {
        return;
    }
    struct timespec now;
    struct timespec cpu;
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const char* path = getenv("GEARHAVEN_PROBE_OUTPUT");
    FILE* out = path != NULL ? fopen(path, "w") : NULL;
    if (out != NULL) {
        fprintf(out, "%.3f %.3f %ld\n", (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1.0e6,
                (double)cpu.tv_sec * 1000.0 + (double)cpu.tv_nsec / 1.0e6, PeakResidentKb());
        fclose(out);
    }
    _exit(0);
}
