#!/usr/bin/python3
"""The page's figures for docs/performance.md, measured in headless Chromium
on the built site (scripts/web --build): the load to the demo's first frame,
what loads first and the size of every file, the time from a key to the
canvas showing it, the processor time while the viewer waits and while it
flashes, and the sprite export of an archive of a real game's size in the
page beside the sprite tool's export on one thread (the desktop build,
build/release).

Usage: bench/page_figures.py [REPEATS] [--load N] [--then-loaded N]
  --load N: N processes of stress-ng keep N cores busy the whole run, beside
  whatever else the machine runs; the load averages are said at the start
  and at the end.
  --then-loaded N: after the figures, the first visits again with N
  processes of stress-ng beside them, in the same run."""

import argparse
import gzip
import json
import os
import re
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/web"))

from page_harness import FIXTURE, SITE, SPRITES, SiteServer  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

# Waits for the page to be ready, presses Try the demo and resolves with the
# times (ms since the navigation began) of the module being ready, of the
# click and of the first frame on the canvas.
LOAD_TO_FIRST_FRAME = """
const done = arguments[arguments.length - 1];
const ready = () => document.body.dataset.state === 'waiting';
const firstFrame = () => performance.getEntriesByName('qzgfx-first-frame')[0];
const start = () => {
  if (!ready()) return requestAnimationFrame(start);
  const clicked = performance.now();
  document.getElementById('demo').click();
  const wait = () => firstFrame() ? done([performance.getEntriesByName('qzgfx-ready')[0].startTime, clicked,
                                          firstFrame().startTime]) : setTimeout(wait, 1);
  wait();
};
start();
"""

# The same, with the files the page itself fetched until its first frame
# (Chromium's resource timing), by their paths.
FETCHED_BY_THE_FIRST_FRAME = """
const done = arguments[arguments.length - 1];
const firstFrame = () => performance.getEntriesByName('qzgfx-first-frame')[0];
const start = () => {
  if (document.body.dataset.state !== 'waiting') return requestAnimationFrame(start);
  document.getElementById('demo').click();
  const wait = () => {
    if (!firstFrame()) return setTimeout(wait, 1);
    done(performance.getEntriesByType('resource').filter((entry) => entry.startTime < firstFrame().startTime)
      .map((entry) => new URL(entry.name).pathname));
  };
  wait();
};
start();
"""

# Resolves once the page is ready for a game.
READY = """
const done = arguments[arguments.length - 1];
const look = () => document.body.dataset.state === 'waiting' ? done() : requestAnimationFrame(look);
look();
"""

# Counts the animation frames from each key event on the screen to the
# first frame whose canvas differs from what it showed before the key.
WATCH_KEYS = """
window.keyLatencies = [];
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const picture = () => context.getImageData(0, 0, canvas.width, canvas.height).data;
const same = (a, b) => a.every((value, at) => value === b[at]);
canvas.addEventListener('keydown', (event) => {
  const before = picture();
  const pressed = event.timeStamp;
  let frames = 0;
  const look = () => {
    frames += 1;
    if (same(before, picture()) && frames < 60) return requestAnimationFrame(look);
    window.keyLatencies.push([performance.now() - pressed, frames]);
  };
  requestAnimationFrame(look);
}, true);
"""


def browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,900"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(30)
    return driver


def process_seconds(pids):
    """User and system time of the processes, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in pids:
        try:
            fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total / ticks


def descendants(pid):
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                parent = int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError):
                continue
            children.setdefault(parent, []).append(int(entry.name))
    found, waiting = [], [pid]
    while waiting:
        current = waiting.pop()
        found.append(current)
        waiting.extend(children.get(current, []))
    return found


def renderer_main_seconds(driver):
    """The processor time of the renderers' main threads (the page's scripts, its layout and painting):
    unlike the tasks' durations, it does not count the time a task waits for a processor."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in descendants(driver.service.process.pid):
        try:
            if b"--type=renderer" in pathlib.Path(f"/proc/{pid}/cmdline").read_bytes():
                fields = pathlib.Path(f"/proc/{pid}/task/{pid}/stat").read_text().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])
        except FileNotFoundError:
            continue
    return total / ticks


