#!/usr/bin/env python3
"""Every path named in backticks in the READMEs and docs/*.md exists.

Usage: check_doc_paths.py <source root>. Prints each missing path as "doc:line: `path`" and
exits 1 when there is one.

What counts as a path: a backticked span of path characters that contains a "/" (its last
part without an extension or with one of TREE_EXTENSIONS), or without one ends with one of
SOURCE_EXTENSIONS. Left out, as naming no file of the tree: spans with a placeholder or a glob
(<program>, *.cpp, {a,b}, ?), options and expressions (=, :, |, $, quotes, ...), absolute
paths (/dev/sg*, /tmp/...), the home folder (~), build output (build/...), media types
(application/...), files of other kinds (links.txt beside a program, libwnaspi32.so,
screenshots: made at build or run time) and the few run-time names in RUN_TIME_NAMES. Fenced
code blocks are skipped.

Where a path is looked for: beside the document, then in each folder above it up to the root;
a name without an extension also with a source extension (`app/MainFrame` for MainFrame.h and
.cpp); last, as the end of a path anywhere in the tree, since a README names the files of its
neighbours by their short names. A path ending in "/" must be a folder.
"""
import os
import re
import sys

SOURCE_EXTENSIONS = (".cpp", ".h", ".py", ".cmake", ".sh", ".md")
TREE_EXTENSIONS = SOURCE_EXTENSIONS + (".txt", ".rc", ".htm", ".ini", ".json", ".supp", ".in")
MEDIA_TYPES = ("application", "audio", "image", "text", "video")
# Names of folders and functions the programs make or use at run time, not in the tree.
RUN_TIME_NAMES = {"compact-disc-suite/", "fuzz/held/", "Begin/Defer/EndDeferWindowPos"}
NOT_IN_A_PATH = re.compile(r"[\s<>*?{}\[\]=:|$\"'(),;&!@#%^+\\…]")
PATH_CHARS = re.compile(r"^[\w.\-/]+$")
SPAN = re.compile(r"`([^`\n]+)`")
FENCE = re.compile(r"^(```|~~~).*?^\1[^\n]*$", re.M | re.S)
SKIPPED_DIRS = {"build", "node_modules"}


def documents(root):
    """The READMEs of the tree and docs/*.md, relative to root, sorted."""
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if not d.startswith(".") and not (rel == "." and d in SKIPPED_DIRS)]
        for name in files:
            path = os.path.normpath(os.path.join(rel, name))
            if name == "README.md" or (os.path.dirname(path) == "docs" and name.endswith(".md")):
                found.append(path)
    return sorted(found)


def is_path(span):
    """Whether a backticked span names a file or folder of the tree (see the module's comment)."""
    if NOT_IN_A_PATH.search(span) or not PATH_CHARS.match(span) or span in RUN_TIME_NAMES:
        return False
    if span.startswith(("/", "~", "-")) or "//" in span:
        return False
    if span.startswith(".") and not span.startswith(("./", "../")):
        return False
    parts = span.rstrip("/").split("/")
    if parts[0] == "build" or (len(parts) > 1 and parts[0] in MEDIA_TYPES):
        return False
    extension = os.path.splitext(parts[-1])[1]
    if len(parts) > 1 or span.endswith("/"):
        return extension == "" or extension in TREE_EXTENSIONS
    return extension in SOURCE_EXTENSIONS


def paths_in(text):
    """(line, path) for each path in backticks outside fenced code blocks."""
    text = FENCE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    for match in SPAN.finditer(text):
        span = match.group(1).strip()
        if is_path(span):
            yield text.count("\n", 0, match.start()) + 1, span


def tree_index(root):
    """Every file and folder of the tree, relative to root, with "/" ends for folders."""
    index = set()
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if not d.startswith(".") and not (rel == "." and d in SKIPPED_DIRS)]
        prefix = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        index.update(prefix + d + "/" for d in dirs)
        index.update(prefix + f for f in files)
    return index


def exists(index, doc, path):
    """Whether path, named in doc, is in the tree (see the module's comment)."""
    wanted = [path] if os.path.splitext(path.rstrip("/"))[1] or path.endswith("/") else [
        path, path + "/"] + [path + e for e in SOURCE_EXTENSIONS]
    folder = os.path.dirname(doc).replace(os.sep, "/")
    while True:
        prefix = folder + "/" if folder else ""
        if any(os.path.normpath(prefix + w).replace(os.sep, "/") + ("/" if w.endswith("/") else "")
               in index for w in wanted):
            return True
        if not folder:
            break
        folder = os.path.dirname(folder)
    return any(entry.endswith("/" + w) for entry in index for w in wanted)


def missing(root):
    """(document, line, path) for each path named in a document that is not in the tree."""
    index = tree_index(root)
    result = []
    for doc in documents(root):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            text = f.read()
        for line, path in paths_in(text):
            if not exists(index, doc, path):
                result.append((doc, line, path))
    return result


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = missing(root)
    for doc, line, path in problems:
        print(f"{doc}:{line}: `{path}` does not exist")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
