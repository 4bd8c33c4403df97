#!/usr/bin/env python3
"""Writes zh_readings_data.cpp: the default readings, the polyphone readings and the GB2312
fallback reading array of the Mandarin front end, as reading ids of tools/gen_zh_inventory.py.

Inputs (none of them is needed by the build; licences in LICENCE.pinyin):
  - per-character readings, most frequent first: Debian's golang-github-mozillazg-go-pinyin-dev
    (0.19.0+ds.1, MIT licence), /usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go;
  - word readings (toneless pinyin per character, with weights): Debian's rime-data-pinyin-simp
    (0.0~git20230104.52b9c75-1, Apache-2.0), /usr/share/rime-data/pinyin_simp.dict.yaml, read as
    tools/gen_zh_reference.py reads it, with the texts the phone speaks that it gathers;
  - counts of each toned reading: kHanyuPinlu of Debian's unicode-data (15.0.0-1, Unicode
    License), /usr/share/unicode/Unihan_Readings.txt.bz2;
  - how the front end cuts and tags a text: the tool zh_words of the build (its path is the
    argument), which segments with the lexicon of gen_zh_lexicon.py.
A character of GB2312 with one reading goes to the default table, and so does every hanzi of the
GBK extension, with its most frequent reading. A GB2312 character with several readings (a
polyphone) gets one row per POS class in which it occurs: every word of two or more characters of
the reference, weighted by the reference's weight, and every text the phone speaks (the
navigation's prompts, the camera warnings, the sample map's names), weighted above all of them
together, is cut and tagged as the front end does; each occurrence of the character weighs the
reference's syllable there for its word's class. The class's row takes the syllable of the largest
weight, in the tone kHanyuPinlu counts most often among the character's readings of that syllable
(else the first). The fallback array takes each character's most frequent reading in the variant
names. Pinned rows are applied last.
Run by hand (both outputs), after building zh_words:
    python3 tools/gen_zh_readings.py ../../build/tts/chinese/zh_words > zh_readings_data.cpp
    python3 tools/gen_zh_readings.py --header ../../build/tts/chinese/zh_words > zh_readings_data.h
    python3 tools/gen_zh_readings.py --check zh_readings_data.cpp zh_readings_data.h \
        ../../build/tts/chinese/zh_words  (1 when either differs)
"""
import bz2
import re
import subprocess
import sys
import unicodedata

sys.path.insert(0, __file__.rsplit("/", 1)[0])
import gen_zh_inventory  # noqa: E402

DICT = "/usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go"
UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"
# The weight of a text the phone speaks: more than all the reference's words together.
SPOKEN_WEIGHT = 10 ** 12
NAMES = gen_zh_inventory.names()
ID = {n: i + 1 for i, n in enumerate(NAMES)}

INITIALS = [("zh", "u"), ("ch", "a"), ("sh", "o")] + [(c, c) for c in "bpmfdtnlgkhjqxrzcs"]
FINALS = {
    "a": "aa", "ang": "ab", "ai": "ai", "an": "an", "ao": "ao", "e": "ee", "eng": "eb", "ei": "ei",
    "en": "en", "er": "er", "o": "oo", "ong": "ob", "ou": "ou", "ia": "ia", "iao": "ib",
    "ian": "ic", "iang": "id", "ie": "ie", "iong": "if", "ing": "ig", "i": "ii", "in": "in",
    "iu": "iu", "ua": "ua", "uai": "ub", "uan": "uc", "uang": "ud", "ueng": "uf", "ui": "ui",
    "un": "un", "uo": "uo", "u": "uu", "ü": "vv", "üe": "ve", "üan": "vb", "ün": "vn", "ue": "ve",
}
Y_W = {
    "yi": "ii", "ya": "ia", "yao": "ib", "yan": "ic", "yang": "id", "ye": "ie", "yong": "if",
    "ying": "ig", "yin": "in", "you": "iu", "wu": "uu", "wa": "ua", "wai": "ub", "wan": "uc",
    "wang": "ud", "weng": "uf", "wei": "ui", "wen": "un", "wo": "uo", "yu": "vv", "yuan": "vb",
    "yue": "ve", "yun": "vn", "yo": "io",
}


