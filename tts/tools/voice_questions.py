#!/usr/bin/python3
"""The questions the voice trainer's trees ask, in the label format each of our front ends writes.

  - Korean ("LL^L-C+R=RR/S:a@b_c/U:d_e|f", the f01 variant): every phone of the module (bare and
    with the word-final marks ":" and "@"), the pause names "#", "#e", "#s", "#l" and the edge
    "x" in each of the five positions; phonetic classes (place, manner, phonation, vowel height,
    backness, glide) in each position; the marks; the syllable and word positions and counts;
    the last-word flag.
  - Mandarin ("LL^L-C+R=RR/t_n/S:a@b_c/U:d=e_f/T:g"): every initial and final of the reading
    inventory, "sp", "pa" and "x" in each position; classes of initials (place, manner) and of
    finals (first vowel letter, ending); the tone fields; positions and counts; the last-word flag.
  - English: the questions of the packaged statistical English voice (festvox-us-slt-hts), whose
    labels have the format our English module writes.
Patterns use "*" and "?" only, as the engine's matcher does.
"""

import os
import re

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TTS = os.path.dirname(HERE)
SLT_VOICE = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"

# ---- Korean ----

KO_CONSONANTS = ["g", "k", "kq", "kk", "n", "nn", "d", "t", "tq", "tt", "l", "lx", "m", "mx", "b",
                 "p", "pq", "pp", "s", "ss", "nx", "zh", "z", "zz", "ch", "kh", "th", "ph", "hi",
                 "hh"]
KO_VOWELS = ["aa", "eh", "ja", "jh", "ax", "ey", "jx", "je", "ow", "wa", "wh", "we", "jo", "uw",
             "wx", "ui", "ju", "ww", "wi", "iy"]
KO_PAUSES = ["#", "#e", "#s", "#l"]
KO_CLASSES = {
    "Velar": "g k kq kk kh nx", "Alveolar": "n nn d t tq tt l lx s ss th", "Palatal": "z zz ch zh",
    "Bilabial": "m mx b p pq pp ph", "Glottal": "hi hh", "Nasal": "n nn m mx nx", "Liquid": "l lx",
    "Fricative": "s ss hi hh", "Affricate": "z zz ch zh",
    "Plosive": "g k kq kk kh d t tq tt th b p pq pp ph", "Tense": "kk tt pp ss zz",
    "Aspirated": "kh th ph ch", "Lenis": "g d b z k t p", "Coda": "kq tq pq nn lx mx nx",
    "Obstruent": "g k kq kk kh d t tq tt th b p pq pp ph s ss hi hh z zz ch zh",
    "Vowel": " ".join(KO_VOWELS), "Consonant": " ".join(KO_CONSONANTS),
    "Front": "eh ey iy wi je jh we wh", "Back": "ow uw jo ju wx ww ax", "Rounded": "ow uw jo ju wi",
    "High": "iy uw ww wi ju ui", "Mid": "eh ey ax ow jx je jo wx we", "Low": "aa ja wa wh jh",
    "J-Glide": "ja jh jx je jo ju", "W-Glide": "wa wh we wx wi", "A-Like": "aa ja wa",
    "Pause": "#e #s #l", "Silence": "# #e #s #l",
}
KO_SLOTS = {"LL": "%s^*", "L": "*^%s-*", "C": "*-%s+*", "R": "*+%s=*", "RR": "*=%s/S:*"}

# ---- Mandarin ----

ZH_SLOTS = {"LL": "%s^*", "L": "*^%s-*", "C": "*-%s+*", "R": "*+%s=*", "RR": "*=%s/*"}
ZH_PAUSES = ["sp", "pa"]
ZH_INITIAL_CLASSES = {
    "Labial": "b p m f", "Alveolar": "d t n l", "Velar": "g k h", "Palatal": "j q x",
    "Dental": "z c s", "Nasal": "m n", "Stop": "b p d t g k", "Aspirated": "p t k q c",
    "Affricate": "j q z c", "Fricative": "f h x s r", "Glide": "u i v", "Voiced": "m n l r u i v",
}


def _zh_inventory():
    text = open(os.path.join(TTS, "chinese", "zh_inventory_data.cpp"), encoding="utf-8").read()
    names = re.findall(r'"([a-z]+[1-5])"', text)
    initials, finals = set(), set()
    for name in names:
        stem = name[:-1]
        if len(stem) == 3:
            initials.add(stem[0])
            finals.add(stem[1:])
        elif len(stem) == 2:
            finals.add(stem)
    for t in "12345":
        finals.add("r" + t)
    return sorted(initials), sorted(finals)