def main_thread_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(metric["value"] for metric in metrics if metric["name"] == "TaskDuration")


def cpu_over(driver, seconds):
    """The share of one core that the page's main thread took (its tasks' durations, and its processor
    time) and all the browser's processes."""
    pids = descendants(driver.service.process.pid)
    tasks, main, processes = main_thread_seconds(driver), renderer_main_seconds(driver), process_seconds(pids)
    started = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    return ((main_thread_seconds(driver) - tasks) / elapsed, (renderer_main_seconds(driver) - main) / elapsed,
            (process_seconds(pids) - processes) / elapsed)


def report_cpu(what, shares):
    tasks, main, processes = shares
    print(f"{what}: main thread {100 * tasks:.2f} % of a core by its tasks' durations, {100 * main:.2f} % by its "
          f"processor time; all the browser's processes {100 * processes:.2f} %")


def report_loads(what, loads):
    ready = statistics.median(load[0] for load in loads)
    click = statistics.median(load[2] - load[1] for load in loads)
    whole = statistics.median(load[2] for load in loads)
    print(f"{what} (median of {len(loads)}): ready {ready:.0f} ms after the navigation began; Try the demo to "
          f"its first frame {click:.0f} ms; navigation to the demo's first frame {whole:.0f} ms (the button "
          f"pressed as soon as the page is ready)")


# The least that any page does which changes a 320x200 canvas, shown at the
# page's scale, on every frame: a small rectangle put on it each frame. What
# the page's flashing costs beyond this is the viewer's own.
BARE_FLASHING = "data:text/html," + urllib.parse.quote("""<body style="margin:0;background:#000">
<canvas width="320" height="200" style="width:960px;height:600px;image-rendering:pixelated"></canvas><script>
const context = document.querySelector('canvas').getContext('2d', { alpha: false, desynchronized: true });
const picture = new ImageData(320, 200);
let step = 0;
const frame = () => {
  picture.data.fill(step++ & 255);
  context.putImageData(picture, 0, 0, 100, 100, 12, 12);
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
</script>""")

ENGINES_READY = "return performance.getEntriesByName('qzgfx-engines-ready').length > 0"


def wait_for_engines(driver):
    """Waits until the page has loaded the engines, which it does after a game's first frame."""
    while not driver.execute_script(ENGINES_READY):
        time.sleep(0.05)

# Presses the sprite export's button and resolves with the milliseconds until
# its zip is offered (the export and the zip run in the click).
EXPORT_IN_THE_PAGE = """
const button = document.getElementById('export-sprites');
const started = performance.now();
button.click();
return performance.now() - started;
"""


# A page's share of a core over a few seconds can differ by half from one
# moment to the next: the flashing and the bare page are measured in turn,
# and their medians given.
FLASHING_ROUNDS = 7
FLASHING_SECONDS = 4


def median_shares(shares):
    """The median of each of cpu_over's shares over the rounds."""
    return tuple(statistics.median(column) for column in zip(*shares))


def flashing_beside_bare(driver, server, rounds):
    """The colour picker flashing on the demo, and the bare canvas page, in turn, a round each; the page
    is visited anew each round and measured once the engines, which load after its first frame, are in."""
    flashing, bare = [], []
    for _ in range(rounds):
        driver.get(server.url)
        driver.execute_async_script(LOAD_TO_FIRST_FRAME)
        wait_for_engines(driver)
        time.sleep(0.5)
        driver.find_element(By.ID, "screen").send_keys("b")
        time.sleep(0.5)
        flashing.append(cpu_over(driver, FLASHING_SECONDS))
        driver.get(BARE_FLASHING)
        time.sleep(0.5)
        bare.append(cpu_over(driver, FLASHING_SECONDS))
    spread = ", ".join(f"{100 * share[0]:.2f}" for share in flashing)
    report_cpu(f"Colour picker flashing, median of {rounds} rounds of {FLASHING_SECONDS} s", median_shares(flashing))
    report_cpu(f"A bare canvas changed every frame, in turn with it, median of {rounds} rounds", median_shares(bare))
    print(f"  the flashing's main thread, round by round: {spread} %; to the bare page's, median "
          f"{statistics.median(a[0] / b[0] for a, b in zip(flashing, bare)):.2f}x")