def name_of(toned, variant):
    """Reading name of a toned pinyin syllable; the variant names ("ii" after zh ch sh r z c s, the
    u-row after j q x) when `variant`. None when the syllable has no name."""
    tone = 5
    plain = ""
    for ch in unicodedata.normalize("NFD", toned):
        if ch == "\u0304": tone = 1
        elif ch == "\u0301": tone = 2
        elif ch == "\u030c": tone = 3
        elif ch == "\u0300": tone = 4
        elif ch == "\u0308": plain += "\u0308"
        else: plain += ch
    plain = unicodedata.normalize("NFC", plain)
    if plain in Y_W:
        final = Y_W[plain]
        if variant and plain == "yu":
            final = "iu"
        name = final + str(tone)
    else:
        init, code = "", ""
        for p, c in INITIALS:
            if plain.startswith(p):
                init, code = p, c
                break
        rest = plain[len(init):]
        if init and rest == "i" and init in ("zh", "ch", "sh", "r"):
            final = "ii" if variant else "ih"
        elif init and rest == "i" and init in ("z", "c", "s"):
            final = "ii" if variant else "iz"
        elif init in ("j", "q", "x") and rest.startswith("u"):
            final = {"u": "uu", "ue": "ue", "uan": "uc", "un": "un"}.get(rest) if variant else \
                {"u": "vv", "ue": "ve", "uan": "vb", "un": "vn"}.get(rest)
        else:
            final = FINALS.get(rest)
        if final is None:
            return None
        name = code + final + str(tone)
    return name if name in ID else None


def gbk(ch):
    try:
        b = ch.encode("gbk")
    except UnicodeEncodeError:
        return None
    return b[0] << 8 | b[1] if len(b) == 2 else None


def read_dict():
    readings = {}
    for line in open(DICT, encoding="utf-8"):
        m = re.match(r'\s*0x([0-9A-F]+): "([^"]*)"', line)
        if m:
            code = gbk(chr(int(m.group(1), 16)))
            if code is not None:
                readings[code] = m.group(2).split(",")
    return readings


# Rows that stay as they are, whatever the data says (0: no row).
PINNED_DEFAULT = {
    0x866F: 756, 0xA0C0: 759, 0xAB7C: 973, 0xAB98: 1052, 0xAC72: 1478, 0xB0A3: 43, 0xB3D6: 49,
    0xB4CA: 199, 0xB9FA: 431, 0xBEA9: 596, 0xBED6: 637, 0xC3B4: 826, 0xCBFA: 1258, 0xCBFB: 1258,
    0xCBFC: 1258, 0xCBFD: 1258, 0xD4C2: 1470, 0xD7E7: 1618, 0xE0C4: 2, 0xE946: 1188, 0xF7FD: 452,
    0xCBF9: 0, 0xCBFE: 0, 0xB0A1: 0, 0xCED2: 0, 0xD6D0: 0, 0xB0AA: 0, 0xF7FE: 0,
    # No table reads 丂; 垚, 堃 and 崐 keep the fixed readings of the reading step.
    0x8140: 0, 0x8890: 0, 0x88D2: 0, 0x8D8A: 0,
}
ETC = 0x100
# The one-letter classes polyphone rows are kept for.
CLASSES = set("abcdfijlmnopqrstuvz")
PINNED_POLYPHONE = {
    (0xCEAA, "p"): 1404, (0xCEAA, "v"): 1402, (0xCEAA, ETC): 1404,
    (0xB3A4, "a"): 12, (0xB3A4, "n"): 1352, (0xB3A4, "v"): 1352,
    (0xD0D0, "v"): 1506, (0xD0D0, "n"): 444,
    (0xC1CB, "u"): 732, (0xC1CB, "v"): 732, (0xC1CB, "a"): 739,
    (0xD6D8, "a"): 1428, (0xD6D8, "d"): 65,
    (0xB6F9, "n"): 320, (0xB6F9, "l"): 322, (0xB6F9, "m"): 322, (0xB6F9, "q"): 1164,
    (0xB6F9, "r"): 1164, (0xB6F9, "d"): 1165, (0xB6F9, "t"): 1165,
    (0xD2BB, "a"): 554, (0xD2BB, "b"): 553, (0xD2BB, "f"): 556,
    (0x86AA, "a"): 779, (0xB0A1, ETC): 5,
    (0xB5C4, "c"): 257, (0xB5C4, "d"): 257, (0xB5C4, "u"): 257,
    (0xBFB4, "a"): 654, (0xBFB4, "n"): 654, (0xBFB4, "v"): 654,
    (0xCAC7, "v"): ID["oih4"],
    # The particle 地 (the place nouns that end in it are words of their own).
    (0xB5D8, "u"): ID["dee5"],
    # Zero answers: no row for these pairs.
    (0x86AA, "n"): 0, (0xB5C4, ETC): 0, (0xBFB4, "d"): 0, (0xB3A4, "p"): 0, (0xCAC7, "p"): 0,
}
# Characters whose rows are exactly the pinned ones.
PINNED_ONLY = {0xB0A1, 0xBFB4, 0xB6F9, 0x86AA}
PINNED_FALLBACK = {0xB0A1: 1, 0xB5C4: 257, 0xB3A4: 12, 0xB6F9: 1166, 0xCAC7: 986, 0xD1A7: 1527,
                   0xD3E3: 564, 0xF7FD: 452}