# ---- shared ----

def _numeric(name, before, after, values, top):
    """Questions "==k" and "<=k" of a number field between two literal texts."""
    qs = [(name + "==x", ["*%sx%s*" % (before, after)])]
    for k in values:
        qs.append((name + "==%d" % k, ["*%s%d%s*" % (before, k, after)]))
    for k in values[:-1]:
        qs.append((name + "<=%d" % k, ["*%s%d%s*" % (before, j, after) for j in values if j <= k]))
    return qs


def _slot_questions(slots, names_of, classes, phones):
    """Identity questions of every phone and class questions in every position."""
    qs = []
    for pos, form in slots.items():
        for p in phones:
            qs.append(("%s-%s" % (pos, p), [form % n for n in names_of(p)]))
        for cname, members in classes.items():
            pats = [form % n for m in members.split() for n in names_of(m)]
            qs.append(("%s-%s" % (pos, cname), pats))
    return qs


def _korean():
    names_of = lambda p: [p] if p.startswith("#") or p == "x" else [p, p + ":", p + "@"]
    phones = KO_CONSONANTS + KO_VOWELS + KO_PAUSES + ["x"]
    qs = _slot_questions(KO_SLOTS, names_of, KO_CLASSES, phones)
    # The word-final marks: the text after a phone name in each position.
    for pos, after in (("LL", "^"), ("L", "-"), ("C", "+"), ("R", "="), ("RR", "/S:")):
        qs.append(("%s-Mark-Colon" % pos, ["*:%s*" % after]))
        qs.append(("%s-Mark-At" % pos, ["*@%s*" % after]))
    r = list(range(1, 10))
    qs += _numeric("Syl-Fwd", "/S:", "@", r, 9)
    qs += _numeric("Syl-Bwd", "@", "_", r, 9)
    qs += _numeric("Syls-In-Word", "_", "/U:", r, 9)
    qs += _numeric("Word-Fwd", "/U:", "_", r, 9)
    qs += _numeric("Words-In-Sentence", "_", "|", r, 9)
    qs.append(("Last-Word", ["*|1"]))
    qs.append(("Other-Word", ["*|0"]))
    return qs


def _mandarin():
    initials, finals = _zh_inventory()
    phones = initials + finals + ZH_PAUSES + ["x"]
    classes = dict(ZH_INITIAL_CLASSES)
    classes["Initial"] = " ".join(initials)
    classes["Final"] = " ".join(finals)
    classes["Pause"] = " ".join(ZH_PAUSES)
    for letter in sorted(set(f[0] for f in finals)):
        classes["Final-Starts-" + letter] = " ".join(f for f in finals if f[0] == letter)
    for letter in sorted(set(f[-1] for f in finals)):
        classes["Final-Ends-" + letter] = " ".join(f for f in finals if f[-1] == letter)
    classes = {k: " ".join(m for m in v.split() if m in phones) for k, v in classes.items()}
    qs = _slot_questions(ZH_SLOTS, lambda p: [p], classes, phones)
    qs += [("Tone==%s" % t, ["*/%s_*" % t]) for t in "12345x"]
    qs += [("Tone-Mark==%s" % t, ["*_%s/S:*" % t]) for t in "012345x"]
    r = list(range(1, 10))
    qs += _numeric("Syl-Fwd", "/S:", "@", r, 9)
    qs += _numeric("Syl-Bwd", "@", "_", r, 9)
    qs += _numeric("Syls-In-Word", "_", "/U:", r, 9)
    r = list(range(1, 16))
    qs += _numeric("Word-Fwd", "/U:", "=", r, 15)
    qs += _numeric("Word-Bwd", "=", "_", r, 15)
    qs += _numeric("Words-In-Phrase", "_", "/T:", r, 15)
    qs.append(("Sentence-Last-Word", ["*/T:1"]))
    qs.append(("Sentence-Not-Last-Word", ["*/T:0"]))
    return qs


def _english():
    raw = open(SLT_VOICE, "rb").read()
    at = raw.find(b"[DATA]\n")
    header = raw[:at].decode("ascii")
    data = raw[at + 7:]
    keys = dict(l.split(":", 1) for l in header.splitlines() if ":" in l and not l.startswith("["))
    seen, qs = set(), []
    for key in ("DURATION_TREE", "STREAM_TREE[MCP]", "STREAM_TREE[LF0]"):
        a, b = (int(x) for x in keys[key].split("-"))
        text = data[a:b + 1].decode("ascii")
        for m in re.finditer(r"^QS\s+(\S+)\s+\{(.*)\}\s*$", text, re.M):
            if m.group(1) not in seen:
                seen.add(m.group(1))
                qs.append((m.group(1), re.findall(r'"([^"]*)"', m.group(2))))
    return qs


