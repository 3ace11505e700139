#!/usr/bin/env python3
"""Runs scripts/check-layers on small trees: each case's exit code and the
lines it must print."""

import os
import subprocess
import sys
import tempfile

DESIGN = """# Stacks

## src/core, bottom to top

1. `low` — below
2. `high` — above

## src/gui, bottom to top

1. `low` — below
2. `high` — above
"""

# Each case: name, files of the tree (path -> text), the halves asked,
# the exit code, lines the output must hold.
CASES = [
    ("includes that run down", {
        "src/core/low/a.h": "",
        "src/core/high/b.cpp": '#include "low/a.h"\n#include "high/b.h"\n',
        "src/core/high/b.h": "",
        "src/gui/low/c.cpp": '#include "high/b.h"\n',  # a core header: gui may
    }, [], 0, ["src/core: clean", "src/gui: clean"]),
    ("an include upward", {
        "src/core/low/a.cpp": '#include <vector>\n#  include "high/b.h"\n',
        "src/core/high/b.h": "",
        "src/gui/low/c.cpp": "",
    }, [], 1, ["src/core/low/a.cpp -> high/b.h (folder low may not include folder high)",
               "src/core: 1 upward includes, 0 unlisted folders", "src/gui: clean"]),
    ("an upward include in a nested folder of gui", {
        "src/core/low/a.h": "",
        "src/gui/low/view/c.h": '#include "high/d.h"\n',
        "src/gui/high/d.h": "",
    }, ["src/gui"], 1, ["src/gui/low/view/c.h -> high/d.h (folder low may not include folder high)"]),
    ("a folder the stack does not list", {
        "src/core/low/a.h": "",
        "src/core/extra/e.h": "",
        "src/gui/low/c.h": "",
    }, [], 1, ["src/core/extra: folder not in the stack of src/core in DESIGN.md",
               "src/core: 0 upward includes, 1 unlisted folders"]),
    ("one half asked: the other is not read", {
        "src/core/low/a.cpp": '#include "high/b.h"\n',
        "src/core/high/b.h": "",
        "src/gui/low/c.h": "",
    }, ["src/gui"], 0, ["src/gui: clean"]),
]


def run(checker, root, halves):
    return subprocess.run([sys.executable, checker, "--root", root, *halves],
                          capture_output=True, text=True, check=False)


def make_tree(root, files, design=DESIGN):
    with open(os.path.join(root, "DESIGN.md"), "w", encoding="utf-8") as out:
        out.write(design)
    for half in ("src/core", "src/gui"):
        os.makedirs(os.path.join(root, half), exist_ok=True)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def main():
    checker = sys.argv[1]
    failures = 0
    for name, files, halves, code, lines in CASES:
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            result = run(checker, root, halves)
        printed = result.stdout.splitlines()
        missing = [line for line in lines if line not in printed]
        if result.returncode != code or missing:
            failures += 1
            print(f"FAIL {name}: exit {result.returncode} (want {code}); missing {missing}\n{result.stdout}{result.stderr}")
    # A DESIGN.md without the gui stack cannot be checked.
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, {"src/core/low/a.h": ""}, DESIGN.split("## src/gui")[0])
        result = run(checker, root, [])
    if result.returncode != 2 or "no stack for src/gui" not in result.stderr:
        failures += 1
        print(f"FAIL missing stack: exit {result.returncode} (want 2)\n{result.stderr}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