FALLBACK_FIRST, FALLBACK_LAST = 0xB0A1, 0xF7FD


def toneless(toned):
    """The forms a word list may write a toned syllable in: marks removed, ü as v or u."""
    plain = "".join(c for c in unicodedata.normalize("NFD", toned) if not unicodedata.combining(c)
                    or c == "\u0308")
    plain = unicodedata.normalize("NFC", plain)
    return {plain.replace("ü", "v"), plain.replace("ü", "u")}


def is_polyphone_code(code):
    return (0xB0A1 <= code <= 0xF7FE and 0xA1 <= (code & 0xFF) <= 0xFE) or code == 0x86AA


def reading_counts():
    """Toned reading -> count in the word-frequency survey of Unihan (kHanyuPinlu), per code."""
    counts = {}
    for line in bz2.open(UNIHAN, "rt", encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) == 3 and parts[1] == "kHanyuPinlu":
            code = gbk(chr(int(parts[0][2:], 16)))
            if code is not None:
                counts[code] = {m.group(1): int(m.group(2))
                                for m in re.finditer(r"(\S+)\((\d+)\)", parts[2])}
    return counts


def front_end_words(reader, texts):
    """How the front end (tools/zh_words) cuts and tags each text: per text, a list of
    (word, pos) pairs."""
    run = subprocess.run([reader], input="\n".join(texts) + "\n", capture_output=True,
                         text=True, check=True)
    out = []
    for line in run.stdout.split("\n")[:len(texts)]:
        words = []
        for item in line.split(" | ") if line else []:
            word, pos, _ = item.split("/", 2)
            words.append((word, pos))
        out.append(words)
    return out


def polyphone_rows(readings, reader):
    """(code << 16 | class) -> reading id. Every text the reference reads (its words of two
    characters or more, weighted by the reference's weight, and the texts the phone speaks, which
    outweigh all of them) is cut and tagged as the front end does; each polyphone in it weighs the
    reference's syllable for its character and its word's class. A class's row takes the syllable
    of the largest weight, in the tone the survey counts most often for it (else the first)."""
    import gen_zh_reference
    names = {}
    for code, rs in readings.items():
        if is_polyphone_code(code):
            ns = [name_of(r, False) for r in rs]
            if len({n for n in ns if n}) >= 2:
                names[code] = [(r, n) for r, n in zip(rs, ns) if n]
    reference = gen_zh_reference.Reference()
    texts = {w: (p, wt) for w, (p, wt) in reference.words.items() if len(w) >= 2 and all(
        gbk(c) for c in w)}
    weighed = [(w, " ".join(gen_zh_reference.code_of(s) or "?" for s in p.split()), wt)
               for w, (p, wt) in texts.items()]
    for group, text, codes in gen_zh_reference.rows(reference):
        if group in ("prompts", "camera", "map"):
            weighed.append((text, codes, SPOKEN_WEIGHT))
    weight = {}
    cut = front_end_words(reader, [w for w, _, _ in weighed])
    for (text, codes, wt), words in zip(weighed, cut):
        sylls = codes.split()
        if "".join(w for w, _ in words) != text or len(sylls) != len(text):
            continue
        at = 0
        for word, pos in words:
            # Interjections ("e") are read by the fallback array; "nx" has no class.
            cls = ETC if pos == "etc" else ord(pos) if len(pos) == 1 and pos in CLASSES else 0
            for ch in word:
                code = gbk(ch)
                if cls and code in names and sylls[at] != "?":
                    w = weight.setdefault(code << 16 | cls, {})
                    w[sylls[at]] = w.get(sylls[at], 0) + max(wt, 1)
                at += 1
    counts = reading_counts()
    poly = {}
    for key, w in weight.items():
        code = key >> 16
        order = names[code]
        spoken = {}
        for r, n in order:
            spoken.setdefault(gen_zh_reference.canonical(n[:-1]), []).append((r, n))
        best = max((s for s in w if s in spoken), key=lambda s: w[s], default=None)
        if best is None:
            continue
        survey = counts.get(code, {})
        toned = max(spoken[best], key=lambda rn: (survey.get(rn[0], 0), -order.index(rn)))
        poly[key] = ID[toned[1]]
    return poly


