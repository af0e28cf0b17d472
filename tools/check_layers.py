#!/usr/bin/env python3
"""Fails when a file of src/ includes a header of a layer that its own layer does not build on.

usage: check_layers.py SOURCE_DIR LAYERS_JSON [--stamp FILE]

LAYERS_JSON maps each layer's folder under SOURCE_DIR to the folders it links directly, as the
top-level CMakeLists.txt declares them, e.g. {"services": ["platform/engine", ...], ...}. A layer
may include its own headers and those of every layer it reaches through that table; nothing else
of ours. Every file under SOURCE_DIR must lie in a layer. Includes of other libraries
(<SDL.h>, "nlohmann/json.hpp") are not ours and pass.

Each fault is printed as "FILE:LINE: ..." and the exit status is 1. With --stamp, FILE is
touched when everything passes, so that the build runs the check again only after a change.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def layer_of(path, layers):
    """The declared layer folder that `path` (relative, with "/") lies in: the longest match."""
    best = None
    for layer in layers:
        if path.startswith(layer + "/") and (best is None or len(layer) > len(best)):
            best = layer
    return best


def reachable(layers):
    """Each layer with every layer it builds on, directly or through others."""
    result = {}
    for start in layers:
        seen = {start}
        stack = [start]
        while stack:
            for below in layers.get(stack.pop(), []):
                if below not in seen:
                    seen.add(below)
                    stack.append(below)
        result[start] = seen
    return result


def check(source_dir, layers):
    faults = []
    allowed = reachable(layers)
    shown = os.path.basename(os.path.normpath(source_dir))
    for folder, dirs, files in os.walk(source_dir):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(folder, name)
            relative = os.path.relpath(full, source_dir).replace(os.sep, "/")
            where = shown + "/" + relative
            own = layer_of(relative, layers)
            if own is None:
                faults.append(f"{where}: lies in no layer; declare its folder with pb_add_layer in CMakeLists.txt")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match or "/" not in match.group(1):
                        continue
                    target = layer_of(match.group(1), layers)
                    if target is None or target in allowed[own]:
                        continue
                    below = sorted(allowed[own] - {own})
                    faults.append(f'{where}:{number}: includes "{match.group(1)}" of layer {target}, which '
                                  f"{own} does not build on (it may include {', '.join(below) or 'nothing else'})")
    return faults


def main(argv):
    args = argv[1:]
    stamp = None
    if "--stamp" in args:
        i = args.index("--stamp")
        if i + 1 >= len(args):
            print("check_layers.py: --stamp needs a file", file=sys.stderr)
            return 2
        stamp = args[i + 1]
        del args[i:i + 2]
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    source_dir, layers_file = args
    try:
        with open(layers_file, encoding="utf-8") as f:
            layers = json.load(f)
    except (OSError, ValueError) as e:
        print(f"{layers_file}: {e}", file=sys.stderr)
        return 2
    faults = check(source_dir, layers)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layers: {len(faults)} include(s) against the layers' order", file=sys.stderr)
        return 1
    if stamp:
        with open(stamp, "w", encoding="utf-8") as f:
            f.write("layers hold\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
