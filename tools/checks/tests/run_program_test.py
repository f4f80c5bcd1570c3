#!/usr/bin/env python3
"""scripts/run-program: a misspelt name fails with the list of programs, a known one that is not
built fails with how to build it, and a built one is started with the given arguments."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "run-program")


def run(build, program, *args):
    env = dict(os.environ, PROGRAM=program, CDSUITE_ASPI="sim:none")
    return subprocess.run([SCRIPT, build, *args], env=env, capture_output=True, text=True, timeout=60)


class RunProgram(unittest.TestCase):
    def test_names(self):
        with tempfile.TemporaryDirectory() as build:
            os.makedirs(os.path.join(build, "audiocd"))
            exe = os.path.join(build, "audiocd", "cantrel")
            with open(exe, "w") as f:
                f.write("#!/bin/sh\necho started \"$@\"\n")
            os.chmod(exe, 0o755)
            cases = [
                ("zelvan", 2, "There is no program 'zelvan'. The programs are: morvell zelvane tessaly cantrel"),
                ("zelvane", 1, "The program 'zelvane' is not in"),
            ]
            for program, code, said in cases:
                with self.subTest(program=program):
                    result = run(build, program)
                    self.assertEqual(result.returncode, code, result.stderr)
                    self.assertIn(said, result.stderr)
            result = run(build, "cantrel", "a b")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.strip(), "started a b")


if __name__ == "__main__":
    unittest.main()
