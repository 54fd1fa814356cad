#!/usr/bin/env python3
"""Makes the browser build's site from what the link produced (popwave.js, popwave.wasm,
popwave.data) and the page's sources in web/:

  site/index.html               the page, naming this build's files (revalidated by servers)
  site/popwave.<hash>.js|wasm|data   the program and its data under content-hashed names
  site/<sound>.<hash>.wav       the files the page fetches after its first frame (--later)
  site/icon-<size>.<hash>.png   the icons, drawn from web/icon.svg with rsvg-convert
  site/manifest.webmanifest     the web app manifest (revalidated)
  site/sw.js                    the service worker, holding this build's id and file list
  site/build.json               the build id and every file's size, raw and compressed
  *.br, *.gz                    a precompressed copy beside every file that compresses

A file's name changes exactly when its bytes do, so a server may keep hashed files for a
year; the build id is a hash of every file, so a new build always brings a new worker.

  scripts/package-web.py --built build-web --web web --out build-web/site \
      [--later content/sounds --later-at /content/sounds]
  scripts/package-web.py --compress DIR      only precompress the files in DIR
"""

import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

PROGRAM_FILES = ("popwave.js", "popwave.wasm", "popwave.data")
# Plain icons at the sizes browsers ask for, one maskable one, and the home-screen icon iOS
# takes from the page (it reads no manifest icons).
ICONS = (
    ("icon-192", 192, "any"),
    ("icon-512", 512, "any"),
    ("icon-maskable-512", 512, "maskable"),
    ("apple-touch-icon", 180, None),
)
COMPRESSED_SUFFIXES = (".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".svg", ".txt", ".script", ".wav")


def fail(message):
    print(f"package-web: {message}", file=sys.stderr)
    sys.exit(1)


def digest(data, length=10):
    return hashlib.sha256(data).hexdigest()[:length]


def hashed_name(name, data):
    stem, dot, extension = name.partition(".")
    return f"{stem}.{digest(data)}.{extension}" if dot else f"{name}.{digest(data)}"


def compress(path):
    """Writes path.br (brotli, best) and path.gz (gzip, best, no time stamp); returns the sizes."""
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, compresslevel=9, mtime=0))
    subprocess.run(["brotli", "--quality=11", "--force", "--output=" + path + ".br", path], check=True)
    return {"raw": len(data), "gz": os.path.getsize(path + ".gz"), "br": os.path.getsize(path + ".br")}


def compress_folder(folder):
    sizes = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name.endswith(COMPRESSED_SUFFIXES):
            sizes[name] = compress(path)
    return sizes


def render_icons(svg, out):
    names = {}
    for stem, size, _ in ICONS:
        scratch = os.path.join(out, stem + ".png")
        subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--output", scratch, svg], check=True)
        with open(scratch, "rb") as f:
            data = f.read()
        names[stem] = hashed_name(stem + ".png", data)
        os.replace(scratch, os.path.join(out, names[stem]))
    return names


def fill(template, values):
    """Replaces each {{KEY}} of template; a key left over or missing is a mistake in the page."""
    for key, value in values.items():
        marker = "{{" + key + "}}"
        if marker not in template:
            fail(f"the template has no {marker}")
        template = template.replace(marker, value)
    if "{{" in template:
        fail("the template has a marker that nothing fills: " + template[template.index("{{") :][:40])
    return template


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def copy_later_files(folder, mount, out):
    """The files of folder under hashed names in out; returns {path in the page: site file}."""
    later = {}
    if not folder:
        return later
    if not os.path.isdir(folder):
        fail(f"{folder} (--later) is no folder")
    for name in sorted(os.listdir(folder)):
        source = os.path.join(folder, name)
        if not os.path.isfile(source):
            continue
        with open(source, "rb") as f:
            data = f.read()
        hashed = hashed_name(name, data)
        shutil.copyfile(source, os.path.join(out, hashed))
        later[mount.rstrip("/") + "/" + name] = hashed
    return later


