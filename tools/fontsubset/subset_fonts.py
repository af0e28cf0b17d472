#!/usr/bin/env python3
"""Builds the game's own UI fonts: subsets of Noto Sans CJK holding only the characters the game
can show.

Sections:
  [CHARSET]  which characters go in: the content's text files, the built-in ranges, extra_chars.txt
  [SUBSET]   one subset font per (face, weight), written atomically and byte-for-byte reproducibly
  [VERIFY]   re-reads what was written: coverage, provenance of the Traditional Chinese face
  [MAIN]     command line

Outputs (in --out, normally build/gen-content/fonts/gen/):
  ui-ja.otf, ui-ja-bold.otf            face 0 (Japanese forms); used for Japanese and English
  ui-zh-hant.otf, ui-zh-hant-bold.otf  face 3 (Traditional Chinese forms)
  ui-latin.otf, ui-latin-bold.otf      Noto Sans: English text (the characters of it that Noto
                                       Sans has; the renderer falls back to ui-ja for the rest)
  charset.txt                          every character that all four CJK fonts map, one per line

Exit status: 0 on success; 1 with a message naming the file on any missing source font, unreadable
content file, missing fontTools, or failed verification. The same inputs give identical bytes.
"""

import argparse
import concurrent.futures
import json
import os
import re
import sys
import tempfile
import unicodedata

DEFAULT_FONT_DIR = "/usr/share/fonts/opentype/noto"
DEFAULT_LATIN_FONT_DIR = "/usr/share/fonts/truetype/noto"
REGULAR_TTC = "NotoSansCJK-Regular.ttc"
BOLD_TTC = "NotoSansCJK-Bold.ttc"

# Faces inside the Noto Sans CJK collections.
FACE_JA = 0
FACE_ZH_HANT = 3

# (output file, collection file name, face index, family that face must carry)
FONT_JOBS = [
    ("ui-ja.otf", REGULAR_TTC, FACE_JA, "Noto Sans CJK JP"),
    ("ui-ja-bold.otf", BOLD_TTC, FACE_JA, "Noto Sans CJK JP"),
    ("ui-zh-hant.otf", REGULAR_TTC, FACE_ZH_HANT, "Noto Sans CJK TC"),
    ("ui-zh-hant-bold.otf", BOLD_TTC, FACE_ZH_HANT, "Noto Sans CJK TC"),
]
# (output file, font file name, None: a single-face file, family): Latin faces from Debian's
# fonts-noto-core, holding the wanted characters they have. They do not bound charset.txt.
LATIN_JOBS = [
    ("ui-latin.otf", "NotoSans-Regular.ttf", None, "Noto Sans"),
    ("ui-latin-bold.otf", "NotoSans-Bold.ttf", None, "Noto Sans"),
]
CHARSET_FILE = "charset.txt"
BUILT_IN = "(built in)"
TEXT_EXTENSIONS = (".json", ".csv", ".txt")

# Characters whose Traditional Chinese glyph differs from the Japanese one in Noto Sans CJK; the
# zh-Hant subset must carry face 3's outline for each of them.
TRADITIONAL_PROBES = "說過骨直今"
# Must be mapped by every subset whatever the content says.
REQUIRED_PROBES = "門說"


class BuildError(Exception):
    """A failure the build must stop on; the message names the file concerned."""


# [CHARSET] ----------------------------------------------------------------------------------------

def _ranges(*spans):
    chars = set()
    for first, last in spans:
        chars.update(chr(c) for c in range(first, last + 1))
    return chars


def builtin_chars():
    """Characters included whatever the content says: what code may put on screen at run time
    (numbers, punctuation, typed or formatted text) and every kana, so a text edit never needs a
    new font to look right."""
    chars = _ranges(
        (0x0020, 0x007E),  # printable ASCII
        (0x00A0, 0x00FF),  # Latin-1 letters and signs (café, ©, °, ×, ÷)
        (0x2010, 0x2027),  # dashes, quotes, bullets, ellipsis
        (0x2030, 0x203B),  # ‰ ′ ″ ※
        (0x2190, 0x2193),  # ← ↑ → ↓
        (0x3000, 0x303F),  # CJK symbols and punctuation: 、。「」『』【】〜 and the ideographic space
        (0x3041, 0x3096),  # hiragana
        (0x3099, 0x309F),  # kana voicing marks, ゝゞ
        (0x30A0, 0x30FF),  # katakana, ・ ー
        (0xFF01, 0xFF5E),  # full-width ASCII: ！？（）０-９ Ａ-Ｚ ａ-ｚ
        (0xFF61, 0xFF65),  # half-width ｡｢｣､･
        (0xFFE0, 0xFFE6),  # full-width ￠￡￢￣￤￥￦
    )
    chars.update("○●◎◇◆□■△▲▽▼☆★♪♫♡♥♠♣♦")
    chars.update(REQUIRED_PROBES + TRADITIONAL_PROBES)  # what [VERIFY] looks at
    return chars


