#!/usr/bin/env python3
"""Writes zh_word_readings_data.cpp: the readings of the Mandarin words that the per-character
reading tables (zh_readings_data.cpp) read wrong, which the reading step takes before them.

Input: Debian's rime-data-pinyin-simp (0.0~git20230104.52b9c75-1, Apache-2.0; see
LICENCE.pinyin), /usr/share/rime-data/pinyin_simp.dict.yaml: words with toneless pinyin and a
weight, read as tools/gen_zh_reference.py reads it (a word's reading is its line of the largest
weight). Tones come from Debian's golang-github-mozillazg-go-pinyin-dev (0.19.0+ds.1, MIT) and,
between tones, from kHanyuPinlu of Debian's unicode-data (15.0.0-1, Unicode License), as for
tools/gen_zh_readings.py; the front end's cut and tags from the tool zh_words of the build (its
path is the argument), its per-character readings from the checked-in zh_readings_data.cpp.

Every word of two or more characters of the list is cut and tagged as the front end does. Each
piece of two or more characters is a word the reading step sees whole. Its reading is the list's
reading of that piece where the list has the piece as a word, else the reading the pieces' own
words give it, weighed by their weights. A piece gets a row when that reading differs, in any
syllable (toneless, as the list writes them), from what the per-character rows read for it with
its tag. A word the front end cuts into several pieces whose reading they still miss gets a row
of its own, which the reading step takes where those pieces stand together. The row keeps the
per-character reading of every syllable that was right; a syllable that was wrong takes the
character's reading of that syllable in the tone the survey counts most often (else the first such
reading; a syllable the character has no reading of gives no row).
Run by hand, after building zh_words:
    python3 tools/gen_zh_word_readings.py ../../build/tts/chinese/zh_words \\
        > zh_word_readings_data.cpp
    python3 tools/gen_zh_word_readings.py --check zh_word_readings_data.cpp \\
        ../../build/tts/chinese/zh_words  (1 when it differs)
"""
import os
import re
import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
import gen_zh_inventory  # noqa: E402
import gen_zh_readings  # noqa: E402
import gen_zh_reference  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
READINGS = os.path.join(HERE, "..", "zh_readings_data.cpp")
NAMES = gen_zh_inventory.names()
ETC = 0x100


def character_tables():
    """The default rows, the polyphone rows and the fallback array of zh_readings_data.cpp."""
    text = open(READINGS, encoding="utf-8").read()

    def body(name):
        start = text.index(name)
        return text[text.index("{", start) + 1:text.index("};", start)]

    default = {int(c, 16): int(i) for c, i in re.findall(r"\{0x([0-9A-F]+), (\d+)\}",
                                                         body("kChineseDefaultRows["))}
    poly = {int(k, 16): int(i) for k, i in re.findall(r"\{0x([0-9A-F]+)u, (\d+)\}",
                                                      body("kChinesePolyphoneRows["))}
    fallback = [int(v) for v in re.findall(r"\d+", body("kChineseFallbackReadings["))]
    return default, poly, fallback


class CharacterReader:
    """The reading name the per-character rows give a character in a word of a tag, as the
    reading step looks them up; "" for none."""

    def __init__(self):
        self.default, self.poly, self.fallback = character_tables()

    def name(self, ch, pos):
        code = gen_zh_readings.gbk(ch)
        if code is None:
            return ""
        rid = self.default.get(code, 0)
        if not rid:
            cls = ord(pos) if len(pos) == 1 else ETC if pos == "etc" else 0
            rid = self.poly.get(code << 16 | cls, 0) if cls else 0
        if not rid and 0xB0A1 <= code < 0xB0A1 + len(self.fallback):
            rid = self.fallback[code - 0xB0A1]
        if not rid:
            rid = {0x88D2: 697, 0x8D8A: 697, 0x8890: 524}.get(code, 0)
        return NAMES[rid - 1] if rid else ""


def toneless(name):
    """The list's toneless code of a reading name ("r5", the suffix r, is the list's er)."""
    if not name:
        return None
    base = name[:-1]
    return "er" if base == "r" else gen_zh_reference.canonical(base)