def package(built, web, out, later_folder=None, later_mount=None):
    for tool in ("brotli", "rsvg-convert"):
        if not shutil.which(tool):
            fail(f"{tool} is missing (Debian: {'brotli' if tool == 'brotli' else 'librsvg2-bin'}); scripts/build-web.sh installs it")
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    names = {}
    for name in PROGRAM_FILES:
        source = os.path.join(built, name)
        if not os.path.isfile(source):
            fail(f"{source} is missing: link the game first")
        with open(source, "rb") as f:
            data = f.read()
        names[name] = hashed_name(name, data)
        shutil.copyfile(source, os.path.join(out, names[name]))
    icons = render_icons(os.path.join(web, "icon.svg"), out)
    later = copy_later_files(later_folder, later_mount or "", out)

    manifest = json.loads(read(os.path.join(web, "manifest.webmanifest")))
    manifest["icons"] = [
        {"src": icons[stem], "sizes": f"{size}x{size}", "type": "image/png", "purpose": purpose}
        for stem, size, purpose in ICONS
        if purpose
    ]
    write(os.path.join(out, "manifest.webmanifest"), json.dumps(manifest, indent=2) + "\n")

    # The build id covers every file the worker caches and the page's and worker's sources.
    precached = sorted(list(names.values()) + list(icons.values()) + list(later.values()) + ["manifest.webmanifest"])
    page_template = read(os.path.join(web, "index.html"))
    worker_template = read(os.path.join(web, "sw.js"))
    identity = hashlib.sha256()
    for name in precached:
        with open(os.path.join(out, name), "rb") as f:
            identity.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    identity.update(page_template.encode() + b"\0" + worker_template.encode())
    build = identity.hexdigest()[:12]
    # The page maps the names the program asks for to this build's files.
    page_files = {name: names[name] for name in ("popwave.wasm", "popwave.data")}
    page = fill(
        page_template,
        {
            "BUILD": build,
            "SCRIPT": names["popwave.js"],
            "WASM": names["popwave.wasm"],
            "DATA": names["popwave.data"],
            "FILES": json.dumps(page_files),
            "LATER": json.dumps(later),
            "TOUCH_ICON": icons["apple-touch-icon"],
        },
    )
    write(os.path.join(out, "index.html"), page)
    worker = fill(worker_template, {"BUILD": build, "FILES": json.dumps(["./"] + precached)})
    write(os.path.join(out, "sw.js"), worker)

    sizes = compress_folder(out)
    for name in os.listdir(out):
        if name.endswith(".png"):
            sizes[name] = {"raw": os.path.getsize(os.path.join(out, name))}
    # What the first menu needs: the page, the program and its data (the manifest, icons and
    # worker come after it, and only once).
    first_menu = ["index.html"] + [names[name] for name in PROGRAM_FILES]
    summary = {
        "build": build,
        "files": names,
        "icons": icons,
        "firstMenu": first_menu,
        "firstMenuBrotliBytes": sum(sizes[name]["br"] for name in first_menu),
        "firstMenuGzipBytes": sum(sizes[name]["gz"] for name in first_menu),
        "later": later,
        "laterBrotliBytes": sum(sizes[name]["br"] for name in later.values()),
        "sizes": sizes,
    }
    write(os.path.join(out, "build.json"), json.dumps(summary, indent=2) + "\n")
    print(
        f"package-web: build {build} in {out}: the first menu needs {summary['firstMenuBrotliBytes']} bytes "
        f"with brotli, {summary['firstMenuGzipBytes']} with gzip; {len(later)} files after the first frame, "
        f"{summary['laterBrotliBytes']} bytes with brotli"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--built", help="the folder the link wrote popwave.js, .wasm and .data to")
    parser.add_argument("--web", help="the page's sources (web/)")
    parser.add_argument("--out", help="the site folder to make (emptied first)")
    parser.add_argument("--later", metavar="DIR", help="files the page fetches after its first frame")
    parser.add_argument("--later-at", metavar="PATH", help="the folder of the page's file system they go to")
    parser.add_argument("--compress", metavar="DIR", help="only precompress the files in DIR")
    args = parser.parse_args()
    if args.compress:
        compress_folder(args.compress)
        return 0
    if not (args.built and args.web and args.out):
        parser.error("--built, --web and --out are needed (or --compress DIR)")
    if bool(args.later) != bool(args.later_at):
        parser.error("--later and --later-at go together")
    package(args.built, args.web, args.out, args.later, args.later_at)
    return 0


if __name__ == "__main__":
    sys.exit(main())
