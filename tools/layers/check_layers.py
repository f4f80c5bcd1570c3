#!/usr/bin/env python3
"""Checks the #include lines of the tree against the layers: each folder may include only the
folders its rule allows. Prints every include that breaks a rule and fails.

    check_layers.py [root]        (default: the tree this script is in)

A file belongs to the longest folder of RULES that holds it. A quoted include is resolved
beside the including file first, then from the root (the build's include path). A rule names
folders and single files; a file of a folder may always include its own folder. Files under a
tests/, fuzz/ or bench/ folder also get TEST_EXTRA and may use Qt and the system's headers.
"""
import os
import re
import sys

PROGRAMS = ["videocd", "labelapp", "datadisc", "audiocd"]
# The CD codec (sector framing, EDC and ECC, sub-channel Q, CD-TEXT packs) of the simulated
# drives and the imager.
CODEC = "platform/cdcodec"
PLATFORM = ["platform/win", "platform/aspi", "platform/mfc", "platform/outside", CODEC]

# The class library without its windows: the core (platform_mfc_core: strings, objects,
# collections, files, archives, resource tables) and the drawing side (platform_gdi).
MFC_CORE = ["platform/mfc/afxstr.h", "platform/mfc/afxobj.h", "platform/mfc/afxcoll.h",
            "platform/mfc/afxfile.h", "platform/mfc/afxarch.h", "platform/mfc/OleDateTime.h",
            "platform/mfc/ResourceTables.h"]
DRAWING = ["platform/mfc/gdi", "platform/mfc/afxtypes.h"]

# The S/VCD burner's model (videocd_model): project and disc-job road, no windows.
VIDEOCD_MODEL = ["videocd/project", "videocd/jobs", "engine", "platform/win",
                 "platform/outside/MjpgTools.h", "platform/outside/VcdImager.h"] + MFC_CORE

# The engine's areas, lowest first: an area includes only areas before it (each is a library
# of its own, see engine/CMakeLists.txt).
W = "platform/win"
ENGINE_AREAS = {
    "engine/core": [W],
    "engine/scsi": ["engine/core", W, "platform/aspi/wnaspi32.h"],
    "engine/encode": ["engine/core", W],
    "engine/dialogs": [W],
    "engine/disc": ["engine/core", "engine/encode", W],
    "engine/cddb": ["engine/core", "engine/disc", W],
    # read/ is the reading half of the drivers' base class, in the drivers' library
    "engine/drivers": ["engine/core", "engine/scsi", "engine/encode", "engine/disc", W],
    "engine/read": ["engine/core", "engine/scsi", "engine/encode", "engine/disc", "engine/drivers", W],
    "engine/wav": ["engine/core", "engine/disc", "engine/dialogs", W],
    "engine/jobs": ["engine/core", "engine/scsi", "engine/encode", "engine/dialogs", "engine/disc",
                    "engine/cddb", "engine/drivers", "engine/read", "engine/wav", W],
}

RULES = {
    # platform: the Win32-shaped core at the bottom, the window layer and the ASPI layer on it,
    # the outside components on those.
    "platform/win": [],
    CODEC: [],
    "platform/aspi": ["platform/win", CODEC],
    "platform/mfc": ["platform/win"],
    "platform/outside": ["platform/win", "platform/mfc", CODEC],
    # engine: the Win32 core only; the ASPI layer is reached through LoadLibrary, with its
    # interface header. A folder of the engine is an area of ENGINE_AREAS.
    "engine": [],
    # writer: over the engine and the platform without the windows (of the outside components
    # its local files, the audio decoder and the standard-error capture); its hosted wrapper
    # adds them.
    "writer": ["engine", "platform/win", "platform/outside/LocalFiles.h", "platform/outside/audio",
               "platform/outside/ErrorCapture.h"],
    "writer/hosted": ["writer", "engine", "platform/win", "platform/outside", "platform/mfc"],
    # shared dialog components: the platform only; the Erase dialog also the hosted writer.
    "controls": ["platform/win", "platform/mfc", "platform/outside"],
    "controls/erase": ["controls", "writer", "platform/win", "platform/mfc", "platform/outside"],
    # the label document: drawing, strings, collections, files and archives, no windows and no
    # program; its document class stands on the window layer's CDocument.
    "labeldoc": ["platform/win"] + MFC_CORE + DRAWING,
    "labeldoc/docclass": ["labeldoc", "platform/win", "platform/mfc"],
    # the programs: shared layers and their own resources, never each other.
    "videocd/project": VIDEOCD_MODEL,
    "videocd/jobs": VIDEOCD_MODEL,
    "videocd": ["videocd/project", "videocd/jobs", "controls", "engine", "resources/morvell"] + PLATFORM,
    "labelapp": ["controls", "labeldoc", "resources/zelvane"] + PLATFORM,
    "datadisc": ["controls", "controls/erase", "writer", "resources/tessaly"] + PLATFORM,
    "audiocd": ["controls", "controls/erase", "writer", "resources/cantrel"] + PLATFORM,
    "resources": [],
    # shared test support: anything below the programs.
    "testing": ["engine", "writer", "controls", "labeldoc"] + PLATFORM,
    # build-time tools
    "tools": ["labeldoc", "platform/win", "platform/mfc"],
}

# Tests also use the shared test support and the simulated drives.
TEST_EXTRA = ["testing", "platform/aspi"]