def load_averages():
    return "/".join(f"{value:.1f}" for value in os.getloadavg())


def worker_files():
    """The files the service worker keeps (FILES) and those of them a first visit keeps only once the
    page has used them (LATER), as the build wrote them into it."""
    worker = (SITE / "service-worker.js").read_text()
    files = json.loads(re.search(r"^const FILES = (\{.*?^\});", worker, re.S | re.M).group(1))
    later = json.loads(re.search(r"^const LATER = (\[.*?\]);", worker, re.S | re.M).group(1))
    return set(files), set(later)


def sizes(server):
    """The size of each file gzipped, and of what a first visit loads until the demo's first frame."""
    print("Transferred, gzip -9:")
    packed = {}
    for path in sorted(SITE.rglob("*")):
        if path.is_file():
            name = path.relative_to(SITE).as_posix()
            data = path.read_bytes()
            packed[f"/{name}"] = len(gzip.compress(data, 9))
            print(f"  {name}: {len(data) / 1024:.0f} KiB, {packed[f'/{name}'] / 1024:.0f} KiB gzipped")
    packed["/"] = packed["/index.html"]
    print(f"  all: {sum(size for name, size in packed.items() if name != '/') / 1024:.0f} KiB gzipped")
    kept, later = worker_files()
    print(f"  the engines, which the page loads once a game is shown or a button needs them "
          f"({', '.join(sorted(later))}): {sum(packed[f'/{name}'] for name in later) / 1024:.0f} KiB gzipped")
    driver = browser()
    try:
        before = len(server.requests())
        driver.get(server.url)
        fetched = set(driver.execute_async_script(FETCHED_BY_THE_FIRST_FRAME))
        asked = {path for _, path, _ in server.requests()[before:]}
    finally:
        driver.quit()
    # What the server was asked for until the first frame, the page's fetches
    # (the navigation's "/" among them) and the service worker's, whose
    # install, which may end after the frame, keeps every file but the
    # engines': all of it is counted.
    first = asked | fetched | {f"/{name}" for name in kept - later} | {"/service-worker.js"}
    first.discard("/index.html")
    engines = sorted(name for name in first if name.lstrip("/") in later)
    if engines or not fetched:
        raise RuntimeError(f"a first visit fetched {engines or 'nothing'} by the demo's first frame")
    total = sum(packed[name] for name in first)
    print(f"  what a first visit loads until the demo's first frame ({len(first)} files: the page, its program, "
          f"modules, manifest and icons, the service worker and the demo's data): {total:,} bytes gzipped "
          f"({total / 1024:.0f} KiB); no file of the engines")


def first_visits(server, repeats):
    """First visits: a new browser each time, with nothing of the page in its caches."""
    visits = []
    for _ in range(repeats):
        driver = browser()
        try:
            driver.get(server.url)
            visits.append(driver.execute_async_script(LOAD_TO_FIRST_FRAME))
        finally:
            driver.quit()
    return visits


