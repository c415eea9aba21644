#!/usr/bin/python3
"""The page's figures for docs/performance.md, measured in headless Chromium
on the built site (scripts/web --build): the load to the demo's first frame,
the size transferred, the time from a key to the canvas showing it, and the
processor time while the viewer waits and while it flashes.

Usage: bench/page_figures.py [REPEATS]"""

import gzip
import os
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/web"))

from page_harness import SITE, SiteServer  # noqa: E402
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


def main_thread_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(metric["value"] for metric in metrics if metric["name"] == "TaskDuration")


def cpu_over(driver, seconds):
    """The share of one core that the browser's processes and the page's main thread took."""
    pids = descendants(driver.service.process.pid)
    main_before, processes_before, started = main_thread_seconds(driver), process_seconds(pids), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    return ((main_thread_seconds(driver) - main_before) / elapsed, (process_seconds(pids) - processes_before) / elapsed)


def report_loads(what, loads):
    ready = statistics.median(load[0] for load in loads)
    click = statistics.median(load[2] - load[1] for load in loads)
    whole = statistics.median(load[2] for load in loads)
    print(f"{what} (median of {len(loads)}): ready {ready:.0f} ms after the navigation began; Try the demo to "
          f"its first frame {click:.0f} ms; navigation to the demo's first frame {whole:.0f} ms (the button "
          f"pressed as soon as the page is ready)")


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    server = SiteServer()
    try:
        print("Transferred, gzip -9:")
        total = 0
        for name in sorted(os.listdir(SITE)):
            data = (SITE / name).read_bytes()
            packed = len(gzip.compress(data, 9))
            total += packed
            print(f"  {name}: {len(data) / 1024:.0f} KiB, {packed / 1024:.0f} KiB gzipped")
        print(f"  all: {total / 1024:.0f} KiB gzipped")

        # A first visit: a new browser each time, with nothing of the page in its caches.
        first_visits = []
        for _ in range(repeats):
            driver = browser()
            try:
                driver.get(server.url)
                first_visits.append(driver.execute_async_script(LOAD_TO_FIRST_FRAME))
            finally:
                driver.quit()
        report_loads("First visit", first_visits)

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
            blank_main, blank_all = cpu_over(driver, 5)
            print(f"An empty page (about:blank), 5 s: main thread {100 * blank_main:.2f} % of a core, "
                  f"all the browser's processes {100 * blank_all:.2f} %")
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

            idle_main, idle_all = cpu_over(driver, 5)
            print(f"Waiting for a key, 5 s: main thread {100 * idle_main:.2f} % of a core, "
                  f"all the browser's processes {100 * idle_all:.2f} %")
            screen.send_keys("b")
            time.sleep(0.5)
            flash_main, flash_all = cpu_over(driver, 5)
            print(f"Colour picker flashing, 5 s: main thread {100 * flash_main:.2f} % of a core, "
                  f"all the browser's processes {100 * flash_all:.2f} %")
        finally:
            driver.quit()
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