# The Korean voices' label variants, by format word: the last field after the last-word flag
# ("/T:" and the sentence type, or "-" and the type less one) of the m01, f02 and m02 voices.
KO_TYPE_FIELDS = {0xEFCDAB01: "/T:", 0xEFCDAB03: "/T:", 0xEFCDAB02: "-"}


def _korean_variant(field):
    """The Korean questions for labels that end in a sentence-type field after `field`."""
    qs = [q for q in _korean() if q[0] not in ("Last-Word", "Other-Word")]
    qs.append(("Last-Word", ["*|1%s*" % field]))
    qs.append(("Other-Word", ["*|0%s*" % field]))
    types = range(0, 5) if field == "/T:" else range(-1, 4)
    for t in types:
        qs.append(("Sentence-Type-%d" % t, ["*|?%s%d" % (field, t)]))
    return qs


def questions(language, format_word=None):
    """The questions of a language's labels; for Korean, of the label variant of `format_word`."""
    if language == "ko" and format_word in KO_TYPE_FIELDS:
        qs = _korean_variant(KO_TYPE_FIELDS[format_word])
    else:
        qs = {"ko": _korean, "zh": _mandarin, "en": _english}[language]()
    out, seen = [], set()
    for name, pats in qs:
        if name in seen:
            continue
        seen.add(name)
        uniq = []
        for p in pats:
            if p not in uniq:
                uniq.append(p)
        out.append((name, uniq))
    return out


EN_VOWELS = {"aa", "ae", "ah", "ao", "aw", "ax", "axr", "ay", "eh", "el", "em", "en", "er", "ey",
             "ih", "iy", "ow", "oy", "uh", "uw"}


def phone_class(language, phone):
    """"P" pause, "V" vowel (a Mandarin final), "C" other, for the trainer's alignment."""
    if language == "ko":
        if phone.startswith("#"):
            return "P"
        return "V" if phone.rstrip(":@") in KO_VOWELS else "C"
    if language == "zh":
        if phone in ZH_PAUSES:
            return "P"
        return "C" if len(phone) == 1 and phone in "bpmfdtnlgkhjqxzcsr" else "V"
    if phone in ("pau", "sil", "ssil", "h#"):
        return "P"
    return "V" if phone in EN_VOWELS else "C"


def _matcher(pattern):
    if "?" not in pattern:
        parts = pattern.split("*")
        if len(parts) == 3 and parts[0] == "" and parts[2] == "":
            return ("in", parts[1])
        if len(parts) == 2 and parts[1] == "":
            return ("start", parts[0])
        if len(parts) == 2 and parts[0] == "":
            return ("end", parts[1])
        if len(parts) == 1:
            return ("eq", parts[0])
    rx = "".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in pattern)
    return ("re", re.compile(rx + r"\Z", re.S))


def answer_matrix(qs, labels):
    """Sparse (labels x questions) matrix of 0/1: which question each label answers yes to."""
    from scipy import sparse
    arr = np.array(labels, dtype=object)
    cache = {}
    rows, cols = [], []
    for qi, (_, pats) in enumerate(qs):
        yes = np.zeros(len(labels), dtype=bool)
        for p in pats:
            if p not in cache:
                kind, arg = _matcher(p)
                if kind == "in":
                    hit = np.fromiter((arg in l for l in labels), dtype=bool, count=len(labels))
                elif kind == "start":
                    hit = np.fromiter((l.startswith(arg) for l in labels), dtype=bool,
                                      count=len(labels))
                elif kind == "end":
                    hit = np.fromiter((l.endswith(arg) for l in labels), dtype=bool,
                                      count=len(labels))
                elif kind == "eq":
                    hit = arr == arg
                else:
                    hit = np.fromiter((arg.match(l) is not None for l in labels), dtype=bool,
                                      count=len(labels))
                cache[p] = hit
            yes |= cache[p]
        idx = np.nonzero(yes)[0]
        rows.append(idx)
        cols.append(np.full(len(idx), qi))
    r = np.concatenate(rows) if rows else np.zeros(0, dtype=int)
    c = np.concatenate(cols) if cols else np.zeros(0, dtype=int)
    return sparse.csr_matrix((np.ones(len(r), dtype=np.float64), (r, c)),
                             shape=(len(labels), len(qs)))