def game_sized_export(server, repeats):
    """The page's sprite export (and zip) of the archive of a real game's size, beside qzgfx-sprites
    export --jobs 1 of the same files, one after the other."""
    work = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-page-figures-"))
    try:
        subprocess.run([str(FIXTURE), str(work / "game"), "--game-sized"], check=True)
        files = sorted((work / "game" / "static").iterdir())
        driver = browser()
        driver.set_script_timeout(600)
        page, native = [], []
        try:
            driver.get(server.url)
            driver.execute_async_script(LOAD_TO_FIRST_FRAME)
            driver.find_element(By.ID, "open-files").send_keys("\n".join(str(path) for path in files))
            while driver.execute_script("return document.body.dataset.state") != "running":
                time.sleep(0.05)
            # The export runs in the click once the engines are there (the sidebar's animation loads them).
            wait_for_engines(driver)
            for _ in range(repeats):
                page.append(driver.execute_script(EXPORT_IN_THE_PAGE) / 1000)
                out = work / "native"
                started = time.monotonic()
                done = subprocess.run([str(SPRITES), "--quiet", "export", "--jobs", "1", "--archive", "all", "--game",
                                       str(work / "game"), str(out)], check=False)
                native.append(time.monotonic() - started)
                if done.returncode not in (0, 3):
                    raise RuntimeError(f"qzgfx-sprites export ended with {done.returncode}")
                shutil.rmtree(out)
        finally:
            driver.quit()
        print(f"Sprite export of the archive of a real game's size (1,999 shapes, 16,032 frames; median of "
              f"{repeats}, side by side): the page {statistics.median(page):.2f} s (export and zip), "
              f"qzgfx-sprites export --jobs 1 {statistics.median(native):.2f} s: "
              f"{statistics.median(page) / statistics.median(native):.2f}x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("repeats", nargs="?", type=int, default=10)
    parser.add_argument("--load", type=int, default=0, metavar="N")
    parser.add_argument("--then-loaded", type=int, default=0, metavar="N")
    arguments = parser.parse_args()
    repeats = arguments.repeats
    print(f"Load averages (1/5/15 min) before: {load_averages()}, on {os.cpu_count()} cores")
    stress = None
    if arguments.load:
        stress = subprocess.Popen(["stress-ng", "--cpu", str(arguments.load), "--quiet"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(10)
        print(f"With stress-ng --cpu {arguments.load} running for 10 s: {load_averages()}")
    server = SiteServer()
    try:
        sizes(server)

        report_loads("First visit", first_visits(server, repeats))

        driver = browser()
        try:
            driver.get(server.url)
            driver.execute_async_script(LOAD_TO_FIRST_FRAME)
            visits = []
            for _ in range(repeats):
                driver.get(server.url)
                visits.append(driver.execute_async_script(LOAD_TO_FIRST_FRAME))
            report_loads("Visit again", visits)

            driver.execute_cdp_cmd("Performance.enable", {})
            driver.get("about:blank")
            report_cpu("An empty page (about:blank), 5 s", cpu_over(driver, 5))
            driver.get(server.url)
            driver.execute_async_script(LOAD_TO_FIRST_FRAME)

            driver.execute_script(WATCH_KEYS)
            screen = driver.find_element(By.ID, "screen")
            for _ in range(repeats * 5):
                screen.send_keys(Keys.ARROW_RIGHT)
                time.sleep(0.05)
            time.sleep(0.5)
            latencies = driver.execute_script("return window.keyLatencies")
            frames = [latency[1] for latency in latencies]
            times = [latency[0] for latency in latencies]
            print(f"Key to canvas ({len(latencies)} presses of Right): median {statistics.median(times):.1f} ms, "
                  f"most {max(times):.1f} ms; on the canvas at the first frame after the key {frames.count(1)} "
                  f"times, later {len(frames) - frames.count(1)} times")

            report_cpu("Waiting for a key, 5 s", cpu_over(driver, 5))
            flashing_beside_bare(driver, server, FLASHING_ROUNDS)
        finally:
            driver.quit()
        game_sized_export(server, max(1, min(repeats, 3)))
        if arguments.then_loaded:
            loaded = subprocess.Popen(["stress-ng", "--cpu", str(arguments.then_loaded), "--quiet"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(10)
                print(f"Then stress-ng --cpu {arguments.then_loaded} running for 10 s: {load_averages()}")
                report_loads(f"First visit with stress-ng --cpu {arguments.then_loaded}",
                             first_visits(server, repeats))
            finally:
                loaded.terminate()
                loaded.wait()
    finally:
        server.stop()
        if stress:
            print(f"Load averages at the end: {load_averages()}")
            stress.terminate()
            stress.wait()
        else:
            print(f"Load averages at the end: {load_averages()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
