#!/usr/bin/env python3
"""Writes zh_reference_data.cpp: the word readings the Mandarin front end is checked against, as
an outside reference gives them, for the texts the phone speaks and the most frequent words.

Input: Debian's rime-data-pinyin-simp (0.0~git20230104.52b9c75-1, Apache-2.0; see
LICENCE.pinyin), /usr/share/rime-data/pinyin_simp.dict.yaml: words with toneless pinyin and a
weight, a word with several readings on several lines. A word's reference reading is its line of
the largest weight. A text is read by cutting it into the list's words (fewest words, then the
largest product of weights), each read with its reference reading; a character the list lacks
(the traditional characters of some prompts) takes the first reading of Debian's
golang-github-mozillazg-go-pinyin-dev (0.19.0+ds.1, MIT), marks removed.

Readings are written in the codes of the front end's reading names without the tone, in one
spelling for syllables that have two (see Canonical in zh_reference.h): "qig kao zuo cee xig oii".

Groups of texts:
  prompts   every Chinese prompt of nav/route/guide/guide_prompt_texts.inc, reading marks taken out;
  camera    the Chinese sentence parts of camalert/safe_sentence.cpp and camalert/usp_poi.cpp;
  map       the names of the sample map's roads and POI dictionary
            (nav/route/tools/guide_fixture.cpp, nav/poi/tools/poi_fixture.cpp);
  named     words and place names a listener expects read right (NAMED below);
  listener  navigation, camera and place words a listener expects read right
            (tools/zh_listener_words.txt);
  frequent  the FREQUENT most frequent words of two or more characters of the list.
Run by hand:
    python3 tools/gen_zh_reference.py > tools/zh_reference_data.cpp
    python3 tools/gen_zh_reference.py --check tools/zh_reference_data.cpp  (1 when it differs)
"""
import math
import os
import re
import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
import gen_zh_readings  # noqa: E402

RIME = "/usr/share/rime-data/pinyin_simp.dict.yaml"
FREQUENT = 3000
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))
PROMPTS = os.path.join(ROOT, "nav/route/guide/guide_prompt_texts.inc")
CAMERA = [os.path.join(ROOT, p) for p in ("camalert/safe_sentence.cpp", "camalert/usp_poi.cpp")]
LISTENER = os.path.join(ROOT, "tts/chinese/tools/zh_listener_words.txt")
MAP = [os.path.join(ROOT, p)
       for p in ("nav/route/tools/guide_fixture.cpp", "nav/poi/tools/poi_fixture.cpp")]
NAMED = """调头 重新规划路线 目的地 单行道 大厦 重庆 长沙 长春 长安街 长江路 都是 都有 都会
还有 还好 调查 强调 了解 厦门 银行 行驶 直行 重要 长度 成长""".split()

INITIALS = [("zh", "u"), ("ch", "a"), ("sh", "o")] + [(c, c) for c in "bpmfdtnlgkhjqxrzcs"]


def code_of(syllable):
    """Toneless code of a toneless pinyin syllable ("zhong" -> "uob"), None if it has none."""
    for mark in ("", "\u0304", "\u0301", "\u030c", "\u0300"):
        name = gen_zh_readings.name_of(syllable.replace("v", "ü") + mark, False)
        if name:
            return canonical(name[:-1])
    return None


def canonical(base):
    """One spelling of a toneless reading code: "ii" for the vowel of zhi/zi (not "ih"/"iz"), the
    u-row after j, q and x (not the v-row)."""
    if len(base) == 3:
        init, final = base[0], base[1:]
        if final in ("ih", "iz"):
            final = "ii"
        if init in "jqx":
            final = {"vv": "uu", "ve": "ue", "vb": "uc", "vn": "un"}.get(final, final)
        return init + final
    return base


def read_rime():
    best = {}
    for line in open(RIME, encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) != 3 or not parts[2].isdigit():
            continue
        word, pinyin, weight = parts[0], parts[1], int(parts[2])
        if len(pinyin.split()) != len(word):
            continue
        if word not in best or weight > best[word][1]:
            best[word] = (pinyin, weight)
    return best


