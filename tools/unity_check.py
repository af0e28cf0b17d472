#!/usr/bin/env python3
"""Compiles every unity batch of a configured build folder, for its syntax only (make unity-check).

    tools/unity_check.py BUILD_DIR JOBS

The batches' commands come from BUILD_DIR/compile_commands.json and run side by side, outside the
build's own order: a batch of the unit tests would otherwise wait for the program to be linked, and
a build that only checks syntax links nothing. Every batch runs even when one fails; the messages of
each failing batch are printed together, and the exit code is 1 if any failed.
"""
import json
import pathlib
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        sys.exit("usage: unity_check.py BUILD_DIR JOBS")
    build_dir = pathlib.Path(sys.argv[1])
    jobs = max(1, int(sys.argv[2]))
    database = build_dir / "compile_commands.json"
    try:
        entries = json.loads(database.read_text())
    except (OSError, ValueError) as error:
        sys.exit(f"{database}: {error}")
    batches = [e for e in entries if "/Unity/unity_" in e["file"]]
    if not batches:
        sys.exit(f"{database}: no unity batch (configured without CMAKE_UNITY_BUILD=ON?)")

    def compile_batch(entry):
        done = subprocess.run(entry["command"], shell=True, cwd=entry["directory"],
                              capture_output=True, text=True)
        return entry["file"], done.returncode, done.stdout + done.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, code, output in pool.map(compile_batch, batches):
            if code != 0:
                failed += 1
                print(f"FAILED: {name}\n{output}", end="" if output.endswith("\n") else "\n")
    print(f"unity-check: {len(batches) - failed} of {len(batches)} batches compile")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