def is_drawable(ch):
    """False for characters that never take a glyph of their own: controls, format characters,
    surrogates, private use, variation selectors and line or paragraph separators."""
    category = unicodedata.category(ch)
    if category in ("Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp"):
        return False
    code = ord(ch)
    if 0xFE00 <= code <= 0xFE0F or 0xE0100 <= code <= 0xE01EF:
        return False
    return True


_JSON_ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})")


def _json_strings(value, out):
    if isinstance(value, str):
        out.append(value)
    elif isinstance(value, dict):
        for key, item in value.items():
            out.append(key)
            _json_strings(item, out)
    elif isinstance(value, list):
        for item in value:
            _json_strings(item, out)


def strip_json_comments(text):
    """text with // line comments and /* block comments */ outside strings replaced by spaces
    (newlines kept, so parse errors still point at the right line). Scene files carry them."""
    out = []
    i, n = 0, len(text)
    in_string = False
    while i < n:
        ch = text[i]
        if in_string:
            out.append(ch)
            if ch == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 1
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
            out.append(ch)
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
            continue
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(c if c == "\n" else " " for c in text[i:end]))
            i = end
            continue
        else:
            out.append(ch)
        i += 1
    return "".join(out)


def read_text_file(path):
    """The characters of one content file. JSON (comments allowed) contributes its strings, so
    \\u escapes count and comments do not; a JSON file that does not parse contributes its raw
    text with escapes decoded, and a warning, because the content checker, not the font build, is
    the place to reject it."""
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except OSError as error:
        raise BuildError(f"{path}: cannot read: {error.strerror}") from error
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        line = data.count(b"\n", 0, error.start) + 1
        raise BuildError(f"{path}:{line}: not UTF-8 (byte offset {error.start})") from error
    if not path.endswith(".json"):
        return text
    try:
        strings = []
        _json_strings(json.loads(strip_json_comments(text)), strings)
        return "".join(strings)
    except json.JSONDecodeError as error:
        print(f"subset_fonts: warning: {path}:{error.lineno}:{error.colno}: {error.msg}; "
              "taking its characters from the raw text", file=sys.stderr)
        return text + "".join(chr(int(h, 16)) for h in _JSON_ESCAPE.findall(text))


def content_text_files(content_dir, out_dir):
    """Every .json, .csv and .txt file under content_dir, sorted, leaving out the generated
    folder (charset.txt is written there and must not feed itself)."""
    skip = os.path.realpath(out_dir)
    found = []
    for root, dirs, files in os.walk(content_dir):
        dirs[:] = sorted(d for d in dirs
                         if os.path.realpath(os.path.join(root, d)) != skip)
        for name in sorted(files):
            if name.endswith(TEXT_EXTENSIONS):
                found.append(os.path.join(root, name))
    return found


def collect_chars(content_dir, out_dir, extra_chars_path):
    """The wanted characters, and for each the first file that asked for it (for messages)."""
    if not os.path.isdir(content_dir):
        raise BuildError(f"{content_dir}: content folder not found")
    if not os.path.isfile(extra_chars_path):
        raise BuildError(f"{extra_chars_path}: always-included character list not found")
    origin = {ch: BUILT_IN for ch in builtin_chars()}
    files = content_text_files(content_dir, out_dir)
    if os.path.realpath(extra_chars_path) not in map(os.path.realpath, files):
        files.append(extra_chars_path)
    for path in files:
        for ch in read_text_file(path):
            if is_drawable(ch) and ch not in origin:
                origin[ch] = os.path.relpath(path, os.path.dirname(content_dir))
    return origin


# [SUBSET] -----------------------------------------------------------------------------------------

def _import_fonttools():
    try:
        from fontTools import subset  # noqa: F401
        from fontTools.ttLib import TTCollection  # noqa: F401
    except ImportError as error:
        raise BuildError(f"{sys.executable}: fontTools is not importable ({error}); install the "
                         "Debian package python3-fonttools (tools/install-deps.sh)") from error


