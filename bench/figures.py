#!/usr/bin/python3
"""Every figure of docs/performance.md, measured in one run and written there.

Each section of SECTIONS below is one line: the name of its block in
docs/performance.md (between "<!-- figures: NAME -->" and
"<!-- /figures -->"), what it runs, and which figures it writes. A section
runs one after the other, alone; the machine's load average (over the last
minute) is read before and after it and written under its figures, with
the cores the machine has, so that each figure stands with the load it was
measured under. A block that docs/performance.md lacks is printed instead,
to be put where it belongs; a section whose program is not built, or
fails, is passed over, its block left as it was (the run says which failed,
and fails at its end). The last section, "goals", measures
nothing: it sets each goal beside its figure as the sections' last run
kept it, with the load that section's block states.

Usage: bench/figures.py [--build DIR] [--only NAME,...] [--print]
  --build DIR: the release build (build/release unless told otherwise)
  --only: run those sections alone
  --print: print the blocks instead of writing docs/performance.md
The raw output of each section is kept in DIR/figures/NAME.json (or .txt).
"""

import argparse
import datetime
import json
import os
import pathlib
import re
import statistics
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
DOCUMENT = ROOT / "docs" / "performance.md"


class SectionFailed(Exception):
    """A section's program failed: its block is left as it was, and the run goes on to the next."""


class Column:
    """A column of a benchmark's table: a counter (or "time", the benchmark's own), in a format."""

    def __init__(self, header, key, form="{:.3g}"):
        self.header, self.key, self.form = header, key, form

    def cell(self, run):
        if self.key == "time":
            return f"{run['real_time']:.3g} {run['time_unit'].replace('us', 'µs')}"
        if self.key == "label":
            return run.get("label", "")
        value = run.get(self.key)
        return "" if value is None else self.form.format(value)


def time_column(header="time"):
    return Column(header, "time")


def ms(header, key):
    return Column(header, key, "{:.0f} ms")


def mb(header, key):
    return Column(header, key, "{:.2f} MB")


def ratio(header, key):
    return Column(header, key, "{:.3f}")


def row_name(name):
    """A benchmark's row, as "jobs:8/shm:0": its name less the function and Google Benchmark's own parts."""
    parts = [part for part in name.split("/")[1:]
             if not part.startswith(("iterations:", "manual_time", "real_time", "repeats:"))]
    return "/".join(re.sub(r"_(median|mean|stddev|cv)$", "", part) for part in parts)


class Benchmark:
    """Runs qzgfx_bench on the benchmarks that the filter names; a table of the medians of its repetitions."""

    def __init__(self, pattern, columns, repetitions=5, environment=None):
        self.pattern, self.columns, self.repetitions = pattern, columns, repetitions
        self.environment = environment or {}

    def program(self, build):
        return build / "bench" / "qzgfx_bench"

    def run(self, build, keep):
        out = keep.with_suffix(".json")
        command = [str(self.program(build)), f"--benchmark_filter={self.pattern}", f"--benchmark_out={out}",
                   "--benchmark_out_format=json", f"--benchmark_repetitions={self.repetitions}",
                   "--benchmark_report_aggregates_only=true"]
        ran = subprocess.run(command, capture_output=True, text=True, env=dict(os.environ, **self.environment))
        if ran.returncode != 0:
            raise SectionFailed(f"{' '.join(command)} failed:\n{ran.stderr}")
        runs = [run for run in json.loads(out.read_text())["benchmarks"]
                if run.get("aggregate_name", "median") == "median" and "error_occurred" not in run]
        lines = ["| Benchmark | " + " | ".join(column.header for column in self.columns) + " |",
                 "|---" * (len(self.columns) + 1) + "|"]
        for run in runs:
            name = run.get("run_name", run["name"])
            label = f"`{name.split('/')[0]}` {row_name(name)}".rstrip() if "/" in name else f"`{name}`"
            lines.append(f"| {label} | " + " | ".join(column.cell(run) for column in self.columns) + " |")
        what = "median of" if self.repetitions > 1 else "one run of"
        return "\n".join(lines) + f"\n\n({what} {self.repetitions}: `qzgfx_bench --benchmark_filter='{self.pattern}'" + \
            (f" --benchmark_repetitions={self.repetitions}`" if self.repetitions > 1 else "`") + \
            "".join(f" with {name}={value}" for name, value in self.environment.items()) + ")"


