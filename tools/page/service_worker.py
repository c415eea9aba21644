#!/usr/bin/python3
"""Writes the page's service worker for one build: service_worker.py
TEMPLATE OUT SITE FILE... puts into TEMPLATE's @FILES@ each FILE of the
site folder SITE with its integrity (sha256, as a browser checks it), and
into @BUILD@ a hash of them all, which names the worker's cache: a new
build is a new worker with a cache of its own."""

import base64
import hashlib
import json
import pathlib
import sys


def main():
    template, out, site, names = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]), \
        sorted(sys.argv[4:])
    files = {}
    for name in names:
        digest = hashlib.sha256((site / name).read_bytes()).digest()
        files[name] = "sha256-" + base64.b64encode(digest).decode()
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    text = template.read_text().replace("@BUILD@", build).replace("@FILES@", json.dumps(files, indent=2))
    out.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
