#!/usr/bin/env python3
"""Every name a document places in a file is in that file, and every quoted text of a user's
action in docs/map.md is the program's own.

Usage: check_doc_names.py <source root>. Prints each problem as "doc:line: ..." and exits 1
when there is one.

A name is a backticked identifier (`OnBurn`, `CdWriterControl::StartWrite`, `IDC_BURN`,
`saveList()`). A document places names in a file in two ways, within one table cell:
- `Name` (`path`...: the first backticked span inside the parentheses right after the name;
- `A`, `B` … `C` in `path`: a run of names (between them only commas, "…", "and", "or",
  "then", "/") ending with " in " and the path.
The path is looked for as check_doc_paths.py does. A name is in a file when each of its
parts (split at "::") stands there as a whole word; in a folder, when one file of the folder
holds it; a header also holds what the headers it includes hold (an umbrella header). Build targets (libraries, test executables) are names of the build files, which
place them in folders loosely: they are left out.

The texts: in the first column of docs/map.md's tables (the user's action), a menu path
names its items in quotes (File > "Save As..."), and each text in double quotes must be a text of the program's resource files (a menu item, a menu, a
control's caption or a string, the "&" of a shortcut left out) or, for texts the program makes
at run time, a string of its own source folders. The program is the one whose section
("## Morvell ...") the table stands in.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_doc_paths as paths  # noqa: E402

NAME = re.compile(r"^~?[A-Za-z_]\w*(::~?\w+)*(\(\))?$")
SPAN = re.compile(r"`([^`\n]+)`")
RUN_GLUE = re.compile(r"^(\s*(,|…|\.\.\.|and|or|then|/)\s*)+$")
QUOTED = re.compile(r'"([^"\n]+)"')
# A step of a menu path ("File > ...") whose item is not quoted.
MENU_STEP = re.compile(r'>\s*(?!")\S')
# Section headings of docs/map.md: the program and its folders.
PROGRAMS = {
    "Morvell": ("resources/morvell", ["videocd"]),
    "Zelvane": ("resources/zelvane", ["labelapp", "labeldoc"]),
    "Tessaly": ("resources/tessaly", ["datadisc", "writer"]),
    "Cantrel": ("resources/cantrel", ["audiocd", "writer"]),
}
RC_TEXT = re.compile(r'^\s*(?:MENUITEM|POPUP|PUSHBUTTON|DEFPUSHBUTTON|CONTROL|LTEXT|RTEXT|CTEXT|'
                     r'GROUPBOX|CHECKBOX|AUTOCHECKBOX|RADIOBUTTON|AUTORADIOBUTTON|CAPTION|\d+|[A-Z_]\w*)'
                     r'[\s,]*"((?:[^"]|"")*)"', re.M)
C_STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
CMAKE_TARGET = re.compile(r"\b(?:add_library|add_executable|add_custom_target|suite_add_tests|"
                          r"suite_add_fuzzer|suite_add_bench|add_test)\(\s*(?:NAME\s+)?([\w-]+)")


def cells(line):
    """A table row's cells, or the line itself."""
    if line.lstrip().startswith("|"):
        return [c for c in line.strip().strip("|").split("|")]
    return [line]


def placements(cell):
    """(name, path) for each name the cell places in a file (see the module's comment)."""
    spans = list(SPAN.finditer(cell))
    found = []
    for i, m in enumerate(spans):
        text = m.group(1).strip()
        if not NAME.match(text) or i + 1 >= len(spans):
            continue
        nxt = spans[i + 1]
        between = cell[m.end():nxt.start()]
        if re.fullmatch(r"\s*\(", between) and paths.is_path(nxt.group(1).strip()):
            found.append((text, nxt.group(1).strip()))
            continue
        # a run of names up to " in `path`"
        j = i
        while j + 1 < len(spans) and NAME.match(spans[j + 1].group(1).strip()) and RUN_GLUE.match(
                cell[spans[j].end():spans[j + 1].start()]):
            j += 1
        if j + 1 < len(spans):
            glue = cell[spans[j].end():spans[j + 1].start()]
            target = spans[j + 1].group(1).strip()
            if re.fullmatch(r"\s*in\s*", glue) and paths.is_path(target):
                found.append((text, target))
    return found