def tables(reader):
    readings = read_dict()
    poly = polyphone_rows(readings, reader)
    for k in [k for k in poly if k >> 16 in PINNED_ONLY]:
        del poly[k]
    for (code, pos), rid in PINNED_POLYPHONE.items():
        key = code << 16 | (pos if pos == ETC else ord(pos))
        if rid: poly[key] = rid
        else: poly.pop(key, None)
    poly_chars = {k >> 16 for k in poly}

    default = {}
    for code, rs in readings.items():
        if code in poly_chars:
            continue
        # A hanzi of GB2312 with one reading; every hanzi of the GBK extension (the traditional
        # forms among them), which no other table reads, with its most frequent reading.
        gb2312 = 0xB0A1 <= code <= 0xF7FE and 0xA1 <= (code & 0xFF) <= 0xFE
        if len(rs) == 1 or not gb2312:
            name = name_of(rs[0], False)
            if name:
                default[code] = ID[name]
    for code, rid in PINNED_DEFAULT.items():
        if rid: default[code] = rid
        else: default.pop(code, None)
    # The two tables hold disjoint characters: a pinned default reading wins.
    for k in [k for k in poly if k >> 16 in default]:
        del poly[k]

    fallback = [0] * (FALLBACK_LAST - FALLBACK_FIRST + 1)
    for code, rs in readings.items():
        if FALLBACK_FIRST <= code <= FALLBACK_LAST and 0xA1 <= (code & 0xFF) <= 0xFE:
            name = name_of(rs[0], True)
            if name:
                fallback[code - FALLBACK_FIRST] = ID[name]
    for code, rid in PINNED_FALLBACK.items():
        fallback[code - FALLBACK_FIRST] = rid
    return default, poly, fallback


def main():
    args = sys.argv[1:]
    header = "--header" in args
    args = [a for a in args if a != "--header"]
    check = args[:1] == ["--check"]
    if len(args) != (4 if check else 1):
        raise SystemExit("usage: gen_zh_readings.py [--header] BUILD/tts/chinese/zh_words\n"
                         "       gen_zh_readings.py --check DATA.cpp DATA.h BUILD/.../zh_words")
    default, poly, fallback = tables(args[-1])
    out = ["// Generated by tools/gen_zh_readings.py; do not edit.",
           '#include "zh_readings_data.h"', ""]
    out.append("const ChineseDefaultRow kChineseDefaultRows[kChineseDefaultRowCount] = {")
    out += ["    {0x%04X, %d}," % (k, default[k]) for k in sorted(default)]
    out.append("};")
    out.append("const ChinesePolyphoneRow kChinesePolyphoneRows[kChinesePolyphoneRowCount] = {")
    out += ["    {0x%08Xu, %d}," % (k, poly[k]) for k in sorted(poly)]
    out.append("};")
    out.append("const uint16_t kChineseFallbackReadings[kChineseFallbackCount] = {")
    for i in range(0, len(fallback), 16):
        out.append("    " + " ".join("%d," % v for v in fallback[i:i + 16]))
    out.append("};")
    hdr = ["// Generated by tools/gen_zh_readings.py; do not edit.", "#pragma once", "",
           "#include <stdint.h>", "", "struct ChineseDefaultRow {", "  uint16_t code;",
           "  uint16_t id;", "};", "struct ChinesePolyphoneRow {", "  uint32_t key;",
           "  uint16_t id;", "};", "enum {", "  kChineseDefaultRowCount = %d," % len(default),
           "  kChinesePolyphoneRowCount = %d," % len(poly),
           "  kChineseFallbackFirst = 0x%04X," % FALLBACK_FIRST,
           "  kChineseFallbackCount = %d," % len(fallback), "};",
           "extern const ChineseDefaultRow kChineseDefaultRows[kChineseDefaultRowCount];",
           "extern const ChinesePolyphoneRow kChinesePolyphoneRows[kChinesePolyphoneRowCount];",
           "extern const uint16_t kChineseFallbackReadings[kChineseFallbackCount];"]
    if check:
        for path, lines in ((args[1], out), (args[2], hdr)):
            with open(path, encoding="utf-8") as f:
                if f.read() != "\n".join(lines) + "\n":
                    sys.exit("%s is not what gen_zh_readings.py makes" % path)
        return
    if header:
        print("\n".join(hdr))
    else:
        print("\n".join(out))
    print("default %d, polyphone %d, fallback non-zero %d"
          % (len(default), len(poly), sum(1 for v in fallback if v)), file=sys.stderr)


if __name__ == "__main__":
    main()
