#!/usr/bin/python3
"""Every name the page's build leaves out of the instrumentation of the
viewer's waits (ASYNCIFY_REMOVE, in tools/page/CMakeLists.txt) names
functions that the page links: a name that matches none any more, after a
rename, would leave those functions instrumented without a word, and the
page larger.

Usage: uninstrumented_names_test.py NM NAMES LIBRARY... (NAMES as the build
gives them, separated by commas; "*" stands for any characters)."""

import re
import subprocess
import sys


def functions(nm, libraries):
    listed = subprocess.run([nm, "--demangle", "--defined-only", *libraries], capture_output=True, text=True,
                            check=True).stdout
    return {line.split(" ", 2)[2] for line in listed.splitlines() if re.match(r"^[0-9a-f]+ [TtWw] ", line)}


def main():
    nm, names, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
    defined = functions(nm, libraries)
    if not defined:
        print(f"no functions found in {' '.join(libraries)}", file=sys.stderr)
        return 1
    missing = []
    for name in filter(None, names.split(",")):
        pattern = re.compile(".*".join(map(re.escape, name.split("*"))))
        matching = [function for function in defined if pattern.fullmatch(function)]
        print(f"{name}: {len(matching)} functions")
        if not matching:
            missing.append(name)
    for name in missing:
        print(f"{name} names no function that the page links", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