def resolve(index, doc, path):
    """The tree entries (files, or a folder with "/") a document's path names, or []."""
    wanted = [path] if os.path.splitext(path.rstrip("/"))[1] or path.endswith("/") else [
        path, path + "/"] + [path + e for e in paths.SOURCE_EXTENSIONS]
    folder = os.path.dirname(doc)
    while True:
        prefix = folder + "/" if folder else ""
        hits = [os.path.normpath(prefix + w) + ("/" if w.endswith("/") else "") for w in wanted]
        hits = [h for h in hits if h in index]
        if hits:
            return hits
        if not folder:
            break
        folder = os.path.dirname(folder)
    return [e for e in index for w in wanted if e.endswith("/" + w)]


def files_of(root, index, entries):
    out = []
    for e in entries:
        if e.endswith("/"):
            out += [f for f in index if f.startswith(e) and not f.endswith("/")
                    and f.endswith((".h", ".cpp", ".py", ".cmake", ".rc"))]
        else:
            out.append(e)
    return out


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def with_umbrellas(root, index, files):
    """The files, and for a header the headers it includes (an umbrella names what they hold)."""
    out = list(files)
    for f in files:
        if not f.endswith(".h"):
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
            for name in INCLUDE.findall(fh.read()):
                for candidate in (os.path.normpath(os.path.join(os.path.dirname(f), name)), os.path.normpath(name)):
                    if candidate in index and candidate not in out:
                        out.append(candidate)
                        break
    return out


def holds(root, files, name, cache):
    parts = [p.lstrip("~") for p in name.rstrip("()").split("::")]
    for f in files:
        if f not in cache:
            try:
                with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
                    cache[f] = fh.read()
            except OSError:
                cache[f] = ""
        if all(re.search(r"(?<![\w])" + re.escape(p) + r"(?![\w])", cache[f]) for p in parts):
            return True
    return False


def bare(text):
    """A resource text as the user reads it: no "&" of a shortcut, no accelerator after a tab."""
    return text.replace('""', '"').split("\\t")[0].replace("&&", "\0").replace("&", "").replace("\0", "&")


def program_texts(root, resource_folder, source_folders):
    texts = set()
    for folder, _, files in os.walk(os.path.join(root, resource_folder)):
        for f in files:
            if f.endswith(".rc"):
                with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as fh:
                    texts.update(bare(t) for t in RC_TEXT.findall(fh.read()))
    code = set()
    for source in source_folders:
        for folder, dirs, files in os.walk(os.path.join(root, source)):
            dirs[:] = [d for d in dirs if d not in ("tests", "fuzz", "bench")]
            for f in files:
                if f.endswith((".cpp", ".h")):
                    with open(os.path.join(folder, f), encoding="utf-8", errors="replace") as fh:
                        code.update(C_STRING.findall(fh.read()))
    return texts, code


def build_targets(root, index):
    names = set()
    for f in index:
        if f.endswith(("CMakeLists.txt", ".cmake")):
            with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
                names.update(CMAKE_TARGET.findall(fh.read()))
    return names


def problems(root):
    index = paths.tree_index(root)
    targets = build_targets(root, index)
    cache = {}
    found = []
    for doc in paths.documents(root):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            text = paths.FENCE.sub(lambda m: "\n" * m.group(0).count("\n"), f.read())
        program = None
        texts = code = set()
        for number, line in enumerate(text.split("\n"), 1):
            if doc == "docs/map.md" and line.startswith("## "):
                program = next((p for p in PROGRAMS if line[3:].startswith(p)), None)
                if program:
                    texts, code = program_texts(root, *PROGRAMS[program])
            row = cells(line)
            for cell in row:
                for name, path in placements(cell):
                    if name in targets or "fuzz_" + name in targets:
                        continue
                    entries = resolve(index, doc, path)
                    if entries and not holds(root, with_umbrellas(root, index, files_of(root, index, entries)), name, cache):
                        found.append(f"{doc}:{number}: `{name}` is not in `{path}`")
            if program and line.lstrip().startswith("|") and len(row) > 1:
                if MENU_STEP.search(row[0]):
                    found.append(f"{doc}:{number}: a menu path names each item in quotes, as the "
                                 f"resources write it (\"{row[0].strip()}\")")
                for quoted in QUOTED.findall(row[0]):
                    if quoted not in texts and quoted not in code:
                        found.append(f'{doc}:{number}: "{quoted}" is not a text of {program}\'s '
                                     f"resources ({PROGRAMS[program][0]}/)")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = problems(os.path.abspath(root))
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
