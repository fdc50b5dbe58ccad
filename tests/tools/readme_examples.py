#!/usr/bin/env python3
"""Runs every example command of the README's tool sections, as written, on a
generated institution: DIR is its workstation folder and NAME its staff account
admin. Blocks with optional parts in brackets are synopses and are not run.

    readme_examples.py README BIN_DIR WORK_DIR
"""
import os
import re
import shlex
import shutil
import subprocess
import sys

SECTIONS = ("Reports without a screen", "Pictures of windows")


def example_commands(readme):
    """The commands of the indented blocks of the tool sections, a line ending
    in a backslash joined to the next."""
    commands, section, current = [], None, ""
    for line in open(readme, encoding="utf-8").read().splitlines():
        if line.startswith("## "):
            section = line[3:].strip()
        if section not in SECTIONS or not line.startswith("    ") or not line.strip():
            continue
        text = line.strip()
        if text.endswith("\\"):
            current += text[:-1].strip() + " "
        else:
            commands.append(current + text)
            current = ""
    return commands


def main():
    readme, bin_dir, work = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    home = os.path.join(work, "home")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("CADMOSTEL_HOME", None)
    # The day the examples' class codes and terms were written for.
    subprocess.run([os.path.join(bin_dir, "cadmostel-gen"), "--home", home, "--students", "300", "--today", "01/03/2025"],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    failures, ran = [], 0
    for command in example_commands(readme):
        if "[" in command:
            continue
        words = shlex.split(command, comments=True)
        tool = os.path.basename(words[0])
        if not tool.startswith("cadmostel-"):
            continue
        words = [os.path.join(bin_dir, tool)] + [
            {"DIR": home, "NAME": "admin"}.get(w, w) for w in words[1:]]
        out = words[words.index("--out") + 1]
        result = subprocess.run(words, cwd=work, env=env, capture_output=True, text=True, timeout=300)
        ran += 1
        written = os.path.join(work, out)
        if result.returncode != 0 or not os.path.isfile(written) or os.path.getsize(written) == 0:
            failures.append(f"{command}\n  exit {result.returncode}: {result.stderr.strip()}")
    print(f"{ran} examples run")
    if ran == 0:
        failures.append("no example found in the README's tool sections")
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
