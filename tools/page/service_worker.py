#!/usr/bin/python3
"""Writes the page's service worker for one build into the site folder:
service_worker.py TEMPLATE SITE [LATER...] puts into TEMPLATE's @FILES@
every file below SITE (but the worker) with its integrity (sha256, as a
browser checks it), into @LATER@ the names of the files, among them, that a
first visit keeps only once the page has used them (the engines), and into
@BUILD@ a hash of them all, which names the worker's cache: a new build is
a new worker with a cache of its own. Written as SITE/service-worker.js."""

import base64
import hashlib
import json
import pathlib
import sys

WORKER = "service-worker.js"


def main():
    template, site, later = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3:]
    out = site / WORKER
    files = {}
    for path in sorted(site.rglob("*")):
        if path.is_file() and path != out:
            digest = hashlib.sha256(path.read_bytes()).digest()
            files[path.relative_to(site).as_posix()] = "sha256-" + base64.b64encode(digest).decode()
    unknown = [name for name in later if name not in files]
    if unknown:
        print(f"service_worker.py: the site has no {', '.join(unknown)}", file=sys.stderr)
        return 1
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    text = (template.read_text().replace("@BUILD@", build).replace("@FILES@", json.dumps(files, indent=2))
            .replace("@LATER@", json.dumps(later)))
    out.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
