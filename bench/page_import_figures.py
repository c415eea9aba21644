#!/usr/bin/python3
"""The page's import against the native tool's, for docs/performance.md,
side by side in one sitting: the demo's export with the tests' three edits
(a frame recoloured, a frame moved, an entry's frames dropped) and the
export of the benchmarks' archive of a real game's size (1,999 shapes,
16,032 frames), each given to the page as its folder and as its zip, in
headless Chromium on the built site (scripts/web --build), against
`qzgfx-sprites import` of each of its manifests from the folder, and the
same after `unzip` of the zip.

Usage: bench/page_import_figures.py [REPEATS]"""

import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests/web"))

from page_harness import FIXTURE, MKDEMO, SPRITES, SiteServer  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from sprite_tools_test import edit, zipped  # noqa: E402

# Resolves with the times (ms) of the import's steps once it has put the
# archives in place: the files read into the page, the archives rebuilt
# (with the zip unpacked), and put in the game's place.
IMPORT_DONE = """
const done = arguments[arguments.length - 1];
const at = (step) => performance.getEntriesByName(`qzgfx-import-${step}`)[0]?.startTime;
const wait = () => at('placed') === undefined ? setTimeout(wait, 5)
  : done([at('read') - at('given'), at('rebuilt') - at('read'), at('placed') - at('given')]);
wait();
"""


def browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,900"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(300)
    return driver


def seconds_of(command, cwd=None):
    started = time.perf_counter()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - started


def native_import(folder, out):
    """qzgfx-sprites import of each manifest of the export, one after another."""
    return sum(seconds_of([str(SPRITES), "--quiet", "import", str(manifest), str(out / f"{manifest.stem}.FLX")])
               for manifest in sorted(folder.glob("*.json")))


def wait_for_state(driver, state):
    deadline = time.monotonic() + 300
    while driver.execute_script("return document.body.dataset.state") != state:
        if time.monotonic() > deadline:
            raise TimeoutError(f"the page never came to {state}")
        time.sleep(0.02)


def page_import(driver, input_id, path):
    driver.execute_script("performance.clearMarks()")
    driver.find_element(By.ID, input_id).send_keys(str(path))
    steps = driver.execute_async_script(IMPORT_DONE)
    wait_for_state(driver, "running")
    return [step / 1000 for step in steps]


def measure(what, game, export, repeats, work):
    zip_path = zipped(export, work / f"{what}.zip", "sprites/")
    out = work / "native"
    out.mkdir(exist_ok=True)
    folder_native, zip_native, folder_page, zip_page = [], [], [], []
    driver = browser()
    server = SiteServer()
    try:
        driver.get(server.url)
        wait_for_state(driver, "waiting")
        driver.find_element(By.ID, "open-folder").send_keys(str(game))
        wait_for_state(driver, "running")
        # The engines, which the sidebar's animation loads once the game is shown, are not the import's time.
        while not driver.execute_script("return performance.getEntriesByName('qzgfx-engines-ready').length > 0"):
            time.sleep(0.02)
        for _ in range(repeats):
            folder_native.append(native_import(export, out))
            unpacked = work / "unpacked"
            shutil.rmtree(unpacked, ignore_errors=True)
            unzip = seconds_of(["unzip", "-q", str(zip_path), "-d", str(unpacked)])
            zip_native.append(unzip + native_import(unpacked / "sprites", out))
            folder_page.append(page_import(driver, "import-folder", export))
            zip_page.append(page_import(driver, "import-files", zip_path))
    finally:
        driver.quit()
        server.stop()
    files = sum(1 for path in export.rglob("*") if path.is_file())
    megabytes = sum(path.stat().st_size for path in export.rglob("*") if path.is_file()) / 1e6
    print(f"{what}: {files} files, {megabytes:.1f} MB, the zip {zip_path.stat().st_size / 1e6:.1f} MB "
          f"(medians of {repeats})")
    for name, native, page in (("folder", folder_native, folder_page), ("zip", zip_native, zip_page)):
        native_median = statistics.median(native)
        whole = statistics.median(step[2] for step in page)
        read = statistics.median(step[0] for step in page)
        rebuilt = statistics.median(step[1] for step in page)
        print(f"  {name}: native {native_median * 1000:.0f} ms; page {whole * 1000:.0f} ms (reading the files "
              f"{read * 1000:.0f} ms, rebuilding {rebuilt * 1000:.0f} ms), page / native {whole / native_median:.2f}, "
              f"rebuilding / native {rebuilt / native_median:.2f}")


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    work = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-import-figures-"))
    try:
        demo = work / "demo"
        subprocess.run([str(MKDEMO), str(demo)], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([str(SPRITES), "--quiet", "export", "--game", str(demo), "--archive", "all",
                        str(work / "demo-export")], check=True)
        edit(work / "demo-export")
        measure("The demo, edited", demo, work / "demo-export", repeats, work)

        large = work / "game-sized"
        subprocess.run([str(FIXTURE), str(large), "--game-sized"], check=True)
        subprocess.run([str(SPRITES), "--quiet", "export", "--game", str(large), "--archive", "all",
                        str(work / "large-export")], check=True)
        measure("The archive of a real game's size", large, work / "large-export", repeats, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