class Script:
    """Runs a script of bench/ with the build's folder where it asks for it; its output as it prints it."""

    def __init__(self, script, arguments, needs=None):
        self.script, self.arguments, self.needs = script, arguments, needs

    def program(self, build):
        """What the script measures: a file of the build (BUILD/...) or of the checkout."""
        if self.needs is None:
            return ROOT / self.script
        return build / self.needs[len("BUILD/"):] if self.needs.startswith("BUILD/") else ROOT / self.needs

    def run(self, build, keep):
        arguments = [str(build) if argument == "BUILD" else argument for argument in self.arguments]
        ran = subprocess.run([sys.executable, str(ROOT / self.script), *arguments], capture_output=True, text=True)
        if ran.returncode != 0:
            raise SectionFailed(f"{self.script} failed:\n{ran.stderr}")
        output = ran.stdout
        keep.with_suffix(".txt").write_text(output)
        # The script's own lines, as it printed them, kept apart from the document's prose.
        return "```\n" + output.strip() + "\n```\n\n(`" + " ".join([self.script, *self.arguments]) + "`)"


class Goal:
    """A goal: a counter of one row of a section's benchmark, and the most it may be."""

    def __init__(self, what, section, benchmark, row, counter, most):
        self.what, self.section, self.benchmark, self.row = what, section, benchmark, row
        self.counter, self.most = counter, most


class Goals:
    """Each goal beside its figure as the section's last run measured it, with the load its block states.

    It measures nothing itself: it reads what the sections kept (DIR/figures/NAME.json) and the load
    lines of their blocks, so it runs after them."""

    measures = False

    def __init__(self, goals):
        self.goals = goals

    def program(self, build):
        return ROOT / "bench" / "figures.py"

    def run(self, build, keep):
        document = DOCUMENT.read_text()
        lines = ["| Goal | at most | measured | met | measured under |", "|---|---|---|---|---|"]
        for goal in self.goals:
            load = re.search(rf"^<!-- figures: {re.escape(goal.section)} -->\n(?:(?!<!-- figures: ).)*?"
                             r"Measured by `bench/figures.py` on ([-0-9]+), on \d+ cores, at a load average of "
                             r"([.0-9]+) before and ([.0-9]+) after", document, re.S | re.M)
            # A figure stands only with the load its block says it was measured under.
            value = self.figure(build, goal) if load else None
            under = f"a load of {load[2]} to {load[3]}, {load[1]}" if load else "not measured yet"
            shown = "" if value is None else f"{value:.3f}"
            met = "" if value is None else ("yes" if value <= goal.most else "no")
            lines.append(f"| {goal.what} (`{goal.counter}`, {goal.section}) | {goal.most} | {shown} | {met} | {under} |")
        return "\n".join(lines)

    @staticmethod
    def figure(build, goal):
        kept = build / "figures" / f"{goal.section}.json"
        try:
            runs = json.loads(kept.read_text())["benchmarks"]
        except (OSError, ValueError):
            # Not measured, or a run stopped while it wrote its output.
            return None
        for run in runs:
            name = run.get("run_name", run["name"])
            if (run.get("aggregate_name", "median") == "median" and name.split("/")[0] == goal.benchmark
                    and row_name(name) == goal.row):
                return run.get(goal.counter)
        return None


