#!/usr/bin/env python3
"""check_doc_paths.py on small trees: which backticked spans are paths, where they are looked
for, and that a missing one fails the check with its document and line."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "check_doc_paths.py")

TREE = [
    "engine/read/ReadToc.cpp",
    "engine/jobs/ReadJobs.cpp",
    "engine/read/tests/fixtures/make.sh",
    "labelapp/app/MainFrame.h",
    "labelapp/app/MainFrame.cpp",
    "scripts/setup",
    "docs/other.md",
]


def make_tree(root, readme_path, text):
    for path in TREE:
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        open(os.path.join(root, path), "w").close()
    os.makedirs(os.path.join(root, os.path.dirname(readme_path)), exist_ok=True)
    with open(os.path.join(root, readme_path), "w") as f:
        f.write(text)


def check(readme_path, text):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, readme_path, text)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)
        return result.returncode, result.stdout


class DocPaths(unittest.TestCase):
    def test_spans(self):
        # (document, text, missing path or None)
        cases = [
            ("engine/read/README.md", "the toc (`ReadToc.cpp`)", None),
            ("engine/read/README.md", "the toc (`ReadTocs.cpp`)", "ReadTocs.cpp"),
            ("engine/read/README.md", "made by `tests/fixtures/make.sh`", None),
            ("engine/read/README.md", "`tests/fixtures/gone.sh`", "tests/fixtures/gone.sh"),
            ("engine/read/README.md", "from the root: `engine/jobs/ReadJobs.cpp`", None),
            ("engine/read/README.md", "linked by `engine/read/Read.cmake`", "engine/read/Read.cmake"),
            ("engine/read/README.md", "a neighbour by its short name: `jobs/ReadJobs.cpp`", None),
            ("engine/read/README.md", "a folder `tests/fixtures/`", None),
            ("engine/read/README.md", "a file is no folder: `ReadToc.cpp/`", "ReadToc.cpp/"),
            ("engine/read/README.md", "a gone folder `engine/cddb/`", "engine/cddb/"),
            ("README.md", "`scripts/setup` installs", None),
            ("README.md", "`scripts/teardown` removes", "scripts/teardown"),
            ("labelapp/README.md", "the frame (`app/MainFrame`)", None),
            ("labelapp/README.md", "the frame (`app/MainWindow`)", "app/MainWindow"),
            ("docs/map.md", "see `docs/other.md` and `labelapp/app/MainFrame.cpp`", None),
            ("docs/map.md", "`labelapp/app/Frame.cpp`", "labelapp/app/Frame.cpp"),
            ("docs/map.md", "`../README.md` is the top one", "../README.md"),
        ]
        for doc, text, gone in cases:
            with self.subTest(doc=doc, text=text):
                code, out = check(doc, "# Title\n\n" + text + "\n")
                if gone is None:
                    self.assertEqual((code, out), (0, ""))
                else:
                    self.assertEqual(code, 1)
                    self.assertEqual(out, f"{doc}:3: `{gone}` does not exist\n")

    def test_not_paths(self):
        # Placeholders, globs, options, absolute paths, build output, media types, run-time
        # files and names without a source extension are passed over, however missing.
        spans = [
            "resources/<program>/", "engine/drivers/*.cpp", "*.cpp", "screenshots/<program>.png",
            "PROGRAM=zelvane", "make run", "/dev/sg*", "/tmp/a.simcd", "~/.config",
            "build/test/engine/engine_tests", "application/x-cdsuite-format-cf_zvd",
            "links.txt", "modules/aspi/libwnaspi32.so", "screenshots/propbar.png",
            "CCDWriterXP", "g_burnState", "std::vector", "a|b", "compact-disc-suite/",
            ".zvd", "file:<wav>", "done x 100 / size",
        ]
        code, out = check("engine/read/README.md", "".join(f"- `{s}`\n" for s in spans))
        self.assertEqual((code, out), (0, ""))

    def test_where_documents_are(self):
        # Fenced code is no prose; READMEs in the build folder and markdown outside docs/ are
        # not checked; every README and docs/*.md is, with the line of each missing path.
        text = "```\n`gone/in/fence.cpp`\n```\nthen `gone/after.cpp`\n"
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, "engine/read/README.md", text)
            for other in ("build/x/README.md", "engine/NOTES.md", "docs/map.md"):
                make_tree(root, other, "`gone/elsewhere.cpp`\n")
            result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(
            result.stdout,
            "docs/map.md:1: `gone/elsewhere.cpp` does not exist\n"
            "engine/read/README.md:4: `gone/after.cpp` does not exist\n",
        )


if __name__ == "__main__":
    unittest.main()