def _open_face(ttc_path, face_index, family, lazy=None):
    """Face face_index of ttc_path, checked to be the family the caller expects. lazy=True reads
    tables only when asked for (enough for cmap and outline checks); the subsetter needs None."""
    from fontTools.ttLib import TTCollection, TTFont
    if not os.path.isfile(ttc_path):
        package = "fonts-noto-core" if face_index is None else "fonts-noto-cjk"
        raise BuildError(f"{ttc_path}: source font not found (Debian package {package})")
    if face_index is None:
        try:
            font = TTFont(ttc_path, lazy=lazy)
        except Exception as error:
            raise BuildError(f"{ttc_path}: cannot read the font: {error}") from error
        actual = font["name"].getDebugName(1)
        if actual != family:
            raise BuildError(f"{ttc_path}: family is '{actual}', expected '{family}'")
        return font
    try:
        collection = TTCollection(ttc_path, lazy=lazy)
    except Exception as error:
        raise BuildError(f"{ttc_path}: cannot read the font collection: {error}") from error
    if face_index >= len(collection.fonts):
        raise BuildError(f"{ttc_path}: has {len(collection.fonts)} faces, face {face_index} "
                         "is missing")
    font = collection.fonts[face_index]
    actual = font["name"].getDebugName(1)
    if actual != family:
        raise BuildError(f"{ttc_path}: face {face_index} is '{actual}', expected '{family}'")
    return font


def subset_options():
    from fontTools import subset
    options = subset.Options()
    options.name_IDs = ["*"]           # keep copyright, licence and trademark records (OFL)
    options.name_languages = [0x0409]
    options.hinting = True             # CFF stem hints help text at small sizes on low-DPI screens
    options.desubroutinize = False
    options.notdef_outline = True      # a missing character shows as a box, not as nothing
    options.recalc_timestamp = False   # keep head.modified from the source: reproducible bytes
    options.drop_tables += ["VORG", "vhea", "vmtx"]  # no vertical text in the game
    return options


def _write_atomically(path, write):
    directory = os.path.dirname(path)
    handle, temp_path = tempfile.mkstemp(prefix=".tmp-", dir=directory)
    os.close(handle)
    try:
        write(temp_path)
        os.chmod(temp_path, 0o644)
        os.replace(temp_path, path)
    except BaseException:
        if os.path.exists(temp_path):
            os.unlink(temp_path)
        raise


def build_font(job, font_dir, out_dir, chars):
    """Writes one subset font; returns (file name, set of mapped characters)."""
    from fontTools import subset
    out_name, ttc_name, face_index, family = job
    font = _open_face(os.path.join(font_dir, ttc_name), face_index, family)
    source_cmap = font.getBestCmap()
    unicodes = sorted(ord(ch) for ch in chars if ord(ch) in source_cmap)
    subsetter = subset.Subsetter(subset_options())
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    font.recalcTimestamp = False
    _write_atomically(os.path.join(out_dir, out_name), font.save)
    return out_name, {chr(c) for c in font.getBestCmap()}


def write_charset(path, mapped):
    lines = [
        "# Characters that every generated UI font maps. Written by tools/fontsubset/"
        "subset_fonts.py; do not edit.",
        "# One character a line: code point in hex, a tab, the character itself (UTF-8).",
        f"# count {len(mapped)}",
    ]
    lines += [f"U+{ord(ch):04X}\t{ch}" for ch in sorted(mapped)]
    text = "\n".join(lines) + "\n"

    def write(temp_path):
        with open(temp_path, "w", encoding="utf-8", newline="\n") as handle:
            handle.write(text)

    _write_atomically(path, write)


# [VERIFY] -----------------------------------------------------------------------------------------

def _outline(font, ch):
    from fontTools.pens.recordingPen import RecordingPen
    glyph_name = font.getBestCmap().get(ord(ch))
    if glyph_name is None:
        return None
    pen = RecordingPen()
    font.getGlyphSet()[glyph_name].draw(pen)
    return pen.value


