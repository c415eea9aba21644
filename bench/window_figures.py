#!/usr/bin/python3
"""The window's figures for docs/performance.md: the processor time and the
wake-ups of the built qzgfx in a real window under Xvfb, side by side with
an idle SDL window of the same size (qzgfx_idle_window) and with the X
server's own share, while the viewer idles on the demo's start screen,
while the colour picker's outline and the save-area crosshair flash, and
while a storm of keys comes.

Usage: bench/window_figures.py [BUILD_DIR] [SECONDS] [REPEATS]"""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
TICKS = os.sysconf("SC_CLK_TCK")
STORM_KEYS = 2000


def process_seconds(pid):
    """User and system time of the process so far, in seconds."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def wake_ups(pid):
    """How often the process's main thread has gone to sleep and been woken."""
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("voluntary_ctxt_switches:"):
            return int(line.split()[1])
    return 0


def load_average():
    return pathlib.Path("/proc/loadavg").read_text().split()[0]


class VirtualDisplay:
    """An X server of its own, 1280x1024, as the end-to-end tests use."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
                                        "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            self.name = ":" + answer.readline().strip()
        self.environment = dict(os.environ, DISPLAY=self.name)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.environment, check=True, stdout=subprocess.DEVNULL)

    def window_of(self, pid):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=self.environment,
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.05)
        raise RuntimeError(f"no window shown by process {pid}")

    def stop(self):
        self.server.terminate()
        self.server.wait()


def measure(display, command, folder, keys, seconds):
    """The program's and the X server's share of a core and the program's
    wake-ups a second over the while, once the keys have been pressed."""
    program = subprocess.Popen(command, cwd=folder, env=display.environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        window = display.window_of(program.pid)
        display.xdotool("windowfocus", "--sync", window)
        for key in keys:
            display.xdotool("key", key)
        time.sleep(1)
        began, woken = time.monotonic(), wake_ups(program.pid)
        used, server_used = process_seconds(program.pid), process_seconds(display.server.pid)
        time.sleep(seconds)
        elapsed = time.monotonic() - began
        return (100 * (process_seconds(program.pid) - used) / elapsed,
                100 * (process_seconds(display.server.pid) - server_used) / elapsed,
                (wake_ups(program.pid) - woken) / elapsed)
    finally:
        program.terminate()
        program.wait()


def storm(display, command, folder):
    """The program's processor time for each of a storm of Right presses
    sent as fast as xdotool sends them, and the storm's length."""
    program = subprocess.Popen(command, cwd=folder, env=display.environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        window = display.window_of(program.pid)
        display.xdotool("windowfocus", "--sync", window)
        time.sleep(1)
        used, began = process_seconds(program.pid), time.monotonic()
        display.xdotool("key", "--delay", "0", *(["Right", "Left"] * (STORM_KEYS // 2)))
        elapsed = quiet(program.pid) - began
        return 1000 * (process_seconds(program.pid) - used) / STORM_KEYS, elapsed
    finally:
        program.terminate()
        program.wait()


def quiet(pid, still=0.2):
    """When the program last woke, once it has slept for the still while:
    by then it has taken every key sent."""
    while True:
        before = wake_ups(pid)
        time.sleep(still)
        if wake_ups(pid) == before:
            return time.monotonic() - still


def median_row(rows):
    return tuple(statistics.median(row[column] for row in rows) for column in range(len(rows[0])))


def main():
    build = (pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build/release").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    viewer = [str(build / "src/platform/sdl/qzgfx")]
    reference = [str(build / "bench/qzgfx_idle_window"), "1280", "800"]
    work = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-window-figures-"))
    display = VirtualDisplay()
    try:
        subprocess.run([str(build / "tools/mkdemo/qzgfx-mkdemo"), str(work)], check=True, stdout=subprocess.DEVNULL)
        print(f"Load average at the start: {load_average()}; {seconds:g} s a measurement, medians of {repeats}")
        print("| What | program, % of a core | X server, % of a core | program's wake-ups a second |")
        print("|---|---|---|---|")
        cases = [("an idle SDL window of the same size", reference, []),
                 ("qzgfx, the start screen, idle", viewer, []),
                 ("qzgfx, the colour picker (B) flashing", viewer, ["b"]),
                 ("qzgfx, the save-area crosshair (D) flashing", viewer, ["d"])]
        # Each repeat measures every case in turn, so that the machine's
        # load falls alike on all of them.
        results = {name: [] for name, _, _ in cases}
        for _ in range(repeats):
            for name, command, keys in cases:
                results[name].append(measure(display, command, work, keys, seconds))
        for name, _, _ in cases:
            program, server, woken = median_row(results[name])
            print(f"| {name} | {program:.2f} | {server:.2f} | {woken:.1f} |")
        storms = {"an idle SDL window of the same size": [], "qzgfx, Right and Left in turn": []}
        for _ in range(repeats):
            storms["an idle SDL window of the same size"].append(storm(display, reference, work))
            storms["qzgfx, Right and Left in turn"].append(storm(display, viewer, work))
        print(f"\n| A storm of {STORM_KEYS} keys | program's processor time a key | the storm, s |")
        print("|---|---|---|")
        for name, rows in storms.items():
            per_key, elapsed = median_row(rows)
            print(f"| {name} | {per_key:.3f} ms | {elapsed:.2f} |")
        print(f"Load average at the end: {load_average()}")
    finally:
        display.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
