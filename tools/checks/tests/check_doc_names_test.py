#!/usr/bin/env python3
"""check_doc_names.py on small trees: the names a document places in a file, and the quoted
texts of the map's actions, against the files and resources of the tree."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "check_doc_names.py")

FILES = {
    "videocd/dialogs/DiscJobs.cpp": "void CVqCDRDlg::OnErase() {}\nvoid CVqCDRDlg::OnBurn() {}\n",
    "videocd/jobs/NextStep.h": "#include \"videocd/jobs/Step.h\"\nNextStep NextStepAfterJob(const JobEnd&);\n",
    "videocd/jobs/Step.h": "enum class Step { Erase };\n",
    "videocd/CMakeLists.txt": "add_library(videocd_model STATIC x.cpp)\n",
    "resources/morvell/Morvell.rc": 'POPUP "&Commands"\nBEGIN\n  MENUITEM "Burn from &image file\\tF5", ID_X\nEND\n',
    "labelapp/view/ViewExport.cpp": 'const char* kTitle = "Export all pages";\n',
}

MAP_HEAD = "## Morvell, the S/VCD burner\n\n| action | handler | calls | bytes |\n|---|---|---|---|\n"

# (document, text, problems expected in the output; empty: the check passes)
CASES = [
    ("docs/map.md", MAP_HEAD + '| Erase | `OnErase`, `OnBurn` in `videocd/dialogs/DiscJobs.cpp` | x | y |\n', []),
    ("docs/map.md", MAP_HEAD + '| Erase | `OnErase`, `finishBlank` in `videocd/dialogs/DiscJobs.cpp` | x | y |\n',
     ["docs/map.md:5: `finishBlank` is not in `videocd/dialogs/DiscJobs.cpp`"]),
    ("docs/map.md", MAP_HEAD + '| Erase | `OnErase` … `decideAfterProbe` in `videocd/dialogs/DiscJobs.cpp` | x | y |\n',
     ["`decideAfterProbe` is not in"]),
    ("README.md", "The road's step `NextStepAfterJob` (`videocd/jobs/NextStep.h`).\n", []),
    ("README.md", "The road's step `NextStepAfterJob` (`videocd/jobs/Step.h`).\n", ["`NextStepAfterJob` is not in"]),
    ("README.md", "`CVqCDRDlg::OnErase` (`videocd/dialogs/DiscJobs.cpp`); `CVqCDRDlg::OnPlay` (`videocd/dialogs/`)\n",
     ["`CVqCDRDlg::OnPlay` is not in `videocd/dialogs/`"]),
    ("README.md", "Through an umbrella: `Step` (`videocd/jobs/NextStep.h`).\n", []),
    ("README.md", "A library `videocd_model` (`videocd/jobs/`), a name beside a path: `Nowhere`, `videocd/jobs/Step.h`.\n", []),
    ("docs/map.md", MAP_HEAD + '| Commands > "Burn from image file" | `OnBurn` in `videocd/dialogs/DiscJobs.cpp` | x | y |\n', []),
    ("docs/map.md", MAP_HEAD + '| Commands > "Burn from images" | x | y | z |\n',
     ['"Burn from images" is not a text of Morvell']),
    ("docs/map.md", MAP_HEAD + '| Commands > Burn from image file | x | y | z |\n',
     ["a menu path names each item in quotes"]),
]


class DocNames(unittest.TestCase):
    def test_cases(self):
        for doc, text, expected in CASES:
            with self.subTest(doc=doc, text=text):
                with tempfile.TemporaryDirectory() as root:
                    for path, content in list(FILES.items()) + [(doc, text)]:
                        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                        with open(os.path.join(root, path), "w") as f:
                            f.write(content)
                    result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True,
                                            timeout=60)
                self.assertEqual(result.returncode, 1 if expected else 0, result.stdout)
                for e in expected:
                    self.assertIn(e, result.stdout)
                self.assertEqual(len(result.stdout.splitlines()), len(expected), result.stdout)


if __name__ == "__main__":
    unittest.main()