class Reference:
    def __init__(self):
        self.words = read_rime()
        self.longest = max(len(w) for w in self.words)
        self.chars = gen_zh_readings.read_dict()

    def char_reading(self, ch):
        if ch in self.words:
            return self.words[ch][0]
        code = gen_zh_readings.gbk(ch)
        rs = self.chars.get(code)
        if not rs:
            return None
        return sorted(gen_zh_readings.toneless(rs[0]))[0]

    def read(self, text):
        """Toneless codes of a run of hanzi, or None when a character has no reading."""
        n = len(text)
        # best[i]: (words, -log weight product, readings) of the cheapest cut of text[:i]
        best = [None] * (n + 1)
        best[0] = (0, 0.0, [])
        for i in range(n):
            if best[i] is None:
                continue
            for j in range(i + 1, min(n, i + self.longest) + 1):
                piece = text[i:j]
                if piece in self.words:
                    pinyin, weight = self.words[piece]
                elif j == i + 1:
                    pinyin, weight = self.char_reading(piece), 1
                    if pinyin is None:
                        return None
                else:
                    continue
                cand = (best[i][0] + 1, best[i][1] - math.log(weight + 1), best[i][2] + [pinyin])
                if best[j] is None or cand[:2] < best[j][:2]:
                    best[j] = cand
        codes = [code_of(s) for p in best[n][2] for s in p.split()]
        return None if None in codes else " ".join(codes)


def hanzi_runs(text):
    return re.findall(r"[\u4e00-\u9fff]+", text)


def c_strings(path):
    """The string literals of a C++ source, escapes decoded, as GBK text where they have high
    bytes written as escapes, else as UTF-8."""
    out = []
    for lit in re.findall(r'"((?:[^"\\\n]|\\.)*)"', open(path, encoding="utf-8").read()):
        out += c_strings_of(lit) if "\\x" in lit else [lit]
    return out


def without_marks(text):
    return re.sub(r"\[[^\]]*\]", "", text).replace("*", "")


def groups():
    prompts = []
    for line in open(PROMPTS, encoding="utf-8"):
        m = re.match(r'constexpr char (k(?:Sound|Common|TCommon)\d+)\[\] = "(.*)";', line)
        if m:
            # Adjacent literals ("\xfc""c") are one string.
            for lit in c_strings_of(m.group(2).replace('""', "")):
                prompts.append(without_marks(lit))
    camera = [run for path in CAMERA for s in c_strings(path) for run in hanzi_runs(s)]
    names = []
    for path in MAP:
        for run in hanzi_runs(open(path, encoding="utf-8").read()):
            names.append(run)
    listener = [w for line in open(LISTENER, encoding="utf-8") if not line.startswith("#")
                for w in line.split()]
    return {"prompts": prompts, "camera": camera, "map": names, "named": NAMED,
            "listener": listener}


def c_strings_of(literal):
    raw = re.sub(rb"\\x([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]),
                 literal.encode("latin-1", "backslashreplace"))
    try:
        return [raw.decode("gbk")]
    except UnicodeDecodeError:
        return []


def rows(reference):
    """(group, text, codes) rows: each text once in its first group, in order."""
    seen, out = set(), []
    for group, texts in groups().items():
        for text in texts:
            for run in hanzi_runs(text):
                if run in seen:
                    continue
                seen.add(run)
                codes = reference.read(run)
                if codes:
                    out.append((group, run, codes))
    frequent = sorted((w for w in reference.words if len(w) >= 2 and all(
        gen_zh_readings.gbk(c) for c in w)), key=lambda w: -reference.words[w][1])
    for word in frequent[:FREQUENT]:
        codes = reference.read(word)
        if codes:
            out.append(("frequent", word, codes))
    return out


def escaped(text):
    return "".join("\\x%02x" % b for b in text.encode("gbk"))


def main():
    reference = Reference()
    out = ["// Generated by tools/gen_zh_reference.py from rime-data-pinyin-simp"
           " 0.0~git20230104.52b9c75-1; do not edit.", '#include "zh_reference.h"', "",
           "namespace zhref {", "", "const ReferenceRow kReferenceRows[] = {"]
    table = rows(reference)
    for group, text, codes in table:
        out.append('    {"%s", "%s", "%s"},  // %s' % (group, escaped(text), codes, text))
    out += ["};",
            "const int kReferenceRowCount = int(sizeof kReferenceRows / sizeof kReferenceRows[0]);",
            "", "}  // namespace zhref"]
    text = "\n".join(out) + "\n"
    if sys.argv[1:2] == ["--check"]:
        with open(sys.argv[2], encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is not what gen_zh_reference.py makes" % sys.argv[2])
        return
    sys.stdout.write(text)
    print("%d rows" % len(table), file=sys.stderr)


if __name__ == "__main__":
    main()
