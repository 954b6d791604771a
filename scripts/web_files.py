#!/usr/bin/env python3
"""web_files.py OUT SW_TEMPLATE: the page's files.json and sw.js in build-web/ (scripts/web.sh).

files.json lists every file of the page with its size and names the build by a version, the
hash of the files' names and contents, so that the same files give the same version; sw.js is
the service worker with that list in it, so that a new build is a new worker that caches the new
files under the new version's name.
"""
import hashlib
import json
import os
import sys

MARKER = "const kBuild = {};"


def page_files(out):
    names = []
    for folder, subfolders, files in os.walk(out):
        subfolders[:] = [name for name in subfolders if not name.startswith(".")]
        for name in files:
            if name.endswith((".gz", ".br")) or name in ("sw.js", "files.json"):
                continue
            names.append(os.path.relpath(os.path.join(folder, name), out).replace(os.sep, "/"))
    return sorted(names)


def main():
    out, template = sys.argv[1], sys.argv[2]
    digest = hashlib.sha256()
    sizes = {}
    for name in page_files(out):
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        digest.update(name.encode() + b"\0" + len(data).to_bytes(8, "little") + data)
        sizes[name] = len(data)
    build = {"version": digest.hexdigest()[:16], "files": sizes}
    with open(os.path.join(out, "files.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(build, sort_keys=True, indent=1) + "\n")
    with open(template, encoding="utf-8") as f:
        worker = f.read()
    if MARKER not in worker:
        sys.exit(f"web: {template} has no line {MARKER}")
    with open(os.path.join(out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker.replace(MARKER, f"const kBuild = {json.dumps(build, sort_keys=True)};"))


if __name__ == "__main__":
    main()