EXPORT_COLUMNS = [ms("export", "export_ms"), ms("libpng alone", "libpng_ms"), ratio("to libpng", "export_to_libpng"),
                  ms("making the files", "floor_ms"), ratio("to making the files", "export_to_floor"),
                  mb("PNGs", "png_MB"), mb("libpng's", "libpng_MB"), ratio("bytes to libpng's", "bytes_to_libpng")]
SETTINGS_COLUMNS = [Column("setting", "label"), ms("time", "ms"), ms("reference", "reference_ms"),
                    ratio("time to reference", "time_to_reference"), mb("bytes", "MB"),
                    ratio("bytes to reference", "bytes_to_reference")]
SHEET_COLUMNS = [ms("sheet", "sheet_ms"), ms("libpng, one picture", "libpng_ms"), ratio("to libpng", "sheet_to_libpng"),
                 mb("pages", "sheet_MB"), mb("as RGB before", "before_MB"), ratio("bytes to before", "bytes_to_before"),
                 Column("pages", "pages", "{:.0f}"), Column("jobs", "jobs", "{:.0f}")]
DAMAGED_COLUMNS = [Column(f"{archive} {what}", f"{archive}_{key}", form)
                   for archive in ("demo", "shared", "raised")
                   for what, key, form in (("time", "ms", "{:.1f} ms"), ("written", "written_KB", "{:.0f} KB"),
                                           ("per KB to demo", "per_KB_to_demo", "{:.3g}"),
                                           ("per record to demo", "per_record_to_demo", "{:.3g}"))]

# One line a benchmark: its block's name, and what it runs.
SECTIONS = [
    ("draw-frame", Benchmark("DrawFrame", [time_column("DrawFrame"), Column("bound", "bound_us", "{:.2g} µs"),
                                           ratio("x_bound", "x_bound")])),
    ("game-sized-export", Benchmark("GameSizedExport", EXPORT_COLUMNS + [Column("jobs", "jobs", "{:.0f}")], 3)),
    ("export-png-settings", Benchmark("ExportPngSettings", SETTINGS_COLUMNS, 1)),
    ("game-sized-sheet", Benchmark("GameSizedSheet", SHEET_COLUMNS, 3)),
    ("sheet-png-settings", Benchmark("SheetPngSettings", SETTINGS_COLUMNS, 1)),
    ("whole-viewer", Benchmark("StartUpToFirstFrame|DemoShapesSweep|StepThroughFrames",
                               [time_column(), Column("frames", "frames", "{:.0f}")])),
    ("demo-export", Benchmark("ExportDemoShapes", EXPORT_COLUMNS[:3] + EXPORT_COLUMNS[5:])),
    ("claims-more", Benchmark("CostWhat", DAMAGED_COLUMNS, 3)),
    ("import-memory", Benchmark("ImportMemory", [mb("JSON", "manifest_MB"), mb("archive", "archive_MB"),
                                                 mb("memory", "memory_MB"), ratio("to the archive", "memory_to_archive"),
                                                 ratio("to the JSON", "memory_to_manifest")], 1)),
    ("bmp-ext4", Benchmark("Save|Batch", [time_column(), ratio("vs_fwrite", "vs_fwrite")])),
    ("bmp-shm", Benchmark("Save|Batch", [time_column(), ratio("vs_fwrite", "vs_fwrite")],
                          environment={"TMPDIR": "/dev/shm"})),
    ("window", Script("bench/window_figures.py", ["BUILD", "10", "3"], needs="BUILD/src/platform/sdl/qzgfx")),
    ("page", Script("bench/page_figures.py", ["20", "--then-loaded", "8"], needs="build/web/site/index.html")),
    ("goals", Goals([
        Goal("the export, 1 job, to libpng on one thread", "game-sized-export", "BM_GameSizedExportAgainstLibpng",
             "jobs:1/shm:0", "export_to_libpng", 0.75),
        Goal("the export, 8 jobs, to making its files", "game-sized-export", "BM_GameSizedExportAgainstLibpng",
             "jobs:8/shm:0", "export_to_floor", 1.3),
        Goal("the export's PNGs, to libpng's", "game-sized-export", "BM_GameSizedExportAgainstLibpng",
             "jobs:1/shm:0", "bytes_to_libpng", 0.75),
        Goal("the sheet, to libpng on one picture", "game-sized-sheet", "BM_GameSizedSheetAgainstLibpng", "",
             "sheet_to_libpng", 0.07),
        Goal("the sheet's pages, to their bytes as RGB", "game-sized-sheet", "BM_GameSizedSheetAgainstLibpng", "",
             "bytes_to_before", 0.6),
        Goal("the demo's export, ext4, to libpng", "demo-export", "BM_ExportDemoShapesAgainstLibpng", "shm:0",
             "export_to_libpng", 1.5),
        Goal("the demo's export, /dev/shm, to libpng", "demo-export", "BM_ExportDemoShapesAgainstLibpng", "shm:1",
             "export_to_libpng", 1.5),
        Goal("an S save, ext4, to fwrite", "bmp-ext4", "BM_SaveAsBmp", "", "vs_fwrite", 3),
        Goal("a batch run, ext4, to fwrite", "bmp-ext4", "BM_BatchExport", "", "vs_fwrite", 3),
        Goal("an S save, /dev/shm, to fwrite", "bmp-shm", "BM_SaveAsBmp", "", "vs_fwrite", 3),
        Goal("a batch run, /dev/shm, to fwrite", "bmp-shm", "BM_BatchExport", "", "vs_fwrite", 3),
    ])),
]


