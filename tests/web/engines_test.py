"""The engines' program, which only the page's buttons and the sidebar's
animation use: a first visit fetches it only after the demo's first frame,
a button says "Loading…" while it loads, two buttons share one load, a
failed load is said with the button usable again, and after a visit the
service worker has it, so that the buttons work with the server stopped."""

import io
import pathlib
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from page_harness import ENGINES, SITE, SPRITES, PageTestCase, SiteServer

# The page's fetches as Chromium's resource timing has them, and the time of
# its first frame, both in ms since the navigation began.
FETCHES = """
return [performance.getEntriesByType('resource').map((entry) => [new URL(entry.name).pathname, entry.startTime]),
        performance.getEntriesByName('qzgfx-first-frame')[0]?.startTime ?? null]"""

# Presses the buttons and says what each says straight after.
PRESS = """
return arguments[0].map((id) => {
  const button = document.getElementById(id);
  button.click();
  return [button.textContent, button.getAttribute('aria-busy')];
});"""

ENGINES_READY = "return performance.getEntriesByName('qzgfx-engines-ready').length > 0"


def zip_members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {name: archive.read(name) for name in archive.namelist() if not name.endswith("/")}


class EnginesTest(PageTestCase):
    def serve(self, folder):
        server = SiteServer(folder)
        self.addCleanup(server.stop)
        self.browser.get(server.url)
        self.wait_for_state("waiting")
        return server

    def engine_requests(self, server):
        return [path for _, path, _ in server.requests() if path.lstrip("/").split("?")[0] in ENGINES]

    def engine_fetches(self):
        """The page's own fetches of the engines' files (the service worker's are its own)."""
        return [path for path, _ in self.script(FETCHES)[0] if path.lstrip("/") in ENGINES]

    def assert_export_is_the_sprite_tools(self, game):
        expected = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-sprites-", dir=game))
        subprocess.run([str(SPRITES), "--quiet", "export", "--game", str(game), "--archive", "all",
                        str(expected / "sprites")], check=True)
        wanted = {path.relative_to(expected).as_posix(): path.read_bytes()
                  for path in expected.rglob("*") if path.is_file()}
        self.assertGreater(len(wanted), 3)
        self.assertEqual(zip_members(self.wait_for_downloads(["sprites.zip"])["sprites.zip"]), wanted)

    def test_a_first_visit_fetches_the_engines_only_after_the_demos_first_frame(self):
        # The worker keeps the page without the engines, and nothing has asked for them.
        self.wait_until_kept_offline()
        self.assertEqual(self.engine_requests(self.server), [])

        self.open_demo()
        self.wait_until(lambda: self.script(ENGINES_READY), "the engines, for the sidebar's animation")
        fetches, first_frame = self.script(FETCHES)
        self.assertIsNotNone(first_frame)
        engines = [(path, start) for path, start in fetches if path.lstrip("/") in ENGINES]
        self.assertEqual(sorted(path for path, _ in engines), [f"/{name}" for name in ENGINES])
        self.assertTrue(all(start > first_frame for _, start in engines), (engines, first_frame))
        self.assertFalse(any(path.lstrip("/") in ENGINES for path, start in fetches if start < first_frame))
        self.wait_until(lambda: self.element("animation-caption").text.startswith("Type "), "the animation")
        self.wait_until_engines_kept()

    def test_a_failed_load_is_said_and_the_next_press_loads_them_once_for_two_buttons(self):
        site = pathlib.Path(tempfile.mkdtemp(prefix="qzgfx-site-"))
        self.addCleanup(shutil.rmtree, site, ignore_errors=True)
        shutil.copytree(SITE, site, dirs_exist_ok=True)
        wasm = site / "qzgfx-engines.wasm"
        held = wasm.read_bytes()
        wasm.unlink()
        self.serve(site)
        self.open_demo()
        # The sidebar's animation tries them first, after the frame is shown.
        self.wait_until(lambda: "could not be loaded" in self.element("animation-caption").text, "the animation's refusal")

        self.assertEqual(self.script(PRESS, ["export-sprites"]), [["Loading…", "true"]])
        self.wait_until(lambda: "could not be loaded" in self.element("message").text, "the failed load said")
        self.assertTrue(self.element("message").text.startswith(
            "The sprite tools could not be loaded, so nothing was made: "), self.element("message").text)
        self.assertTrue(self.element("message").text.endswith("Press the button again to try once more."))
        button = self.element("export-sprites")
        self.assertEqual((button.text, button.is_enabled(), button.get_attribute("aria-busy")),
                         ("Export sprites (.zip)", True, None))

        wasm.write_bytes(held)
        before = len(self.engine_fetches())
        self.assertEqual(self.script(PRESS, ["export-sprites", "contact-sheet", "export-sprites"]),
                         [["Loading…", "true"], ["Loading…", "true"], ["Loading…", "true"]])
        self.assert_export_is_the_sprite_tools(self.demo_folder())
        self.wait_for_downloads(["QZSHAPES-sheet.png"])
        self.assertEqual(self.element("message").text, "")
        self.assertEqual([self.element(id).text for id in ("export-sprites", "contact-sheet")],
                         ["Export sprites (.zip)", "Contact sheet"])
        # One load for the three presses: the program (asked for anew after a failure) and its module.
        self.assertEqual(sorted(self.engine_fetches()[before:]), [f"/{name}" for name in ENGINES])

    def test_after_a_visit_the_engines_buttons_work_with_the_server_stopped(self):
        server = self.serve(SITE)
        self.wait_until_kept_offline()
        self.open_demo()
        self.wait_until_engines_kept()
        server.stop()

        self.browser.refresh()
        self.wait_for_state("waiting")
        self.open_demo()
        self.element("export-sprites").click()
        self.assert_export_is_the_sprite_tools(self.demo_folder())
        self.wait_until(lambda: self.element("animation-caption").text.startswith("Type "), "the animation")


if __name__ == "__main__":
    unittest.main()