def verify_font(job, font_dir, out_dir, wanted):
    """Re-reads a written subset and checks that it maps every wanted character the source face
    has, that it comes from the face it claims, and for the Traditional Chinese face that the
    probe characters carry face 3's outlines and not face 0's."""
    from fontTools.ttLib import TTFont
    out_name, ttc_name, face_index, family = job
    out_path = os.path.join(out_dir, out_name)
    ttc_path = os.path.join(font_dir, ttc_name)
    written = TTFont(out_path)
    source = _open_face(ttc_path, face_index, family, lazy=True)
    mapped = written.getBestCmap()

    if written["name"].getDebugName(1) != family:
        raise BuildError(f"{out_path}: family is '{written['name'].getDebugName(1)}', "
                         f"expected '{family}' (face {face_index} of {ttc_path})")
    missing = sorted(ch for ch in wanted
                     if ord(ch) in source.getBestCmap() and ord(ch) not in mapped)
    if missing:
        raise BuildError(f"{out_path}: lost {len(missing)} characters, first "
                         f"U+{ord(missing[0]):04X}")
    if face_index is None:
        return  # a Latin face: coverage and family are all there is to check
    for ch in REQUIRED_PROBES:
        if ord(ch) not in mapped:
            raise BuildError(f"{out_path}: does not map {ch} (U+{ord(ch):04X})")
    for ch in TRADITIONAL_PROBES + REQUIRED_PROBES:
        if _outline(written, ch) != _outline(source, ch):
            raise BuildError(f"{out_path}: outline of {ch} differs from face {face_index} "
                             f"of {ttc_path}")
    if face_index == FACE_ZH_HANT:
        japanese = _open_face(ttc_path, FACE_JA, "Noto Sans CJK JP", lazy=True)
        for ch in TRADITIONAL_PROBES:
            if _outline(written, ch) == _outline(japanese, ch):
                raise BuildError(f"{out_path}: {ch} has the Japanese form, not the Traditional "
                                 "Chinese one")


# [MAIN] -------------------------------------------------------------------------------------------

def _build_and_verify(job, font_dir, out_dir, chars):
    name, mapped = build_font(job, font_dir, out_dir, chars)
    verify_font(job, font_dir, out_dir, chars)
    return name, mapped


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--content", default=os.path.join(repo, "content"),
                        help="content folder to collect characters from")
    parser.add_argument("--out", default=os.path.join(repo, "build", "gen-content", "fonts", "gen"),
                        help="output folder (default: build/gen-content/fonts/gen)")
    parser.add_argument("--font-dir", default=DEFAULT_FONT_DIR,
                        help=f"folder holding {REGULAR_TTC} and {BOLD_TTC}")
    parser.add_argument("--latin-font-dir", default=DEFAULT_LATIN_FONT_DIR,
                        help="folder holding " + " and ".join(job[1] for job in LATIN_JOBS))
    parser.add_argument("--jobs", type=int, default=4, help="fonts built in parallel")
    args = parser.parse_args(argv)

    content_dir = os.path.abspath(args.content)
    out_dir = os.path.abspath(args.out)
    extra_chars = os.path.join(content_dir, "fonts", "extra_chars.txt")
    try:
        _import_fonttools()
        for ttc_name in dict.fromkeys(job[1] for job in FONT_JOBS):
            ttc_path = os.path.join(args.font_dir, ttc_name)
            if not os.path.isfile(ttc_path):
                raise BuildError(f"{ttc_path}: source font not found "
                                 "(Debian package fonts-noto-cjk)")
        for job in LATIN_JOBS:
            path = os.path.join(args.latin_font_dir, job[1])
            if not os.path.isfile(path):
                raise BuildError(f"{path}: source font not found (Debian package fonts-noto-core)")
        origin = collect_chars(content_dir, out_dir, extra_chars)
        wanted = set(origin)
        os.makedirs(out_dir, exist_ok=True)

        results = {}
        all_jobs = [(job, args.font_dir) for job in FONT_JOBS] + [(job, args.latin_font_dir) for job in LATIN_JOBS]
        if args.jobs > 1:
            with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
                futures = [pool.submit(_build_and_verify, job, font_dir, out_dir, wanted)
                           for job, font_dir in all_jobs]
                for future in futures:
                    name, mapped = future.result()
                    results[name] = mapped
        else:
            for job, font_dir in all_jobs:
                name, mapped = _build_and_verify(job, font_dir, out_dir, wanted)
                results[name] = mapped

        in_every_font = set.intersection(*(results[job[0]] for job in FONT_JOBS))
        write_charset(os.path.join(out_dir, CHARSET_FILE), in_every_font & wanted)
    except BuildError as error:
        print(f"subset_fonts: error: {error}", file=sys.stderr)
        return 1

    # Built-in ranges may name characters the source lacks; only content characters matter.
    unmapped = sorted(ch for ch in wanted - in_every_font if origin[ch] != BUILT_IN)
    for ch in unmapped:
        print(f"subset_fonts: warning: U+{ord(ch):04X} {ch!r} (first in {origin[ch]}) has no "
              "glyph in the source fonts", file=sys.stderr)
    sizes = ", ".join(f"{name} {os.path.getsize(os.path.join(out_dir, name)) // 1024} KiB"
                      for name, _, _, _ in FONT_JOBS + LATIN_JOBS)
    print(f"subset_fonts: {len(in_every_font & wanted)} characters; {sizes}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
