#!/usr/bin/env python3
"""Writes korean_english_data.cpp: the pronunciation exceptions of the Korean reader of English
words, an upper-case word and its phone string in the Korean phone set.

The first rows are ours (FIXED below); then every word of english_words.txt, in order, with the
pronunciation of Flite's CMU lexicon (Debian flite1-dev / libflite1, lex_lookup of
libflite_cmulex) turned into Korean phones by the ARPAbet table below, up to 740 rows.

Usage: gen_english_exceptions.py [--check] english_words.txt OUTPUT.cpp
"""
import ctypes
import sys

LIMIT = 740
FIXED = [("ABSTRACT", "eh pq ss ww th ww r eh kq th ww"),
         ("PROBLEM", "ph ww r aa b ww lx l ax mx"),
         ("WOMAN", "uw m ax nn"),
         ("NASA", "n aa s aa"),
         ("NATO", "n aa th ow"),
         ("UNESCO", "jx uw n ey s ww kh ow"),
         ("UNICEF", "jx uw n iy s ey ph ww")]

# ARPAbet vowels: Korean vowel phones; after Y and W the glide joins the vowel.
VOWEL = {"aa": "aa", "ae": "eh", "ah": "ax", "ax": "ax", "ao": "ow", "aw": "aa uw", "ay": "aa iy",
         "eh": "ey", "er": "ax", "ey": "ey iy", "ih": "iy", "iy": "iy", "ow": "ow", "oy": "ow iy",
         "uh": "uw", "uw": "uw"}
Y_VOWEL = {"aa": "ja", "ae": "jh", "ah": "jx", "ax": "jx", "ao": "jo", "eh": "je", "er": "jx",
           "ey": "je iy", "ih": "iy", "iy": "iy", "ow": "jo", "uh": "ju", "uw": "ju"}
W_VOWEL = {"aa": "wa", "ae": "wh", "ah": "wx", "ax": "wx", "ao": "wx", "eh": "we", "er": "wx",
           "ey": "we iy", "ih": "ui", "iy": "ui", "ow": "wx", "uh": "uw", "uw": "uw", "ay": "wa iy"}
# Consonants before a vowel (and before y, or before w after ㄱ ㅋ ㅎ, which join the vowel).
ONSET = {"b": "b", "ch": "ch", "d": "d", "dh": "d", "f": "ph", "g": "g", "hh": "hh", "jh": "z",
         "k": "kh", "l": "l", "m": "m", "n": "n", "ng": "nx nx", "p": "ph", "r": "r", "s": "s",
         "sh": "s", "t": "th", "th": "s", "v": "b", "z": "z", "zh": "z"}
# Consonants closing a syllable: sonorants stay finals; a voiceless stop right after a short
# vowel is unreleased; any other consonant takes the vowel ㅡ (ㅣ after ㅅ ㅈ ㅊ sounds at the end).
NASAL_FINAL = {"m": "mx", "n": "nn", "ng": "nx", "l": "lx"}
STOP_FINAL = {"p": "pq", "t": "tq", "k": "kq"}
SHORT = {"ae", "eh", "ih", "ah", "uh", "aa", "ao"}


def strip(p):
    return p.rstrip("012")


def to_korean(arpa):
    ph = [strip(p) for p in arpa]
    out = []
    n = len(ph)
    i = 0
    while i < n:
        p = ph[i]
        nxt = ph[i + 1] if i + 1 < n else None
        prev = ph[i - 1] if i > 0 else None
        if p in VOWEL:
            out.append(VOWEL[p])
            if p == "er" and nxt in VOWEL:
                out.append("r")
        elif p in ("y", "w"):
            if nxt in VOWEL:
                table = Y_VOWEL if p == "y" else W_VOWEL
                out.append(table.get(nxt, VOWEL[nxt]))
                if nxt == "er" and i + 2 < n and ph[i + 2] in VOWEL:
                    out.append("r")
                i += 2
                continue
        elif nxt in VOWEL or (nxt == "y" or nxt == "w"
                              and p in ("k", "g", "hh")) and i + 2 < n and ph[i + 2] in VOWEL:
            if p == "l" and prev is not None and prev not in ("m", "n", "ng", "l"):
                out.append("lx")
            out.append(ONSET[p])
        elif p == "r":
            if prev not in VOWEL:
                out.append("r ww")
        elif p in NASAL_FINAL:
            out.append(NASAL_FINAL[p])
        elif p in STOP_FINAL and prev in SHORT:
            out.append(STOP_FINAL[p])
        elif p in ("sh", "ch", "jh") and nxt is None:
            out.append(ONSET[p] + " iy")
        else:
            out.append(ONSET[p].split()[0] + " ww")
        i += 1
    return " ".join(out)


def lexicon():
    flite = ctypes.CDLL("libflite.so.1", mode=ctypes.RTLD_GLOBAL)
    cmulex = ctypes.CDLL("libflite_cmulex.so.1", mode=ctypes.RTLD_GLOBAL)
    cmulex.cmu_lex_init.restype = ctypes.c_void_p
    lex = cmulex.cmu_lex_init()
    flite.lex_lookup.restype = ctypes.c_void_p
    flite.lex_lookup.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p]
    for name in ("val_car", "val_cdr"):
        getattr(flite, name).restype = ctypes.c_void_p
        getattr(flite, name).argtypes = [ctypes.c_void_p]
    flite.val_string.restype = ctypes.c_char_p
    flite.val_string.argtypes = [ctypes.c_void_p]

    def lookup(word):
        v = flite.lex_lookup(lex, word.encode(), None, None)
        phones = []
        while v:
            phones.append(flite.val_string(flite.val_car(v)).decode())
            v = flite.val_cdr(v)
        return phones
    return lookup


def build(words_path):
    lookup = lexicon()
    rows = list(FIXED)
    seen = {w for w, _ in rows}
    with open(words_path, encoding="utf-8") as f:
        for line in f:
            for word in line.split("#", 1)[0].split():
                key = word.upper()
                if key in seen or len(rows) >= LIMIT:
                    continue
                seen.add(key)
                rows.append((key, to_korean(lookup(word.lower()))))
    return rows


def render(rows):
    lines = ["// Generated by tools/gen_english_exceptions.py from tools/english_words.txt and the "
             "CMU",
             "// lexicon of Flite. Do not edit.",
             '#include "korean_english_data.h"', "", "namespace korean {", "",
             "const EnglishException kEnglishExceptions[kEnglishExceptionCount] = {"]
    for word, phones in rows:
        lines.append('    {"%s", "%s"},' % (word, phones))
    lines += ["};", "", "}  // namespace korean", ""]
    header = ["// Generated by tools/gen_english_exceptions.py. Do not edit.", "#pragma once", "",
              "namespace korean {", "",
              "struct EnglishException {",
              "  const char* word;    // upper case",
              "  const char* phones;  // Korean phones, blank-separated",
              "};",
              "constexpr int kEnglishExceptionCount = %d;" % len(rows),
              "extern const EnglishException kEnglishExceptions[kEnglishExceptionCount];", "",
              "}  // namespace korean", ""]
    return "\n".join(lines), "\n".join(header)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    source, header = render(build(args[0]))
    out_cpp = args[1]
    out_h = out_cpp[:-4] + ".h"
    for path, text in ((out_cpp, source), (out_h, header)):
        if check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    raise SystemExit("%s is not current" % path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
