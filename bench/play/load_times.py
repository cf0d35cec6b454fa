#!/usr/bin/env python3
"""Start-up and level-load times, the build before a change against this one,
measured side by side in one run, written as a table into docs/load-times.md.

Run from the repository root under an X display, after configuring
build/release with -DGEARHAVEN_BENCH=ON:
    xvfb-run -a -s '-screen 0 1920x1080x24 -nolisten tcp' python3 bench/play/load_times.py

The build before is the commit given with --before, unpacked and built in
build/load-times-before with this tree's bench/play laid over it, so that
both builds are timed by the same benchmark code. The runs of the two builds
alternate, so that a busy machine slows both alike; every figure is a median.

Start: the real program, started with the first-frame probe preloaded
(first_frame_probe.c), from its start to its first frame, with a fresh
settings folder each time; the CPU time it took and its peak resident size
by then.
Levels: level_load_bench in fresh processes, each loading the level twice:
the first load of a process is "cold", the second "warm" (the datafile is in
the system's file cache for both). With each load its CPU time, its first
frame, the peak resident size from the start of the load to the end of that
frame, and the resident size after it.
A process that fails (the display refusing a connection on a busy machine)
is run again, up to three times.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TARGETS = ["gearhaven", "level_load_bench", "first_frame_probe"]
LEVELS = [("campaign", n) for n in range(17)] + [("lesson", n) for n in range(4)]


ATTEMPTS = 3


def run(command, **arguments):
    subprocess.run(command, check=True, **arguments)


def output_of(command, **arguments):
    for attempt in range(ATTEMPTS):
        try:
            return subprocess.run(command, check=True, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, **arguments).stdout
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
            if attempt == ATTEMPTS - 1:
                raise
    return ""


def compiler_launcher():
    """ccache in front of the compiler where it is installed; nothing otherwise."""
    if shutil.which("ccache") is None:
        return []
    return ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]


def configure_and_build(source, build):
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
             "-DGEARHAVEN_BENCH=ON", "-DGEARHAVEN_TESTS=OFF"] + compiler_launcher(),
            stdout=subprocess.DEVNULL)
    run(["cmake", "--build", build, "-j", str(os.cpu_count() or 2), "--target"] + TARGETS,
        stdout=subprocess.DEVNULL)


def unpack_before(revision, folder):
    source = os.path.join(folder, "source")
    stamp = os.path.join(folder, "revision")
    if not (os.path.exists(stamp) and open(stamp).read() == revision):
        run(["rm", "-rf", folder])
        os.makedirs(source)
        archive = subprocess.run(["git", "-C", ROOT, "archive", revision], check=True,
                                 stdout=subprocess.PIPE).stdout
        run(["tar", "-x", "-C", source], input=archive)
        with open(stamp, "w") as out:
            out.write(revision)
    run(["cp", "-r", os.path.join(ROOT, "bench", "play"), os.path.join(source, "bench")])
    return source


class Build:
    def __init__(self, label, source, build):
        self.label = label
        self.source = source
        self.build = build
        self.starts = []
        self.loads = {}

    def time_start(self):
        with tempfile.TemporaryDirectory() as settings:
            probe = os.path.join(settings, "probe.txt")
            environment = dict(os.environ, XDG_CONFIG_HOME=settings,
                               GEARHAVEN_PROBE_OUTPUT=probe,
                               LD_PRELOAD=os.path.join(self.build, "bench", "play",
                                                       "first_frame_probe.so"))
            app = os.path.join(self.build, "app")
            for attempt in range(ATTEMPTS):
                started = time.monotonic() * 1000.0
                output_of([os.path.join(app, "gearhaven"), "-windowed"], cwd=app,
                          env=environment, timeout=120)
                if os.path.exists(probe):
                    break
            frame, cpu, peak = open(probe).read().split()
            self.starts.append((float(frame) - started, float(cpu), int(peak)))

    def time_level(self, kind, number):
        with tempfile.TemporaryDirectory() as settings:
            output = output_of(
                [os.path.join(self.build, "bench", "play", "level_load_bench"), kind,
                 str(number), "2"],
                cwd=self.source, env=dict(os.environ, XDG_CONFIG_HOME=settings), timeout=300)
        for line in output.splitlines():
            words = line.split()
            if words and words[0] == "load":
                self.loads.setdefault((kind, number, int(words[1])), []).append(
                    [float(words[2]), float(words[3]), float(words[4]), float(words[5]),
                     int(words[6]), int(words[7])])

    def load_median(self, level, load, column):
        return statistics.median(row[column] for row in self.loads[level + (load,)])


def level_name(kind, number):
    return ("Level%d" if kind == "campaign" else "Lesson %d") % number


def write_table(before, after, arguments, path, loads):
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                if line.startswith("model name")), "unknown")
    renderer = "Mesa software GL under Xvfb"
    head = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], check=True,
                          stdout=subprocess.PIPE, text=True).stdout.strip()
    lines = [
        "# Start-up and level-load times",
        "",
        "Written by `bench/play/load_times.py`; do not edit by hand. Release builds of commit",
        "%s (before) and of the tree at %s (after), measured side by side in one run on %s, %s." %
        (arguments.before, head, cpu, renderer),
        "Medians of %d starts and, per level, %d fresh processes that each load the level twice."
        % (arguments.starts, arguments.processes),
        "The machine's load average (%d cores, shared) was %.0f at the start of the run and %.0f at"
        % (os.cpu_count() or 0, loads[0], loads[1]),
        "its end.",
        "",
        "Start: from starting the program to its first frame (a fresh settings folder each time),",
        "the CPU time the program took by then (all its threads) and its peak resident size.",
        "Cold: a process's first load of a level; warm: its second; CPU: the cold load's CPU time,",
        "which a busy machine disturbs less than the time on the clock. First frame: the frame's",
        "update and drawing after a cold load, finished by the renderer, and its CPU time. Peak:",
        "the highest resident size from the start of a cold load to the end of its first frame;",
        "resident: the size after it.",
        "",
        "| | before | after |",
        "| --- | ---: | ---: |",
        "| start to first frame (ms) | %.0f | %.0f |" % tuple(
            statistics.median(s[0] for s in b.starts) for b in (before, after)),
        "| CPU time to the first frame (ms) | %.0f | %.0f |" % tuple(
            statistics.median(s[1] for s in b.starts) for b in (before, after)),
        "| peak resident size at the first frame (MB) | %.0f | %.0f |" % tuple(
            statistics.median(s[2] for s in b.starts) / 1024.0 for b in (before, after)),
        "",
        "| level | cold (ms) before | after | CPU (ms) before | after | warm (ms) before | after "
        "| first frame (ms) before | after | its CPU (ms) before | after "
        "| peak (MB) before | after | resident (MB) before | after |",
        "| --- |" + " ---: |" * 14,
    ]
    for level in LEVELS:
        cells = []
        for load, column, scale, form in ((1, 0, 1.0, "%.0f"), (1, 1, 1.0, "%.0f"),
                                          (2, 0, 1.0, "%.0f"), (1, 2, 1.0, "%.0f"),
                                          (1, 3, 1.0, "%.0f"), (1, 4, 1024.0, "%.0f"),
                                          (1, 5, 1024.0, "%.0f")):
            for build in (before, after):
                cells.append(form % (build.load_median(level, load, column) / scale))
        lines.append("| %s | %s |" % (level_name(*level), " | ".join(cells)))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--before", default="12e5158", help="the commit to compare with")
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--processes", type=int, default=3)
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "load-times.md"))
    arguments = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("load_times.py: no X display (run under xvfb-run)")

    folder = os.path.join(ROOT, "build", "load-times-before")
    before = Build("before", unpack_before(arguments.before, folder), os.path.join(folder, "build"))
    after = Build("after", ROOT, os.path.join(ROOT, "build", "release"))
    for build in (before, after):
        configure_and_build(build.source, build.build)

    load_at_start = os.getloadavg()[0]
    for _ in range(arguments.starts):
        for build in (before, after):
            build.time_start()
    for level in LEVELS:
        for _ in range(arguments.processes):
            for build in (before, after):
                build.time_level(*level)
        print("%s: cold %.0f -> %.0f ms" % (level_name(*level), before.load_median(level, 1, 0),
                                             after.load_median(level, 1, 0)), flush=True)
    write_table(before, after, arguments, arguments.output, (load_at_start, os.getloadavg()[0]))
    print("written: " + arguments.output)


if __name__ == "__main__":
    main()
