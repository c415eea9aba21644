"""The page offline and remembering: after a first visit it loads and runs
with the server stopped, Chromium finds it installable, a new build takes
the place of the kept one whole on the next visit, and the game it was asked
to remember opens again on the next visit, in the origin-private file system
or in IndexedDB, until it is forgotten, with no request beyond the page's
own files."""

import pathlib
import shutil
import subprocess
import tempfile
import unittest

from page_harness import ENGINES, ROOT, SITE, WAIT_SECONDS, PageTestCase, SiteServer, site_paths

SERVICE_WORKER = ROOT / "tools/page/service_worker.py"
TEMPLATE = ROOT / "tools/page/site/service-worker.js"

# What this page keeps: the folders of the origin-private file system, and
# the records in its IndexedDB store.
KEPT_STORAGE = """
const done = arguments[arguments.length - 1];
(async () => {
  const root = await navigator.storage.getDirectory();
  const folders = [];
  for await (const name of root.keys()) folders.push(name);
  let records = 0;
  if ((await indexedDB.databases()).some((database) => database.name === 'qzgfx')) {
    const database = await new Promise((resolve) => { indexedDB.open('qzgfx').onsuccess = (e) => resolve(e.target.result); });
    records = await new Promise((resolve) => {
      database.transaction('game').objectStore('game').count().onsuccess = (e) => resolve(e.target.result);
    });
    database.close();
  }
  done({ folders, records });
})();
"""

# Resolves once a new build's worker waits to take over.
NEW_BUILD_KEPT = """
const done = arguments[arguments.length - 1];
const look = () => navigator.serviceWorker.getRegistration().then((registration) => {
  if (registration.waiting) done(); else setTimeout(look, 50);
});
look();
"""

# The build marks that a test's own new build puts into index.html and page.css.
BUILD_MARKS = """
return [document.querySelector('meta[name=build]')?.content ?? 'first',
        getComputedStyle(document.body).getPropertyValue('--build').trim() || 'first']"""


class OfflineTest(PageTestCase):
    def serve(self, folder):
        server = SiteServer(folder)
        self.addCleanup(server.stop)
        return server

    def visit(self, server):
        self.browser.get(server.url)
        self.wait_for_state("waiting")

    def test_after_a_first_visit_the_page_runs_with_the_server_stopped(self):
        server = self.serve(SITE)
        self.visit(server)
        self.wait_until_kept_offline()
        self.assertEqual(self.browser.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])
        server.stop()

        self.browser.refresh()
        self.wait_for_state("waiting")
        self.open_demo()
        keys = ["Right", "]", "S", "type:offline", "Enter"]
        self.press(keys)
        replay = self.assert_shows_as_replay(self.demo_folder(), keys)
        self.assertEqual(self.wait_for_downloads(["offline.BMP"])["offline.BMP"], replay.file("offline.BMP"))
        game = self.fixture_folder()
        self.give_files(sorted((game / "static").iterdir()))
        self.assert_shows_as_replay(game, [])

    def test_a_new_build_takes_the_place_of_the_kept_one_whole_on_the_next_visit(self):
        site = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-site-"))
        self.addCleanup(shutil.rmtree, site, ignore_errors=True)
        shutil.copytree(SITE, site, dirs_exist_ok=True)
        server = self.serve(site)
        self.visit(server)
        self.wait_until_kept_offline()
        self.assertEqual(self.script(BUILD_MARKS), ["first", "first"])

        # The next build differs in two files, and its worker in their hashes.
        index = site / "index.html"
        index.write_text(index.read_text().replace("<head>", '<head>\n<meta name="build" content="second">'))
        with open(site / "page.css", "a", encoding="utf-8") as css:
            css.write("body { --build: second; }\n")
        subprocess.run(["/usr/bin/python3", str(SERVICE_WORKER), str(TEMPLATE), str(site), *ENGINES], check=True)

        # A visit finds the new build and keeps it; a visit after that shows it.
        seen = []
        for _ in range(4):
            self.visit(server)
            seen.append(tuple(self.script(BUILD_MARKS)))
            if seen[-1] == ("second", "second"):
                break
            self.browser.set_script_timeout(WAIT_SECONDS)
            self.browser.execute_async_script(NEW_BUILD_KEPT)
        self.assertEqual(seen[-1], ("second", "second"), seen)
        self.assertLessEqual(set(seen), {("first", "first"), ("second", "second")})
        caches = self.browser.execute_async_script("const done = arguments[0]; caches.keys().then(done)")
        self.assertEqual(len(caches), 1, caches)

        server.stop()
        self.browser.refresh()
        self.wait_for_state("waiting")
        self.assertEqual(self.script(BUILD_MARKS), ["second", "second"])
        self.open_demo()
        self.assert_shows_as_replay(self.demo_folder(), [])


