#!/usr/bin/env python3
"""The include check on the real tree (it passes) and on copies of it with
one fault each (it fails, naming the fault).

Usage: check_includes_test.py SOURCE_ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = None


def append(path, text):
    with open(path, "a", encoding="utf-8") as file:
        file.write(text)


def replace(path, old, new):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    assert old in text, f"{old!r} not in {path}"
    with open(path, "w", encoding="utf-8") as file:
        file.write(text.replace(old, new, 1))


def run_check(root):
    script = os.path.join(ROOT, ".ci", "check-includes")
    return subprocess.run([sys.executable, script, root], capture_output=True, text=True)


class CheckIncludes(unittest.TestCase):
    def test_the_tree_keeps_to_its_table(self):
        result = run_check(ROOT)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_each_fault_fails_and_is_named(self):
        cases = [
            ("the floor includes the dialogue",
             lambda r: append(f"{r}/src/numeric/spline.h", '#include "dialogue/main_loop.h"\n'),
             ['src/numeric/spline.h:', 'includes "dialogue/..."; numeric may include nothing of ours']),
            ("the design command's side includes the dialogue's records",
             lambda r: append(f"{r}/src/lens/dimensions.cpp", '#include "records/format.h"\n'),
             ["src/lens/dimensions.cpp:", 'includes "records/..."; lens may include numeric, optics']),
            ("the program includes a helper program's library",
             lambda r: append(f"{r}/app/main.cpp", '#include "step/step_solid.h"\n'),
             ["app/main.cpp:", 'includes "step/..."']),
            ("the table has a cycle",
             lambda r: replace(f"{r}/docs/architecture.md", "\noptics:\n", "\noptics: lens\n"),
             ["docs/architecture.md: the table has a cycle: ", "lens -> optics"]),
            ("a folder the table leaves out",
             lambda r: (os.mkdir(f"{r}/src/extra"), append(f"{r}/src/extra/extra.h", "#pragma once\n")),
             ["src/extra: no line in the layer table"]),
        ]
        for what, fault, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as copy:
                for part in ("src", "app", "docs"):
                    shutil.copytree(os.path.join(ROOT, part), os.path.join(copy, part))
                fault(copy)
                result = run_check(copy)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                for text in expected:
                    self.assertIn(text, result.stdout)


if __name__ == "__main__":
    ROOT = sys.argv.pop(1)
    unittest.main()