def load_average():
    return os.getloadavg()[0]


def measure(name, section, build):
    keep = build / "figures" / name
    keep.parent.mkdir(parents=True, exist_ok=True)
    before = load_average()
    figures = section.run(build, keep)
    after = load_average()
    if not getattr(section, "measures", True):
        return figures
    cores = os.cpu_count()
    today = datetime.date.today().isoformat()
    return (f"{figures}\n\nMeasured by `bench/figures.py` on {today}, on {cores} cores, at a load average of "
            f"{before:.1f} before and {after:.1f} after (over the last minute).")


def write_block(document, name, block):
    """The document with the block's figures in place of those it held; None where it has no such block."""
    # The block's lines: from its opening line to the next closing one, crossing no other block's opening.
    pattern = re.compile(rf"^<!-- figures: {re.escape(name)} -->\n(?:(?!<!-- figures: ).)*?^<!-- /figures -->$",
                         re.S | re.M)
    if not pattern.search(document):
        return None
    return pattern.sub(lambda _: f"<!-- figures: {name} -->\n{block}\n<!-- /figures -->", document, count=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build" / "release")
    parser.add_argument("--only", default="")
    parser.add_argument("--print", action="store_true")
    options = parser.parse_args()
    build = options.build.resolve()
    wanted = [name for name in options.only.split(",") if name]
    unknown = set(wanted) - {name for name, _ in SECTIONS}
    if unknown:
        parser.error("no section " + ", ".join(sorted(unknown)))
    document = DOCUMENT.read_text()
    failed = []
    for name, section in SECTIONS:
        if wanted and name not in wanted:
            continue
        if not section.program(build).exists():
            print(f"{name}: passed over, {section.program(build)} is not built", file=sys.stderr)
            continue
        doing = "measuring" if getattr(section, "measures", True) else "writing"
        print(f"{name}: {doing} (load average {load_average():.1f})", file=sys.stderr)
        try:
            block = measure(name, section, build)
        except SectionFailed as failure:
            print(f"{name}: {failure}", file=sys.stderr)
            failed.append(name)
            continue
        written = None if options.print else write_block(document, name, block)
        if written is None:
            print(f"<!-- figures: {name} -->\n{block}\n<!-- /figures -->\n")
        else:
            document = written
            DOCUMENT.write_text(document)
    if failed:
        sys.exit("failed, their blocks left as they were: " + ", ".join(failed))


if __name__ == "__main__":
    main()