class RememberTest(PageTestCase):
    def kept_storage(self):
        self.browser.set_script_timeout(10)
        return self.browser.execute_async_script(KEPT_STORAGE)

    def reload(self):
        self.browser.refresh()
        self.wait_until(lambda: self.state()[0] in ("waiting", "running"), "the page")

    def remember_and_forget(self, place):
        game = self.fixture_folder()
        self.open_files(sorted((game / "static").iterdir()))
        box = self.element("remember-game")
        self.assertFalse(box.is_selected())
        # Off by default: nothing is kept, and the next visit opens nothing.
        self.reload()
        self.wait_for_state("waiting")
        self.assertEqual(self.kept_storage(), {"folders": [], "records": 0})

        self.open_files(sorted((game / "static").iterdir()))
        self.press(["Right"])
        self.wait_until(lambda: self.element("remember-game").is_enabled(), "Remember this game offered")
        self.wait_for_the_animation()
        self.element("remember-game").click()
        self.wait_until(lambda: self.element("remember").get_attribute("data-kept"), "the game kept")
        kept = self.kept_storage()
        self.assertEqual((kept["folders"], kept["records"]),
                         ([], 1) if place == "IndexedDB" else (["qzgfx-game"], 0))
        size = sum(path.stat().st_size for path in (game / "static").iterdir())
        self.assertEqual(int(self.element("remember").get_attribute("data-kept")), size)
        note = self.element("remember-note").text
        self.assertIn(place, note)
        self.assertIn(f"{size / (1024 * 1024):.1f} MB", note)
        for name in ("qzpal.pal", "QzShapes.Flx", "qzgumps.flx", "QZFONTS.FLX"):
            self.assertIn(name, note)

        requests = len(self.server.requests())
        self.reload()
        self.wait_for_state("running")
        self.assert_shows_as_replay(game, [])
        self.assertTrue(self.element("remember-game").is_selected())
        self.press(["Right", "Right"])
        self.assert_shows_as_replay(game, ["Right", "Right"])
        # The kept game came from the browser, not over the network.
        site_files = site_paths()
        self.assertLessEqual({path for _, path, _ in self.server.requests()[requests:]}, site_files)

        # Another game opened while on is kept in its place.
        demo = self.demo_folder()
        self.open_folder(demo)
        self.wait_until(lambda: "QZPAL.PAL" in self.element("remember-note").text, "the demo kept")
        self.reload()
        self.wait_for_state("running")
        self.assert_shows_as_replay(demo, [])

        self.wait_for_the_animation()
        self.element("forget-game").click()
        self.wait_until(lambda: not self.element("remember-game").is_selected(), "the game forgotten")
        self.assertEqual(self.kept_storage(), {"folders": [], "records": 0})
        self.reload()
        self.wait_for_state("waiting")

    def test_a_game_remembered_in_the_private_file_system_opens_again_until_forgotten(self):
        self.remember_and_forget("private file system")

    def test_where_the_private_file_system_cannot_be_written_indexeddb_keeps_the_game(self):
        added = self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "delete FileSystemFileHandle.prototype.createWritable;"})
        self.addCleanup(self.browser.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": added["identifier"]})
        self.reload()
        self.remember_and_forget("IndexedDB")


if __name__ == "__main__":
    unittest.main()
