#!/usr/bin/python3
"""The Windows programs under wine write byte for byte what the native ones
write: qzgfx-mkdemo's demo folder, and qzgfx-replay's and qzgfx-sprites'
files on the demo and on each of the tests' damaged archives (the fuzz
seeds, which the native build writes from the tests' own fixtures), with the
same exit statuses.

Usage: same_as_native.py NATIVE_BUILD WINDOWS_BUILD WINE_RUN
"""

import concurrent.futures
import filecmp
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = {
    "mkdemo": "tools/mkdemo/qzgfx-mkdemo",
    "replay": "tools/replay/qzgfx-replay",
    "sprites": "tools/sprites/qzgfx-sprites",
}
# Frames stepped through, panels opened, a tag saved and a batch run.
KEYS = ["Right"] * 5 + ["]", "I", "Esc", "End", "T", "Right", "T", "F", "2", "T",
                        "V", "type:batch", "Enter", "S", "type:saved", "Enter"]
RUNS = [
    ("replay", ["--screen", "screen.png", "--text", "screen.txt", "--tones", "tones.txt",
                "--screen-palette", "palette.bin"] + KEYS),
    ("sprites", ["--quiet", "export", "--archive", "all"]),
    ("sprites", ["--quiet", "sheet", "--archive", "shapes", "sheet.png"]),
    ("sprites", ["--quiet", "anim", "anims"]),
    ("sprites", ["--quiet", "import", "sprites/QZSHAPES.json", "REBUILT.FLX"]),
]
LIMIT_SECONDS = 120


def main():
    native_build, windows_build, wine_run = (pathlib.Path(argument).resolve() for argument in sys.argv[1:4])

    def native(program, arguments, folder):
        command = [str(native_build / PROGRAMS[program])] + arguments
        return subprocess.run(command, cwd=folder, capture_output=True, timeout=LIMIT_SECONDS)

    def windows(program, arguments, folder):
        command = [str(wine_run), str(windows_build / (PROGRAMS[program] + ".exe"))] + arguments
        return subprocess.run(command, cwd=folder, capture_output=True, timeout=LIMIT_SECONDS)

    problems = {}
    with tempfile.TemporaryDirectory(prefix="qzgfx-windows-") as work:
        work = pathlib.Path(work)
        found = []
        for name, run in (("native", native), ("windows", windows)):
            ran = run("mkdemo", [name + "-demo"], work)
            if ran.returncode != 0:
                found.append(f"{name} qzgfx-mkdemo exited with {ran.returncode}: {ran.stderr!r}")
        problems["the demo folder"] = found + differences(work / "native-demo", work / "windows-demo")

        games = {"demo": work / "native-demo"}
        seeds = native_build / "fuzz" / "seeds"
        for kind in ("archive", "sprites-export"):
            for seed in sorted((seeds / kind).iterdir()):
                if not seed.name.startswith("demo-"):
                    games[f"{kind}/{seed.name}"] = seed

        def compare(game, source):
            folders = {}
            for name in ("native", "windows"):
                folder = work / game / name
                shutil.copytree(work / "native-demo", folder)
                if source.is_file():
                    shutil.copyfile(source, folder / "STATIC" / "QZSHAPES.FLX")
                folders[name] = folder
            found = []
            for program, arguments in RUNS:
                ran = (native(program, arguments, folders["native"]), windows(program, arguments, folders["windows"]))
                if ran[0].returncode != ran[1].returncode:
                    found.append(f"qzgfx-{program} {' '.join(arguments[:3])} exited with {ran[0].returncode} "
                                 f"natively and {ran[1].returncode} on Windows, saying {ran[1].stderr!r}")
            return found + differences(folders["native"], folders["windows"])

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for game, found in zip(games, pool.map(lambda item: compare(*item), games.items())):
                problems[game] = found

    failed = [what for what, found in problems.items() if found]
    for what in failed:
        for problem in problems[what]:
            print(f"{what}: {problem}")
    print(f"{len(problems) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


def differences(native, windows):
    """The files that are not byte for byte the same in the two folders."""
    found = []

    def walk(comparison, below):
        for name in comparison.left_only + comparison.right_only:
            found.append(f"{below / name} is written by one of the two only")
        for name in comparison.common_files:
            if not filecmp.cmp(pathlib.Path(comparison.left) / name, pathlib.Path(comparison.right) / name,
                               shallow=False):
                found.append(f"{below / name} differs")
        for name, sub in comparison.subdirs.items():
            walk(sub, below / name)

    walk(filecmp.dircmp(native, windows), pathlib.PurePosixPath("."))
    return found


if __name__ == "__main__":
    os.environ.setdefault("WINEDEBUG", "-all")
    sys.exit(main())