class Toner:
    """The reading name of a character for a toneless syllable: among its readings of that
    syllable, the one the survey counts most often, else the first."""

    def __init__(self):
        self.readings = gen_zh_readings.read_dict()
        self.counts = gen_zh_readings.reading_counts()

    def name(self, ch, code):
        c = gen_zh_readings.gbk(ch)
        survey = self.counts.get(c, {})
        named = ((r, gen_zh_readings.name_of(r, False)) for r in self.readings.get(c, []))
        found = [(r, n) for r, n in named if n and toneless(n) == code]
        if not found:
            return None
        order = [r for r, _ in found]
        return max(found, key=lambda rn: (survey.get(rn[0], 0), -order.index(rn[0])))[1]


def rows(reader):
    reference = gen_zh_reference.Reference()
    words = {w: (p, wt) for w, (p, wt) in reference.words.items()
             if len(w) >= 2 and all(gen_zh_readings.gbk(c) for c in w)}
    ordered = sorted(words)
    cut = gen_zh_readings.front_end_words(reader, ordered)
    # piece -> (tag, {syllables: weight})
    pieces = {}
    for word, parts in zip(ordered, cut):
        pinyin, weight = words[word]
        sylls = [gen_zh_reference.code_of(s) for s in pinyin.split()]
        if "".join(w for w, _ in parts) != word or len(sylls) != len(word):
            continue
        at = 0
        for piece, pos in parts:
            if len(piece) >= 2:
                tag, votes = pieces.setdefault(piece, (pos, {}))
                key = tuple(sylls[at:at + len(piece)])
                votes[key] = votes.get(key, 0) + weight + 1
            at += len(piece)
    chars = CharacterReader()
    toner = Toner()

    def row(text, pos_of, target):
        """The row of a text whose characters read with the tags `pos_of` should read `target`,
        None when they read it already or a syllable cannot be given."""
        names = [chars.name(ch, pos) for ch, pos in zip(text, pos_of)]
        if tuple(toneless(n) for n in names) == target:
            return None
        fixed = [name if toneless(name) == code else toner.name(ch, code)
                 for ch, name, code in zip(text, names, target)]
        return None if None in fixed else " ".join(fixed)

    out = {}
    for piece, (pos, votes) in pieces.items():
        if piece in words:
            target = tuple(gen_zh_reference.code_of(s) for s in words[piece][0].split())
        else:
            target = max(votes, key=lambda k: (votes[k], k))
        if None not in target:
            fixed = row(piece, [pos] * len(piece), target)
            if fixed:
                out[piece] = fixed
    # A word the front end cuts into several pieces, which its pieces' rows do not read right
    # either: a row of its own, taken where the pieces stand together.
    for word, parts in zip(ordered, cut):
        if len(parts) < 2 or "".join(w for w, _ in parts) != word:
            continue
        target = tuple(gen_zh_reference.code_of(s) for s in words[word][0].split())
        if None in target or len(target) != len(word):
            continue
        said = []
        for piece, pos in parts:
            said += out[piece].split() if piece in out else [chars.name(ch, pos) for ch in piece]
        if tuple(toneless(n) for n in said) == target:
            continue
        fixed = row(word, [pos for piece, pos in parts for _ in piece], target)
        if fixed:
            out[word] = fixed
    # The reading step looks at runs of at most sixteen characters.
    return {w: r for w, r in out.items() if len(w) <= 16}


def escaped(text):
    return "".join("\\x%02x" % b for b in text.encode("gbk"))


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if len(args) != (3 if check else 1):
        raise SystemExit("usage: gen_zh_word_readings.py BUILD/tts/chinese/zh_words\n"
                         "       gen_zh_word_readings.py --check DATA.cpp BUILD/.../zh_words")
    table = rows(args[-1])
    out = ["// Generated by tools/gen_zh_word_readings.py from rime-data-pinyin-simp"
           " 0.0~git20230104.52b9c75-1; do not edit.", '#include "zh_word_readings_data.h"', "",
           "const ChineseWordReading kChineseWordReadings[] = {"]
    keys = sorted(table, key=lambda w: w.encode("gbk"))
    for word in keys:
        out.append('    {"%s", "%s"},  // %s' % (escaped(word), table[word], word))
    out += ["};", "const int kChineseWordReadingCount ="
            "\n    int(sizeof kChineseWordReadings / sizeof kChineseWordReadings[0]);"]
    text = "\n".join(out) + "\n"
    if check:
        with open(args[1], encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is not what gen_zh_word_readings.py makes" % args[1])
        return
    sys.stdout.write(text)
    print("%d words" % len(keys), file=sys.stderr)


if __name__ == "__main__":
    main()