# Test folders that reach further.
TEST_FOLDER_EXTRA = {
    # the engine's tests use every area
    "engine": ["engine"],
    # the engine's dialogs shown by the window layer
    "engine/dialogs/tests/gui": ["platform/mfc"],
    # labels printed through the window layer's print flow
    "labeldoc/print/tests": ["platform/mfc"],
    # the writer's tests and benchmarks run outside programs as the outside components do
    "writer": ["platform/outside/tests", "platform/outside/ChildProcess.h"],
}

# Single test files that reach further (each with its reason).
TEST_EXCEPTIONS = {
    # The skin kit's internals, checked by the components drawn with it.
    "platform/mfc/internal/Skin_p.h": ["videocd/controls/tests/", "controls/tests/"],
    "platform/mfc/internal/ImageLists_p.h": ["labelapp/gallery/tests/"],
}

# Outside platform/ (and the build tools and test support), no Qt and no system interface of
# Linux: programs and engine are written against platform/.
SYSTEM_FREE = re.compile(
    r"^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|q[a-z]+\.h|sys/.*|linux/.*|scsi/.*|netinet/.*|arpa/.*|"
    r"unistd\.h|fcntl\.h|poll\.h|pwd\.h|dlfcn\.h|pthread\.h|signal\.h|termios\.h|dirent\.h)$")
SYSTEM_FREE_EXEMPT = ["platform", "tools", "testing"]

# A header of platform/ that includes Qt or the system (itself or through another of its
# headers), or is named *_p.h, is private to the layer: code outside platform/ may not include
# it, tests only where TEST_EXCEPTIONS lists them (Qt and the system they may use directly).
PRIVATE_NAME = re.compile(r"_p\.h$")

SOURCE = (".h", ".hpp", ".cpp", ".cc", ".c")
SKIP_DIRS = {"build", ".git", ".ci"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def all_rules():
    rules = dict(RULES)
    rules.update(ENGINE_AREAS)
    return rules


def owner(path, rules):
    """The longest rule folder holding `path`, or None."""
    best = None
    for folder in rules:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def within(target, entry):
    return target == entry or target.startswith(entry + "/")


def is_test(path):
    return any(part in ("tests", "fuzz", "bench") for part in path.split("/")[:-1])


def sources(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(d for d in dirnames
                             if not (rel_dir == "." and d in SKIP_DIRS) and not d.startswith("."))
        for name in sorted(filenames):
            if name.endswith(SOURCE):
                yield os.path.normpath(os.path.join(rel_dir, name))


def resolve(path, name, files):
    """The tree file a quoted include of `path` names, or None (a generated header)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
    target = beside if beside in files else os.path.normpath(name)
    return target if target in files else None


def private_headers(root, files, includes):
    """The headers of platform/ that are the layer's own (see PRIVATE_NAME)."""
    headers = [f for f in files if f.startswith("platform/") and f.endswith((".h", ".hpp"))
               and not is_test(f)]
    private = {h for h in headers if PRIVATE_NAME.search(h)
               or any(kind == "<" and SYSTEM_FREE.match(name) for _, kind, name in includes[h])}
    grown = True
    while grown:
        grown = False
        for h in headers:
            if h not in private and any(kind == '"' and resolve(h, name, files) in private
                                        for _, kind, name in includes[h]):
                private.add(h)
                grown = True
    return private


def allowed(path, target, rules, private=frozenset()):
    """None when `path` may include `target`, else the reason."""
    mine = owner(path, rules)
    theirs = owner(target, rules)
    if mine is None or target.startswith(mine + "/") and owner(target, rules) == mine:
        return None
    if theirs == mine:
        return None
    test = is_test(path)
    if target.startswith("platform/mfc/internal/") and not path.startswith("platform/"):
        users = TEST_EXCEPTIONS.get(target, [])
        if test and any(path.startswith(u) for u in users):
            return None
        return "the window layer's internals are its own"
    if target in private and not path.startswith("platform/"):
        if test and (not PRIVATE_NAME.search(target)
                     or any(path.startswith(u) for u in TEST_EXCEPTIONS.get(target, []))):
            return None
        if not test and any(within(path, e) for e in SYSTEM_FREE_EXEMPT):
            return None
        return "a header of the platform that includes Qt or the system, or is named _p.h, is its own"
    entries = list(rules[mine])
    if test:
        entries += TEST_EXTRA
        for folder, extra in TEST_FOLDER_EXTRA.items():
            if within(path, folder):
                entries += extra
        if any(path.startswith(u) for u in TEST_EXCEPTIONS.get(target, [])):
            return None
    for entry in entries:
        if within(target, entry):
            return None
    return "%s may include %s" % (mine, ", ".join(rules[mine]) or "nothing outside itself")


def check(root):
    rules = all_rules()
    files = set(sources(root))
    includes = {}
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            includes[path] = [(number, m.group(1), m.group(2))
                              for number, m in ((n, INCLUDE.match(line)) for n, line in enumerate(f, 1)) if m]
    private = private_headers(root, files, includes)
    problems = []
    for path in sorted(files):
        for number, kind, name in includes[path]:
            if kind == "<":
                if (SYSTEM_FREE.match(name) and not is_test(path)
                        and not any(within(path, e) for e in SYSTEM_FREE_EXEMPT)):
                    problems.append("%s:%d: <%s>: only platform/ uses Qt and the system" % (path, number, name))
                continue
            target = resolve(path, name, files)
            if target is None:
                continue  # generated headers of the build tree
            reason = allowed(path, target, rules, private)
            if reason:
                problems.append("%s:%d: %s: %s" % (path, number, target, reason))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "../..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    if problems:
        print("check_layers: %d includes break the layers (tools/layers/check_layers.py)" % len(problems))
        return 1
    print("check_layers: the includes keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
