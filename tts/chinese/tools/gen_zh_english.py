#!/usr/bin/env python3
"""Writes ../zh_english_data.cpp: the English word list of the Mandarin front end (Latin words read
as a whole) and its supplementary list CHINESE_english_words_CART.

Inputs (none of them is needed by the build):
  - words: Debian's scowl (2020.12.07-2, SCOWL licence: use, copy, modify and distribute with the
    copyright notice kept; LICENCE.scowl), /usr/share/dict/scowl/english-words.N
    and american-words.N for N = 10, 20, 35, the most common words in the lowest N;
  - pronunciations: the CMU lexicon of Debian's flite1-dev / libflite1 (2.2-5, Flite licence, BSD
    style; LICENCE.flite), through lex_lookup of libflite_cmulex (words it
    does not hold get flite's letter-to-sound answer).
Steps:
  1. Words of letters a to z only, 2 to 20 letters long, with a vowel letter (a word without one is
     an abbreviation and is spelled), are taken level by level (10, 20, 35) until WORD_COUNT rows
     are reached; within the level that overflows, shorter words first, then alphabetical.
  2. Each ARPAbet phone becomes Chinese phones through PHONES: a consonant one of the initial
     letters, a vowel a tone-1 final. "w" and "y" before a vowel are glides: they give an empty
     phone and the vowel its u-row or i-row final (GLIDE); the row then holds two blanks.
  3. Rows with more than 17 phones or 49 characters are dropped; PINNED rows are set as given.
  4. Rows are sorted as CHINESE_word_casecmp compares them (letters case-blind, bytes unsigned,
     a prefix first). The supplementary list holds the rows of CART_WORDS with the same phones.
Run by hand:  python3 gen_zh_english.py > ../zh_english_data.cpp
Check:        python3 gen_zh_english.py --check ../zh_english_data.cpp
"""
import ctypes
import sys

SCOWL = "/usr/share/dict/scowl/%s-words.%d"
LEVELS = (10, 20, 35)
WORD_COUNT = 6848

PHONES = {
    "aa": "aa1", "ae": "ai1", "ah": "ee1", "ax": "ee1", "ao": "ao1", "aw": "ao1", "ay": "ai1",
    "eh": "ei1", "er": "er1", "axr": "er1", "ey": "ei1", "ih": "ii1", "iy": "ii1", "ow": "ou1",
    "oy": "oo1 ii1", "uh": "uu1", "uw": "uu1",
    "b": "b", "ch": "q", "d": "d", "dh": "z", "f": "f", "g": "g", "hh": "h", "jh": "j", "k": "k",
    "l": "l", "m": "m", "n": "n", "ng": "n", "p": "p", "r": "r", "s": "s", "sh": "x", "t": "t",
    "th": "s", "v": "b", "w": "uu1", "y": "ii1", "z": "z", "zh": "r",
    "el": "ee1 l", "em": "ee1 m", "en": "ee1 n",
}
# Glide + vowel -> the vowel's final after the glide.
GLIDE = {
    "w": {"aa": "ua1", "ae": "ua1", "ao": "ua1", "ah": "uo1", "ax": "uo1", "ow": "uo1", "ay": "ub1",
          "eh": "ui1", "ey": "ui1", "ih": "ui1", "iy": "ui1", "uh": "uu1", "uw": "uu1",
          "er": "uo1"},
    "y": {"uh": "vv1", "uw": "vv1"},
}
PINNED = {
    "ABOUT": "ee1 b ao1 t", "HELLO": "h ee1 l ou1", "OK": "ou1 k ei1", "TV": "t ii1 b ii1",
    "PLEASE": "p l ii1 z", "ZOO": "z uu1", "ACQUIRE": "ee1 k  ub1 er1",
}
CART_WORDS = """ABOUT HELLO OK PLEASE TV ZOO APPLE BABY BANK BASIC BEST BLOG BOOK BOSS BOX BUS BYE
CAKE CARD
CASE CHAT CITY CLUB COFFEE COOL COPY CUP DATA DEMO DOG EASY EMAIL FACE FAN FILE FREE FUN GAME GOOD
HAPPY HI HOME HOT ICE IDEA JOB KEY KING LADY LIKE LOVE MAIL MAN MUSIC NEWS NICE NO NOTE ONLINE
PARTY PHONE PIZZA PLAY POWER RADIO ROCK SHOP SHOW SORRY STAR STOP TAXI TEAM THANKS TOP VIDEO WEB
YES""".split()


def flite_lookup():
    flite = ctypes.CDLL("libflite.so.1", mode=ctypes.RTLD_GLOBAL)
    cmulex = ctypes.CDLL("libflite_cmulex.so.1")
    cmulex.cmu_lex_init.restype = ctypes.c_void_p
    lex = cmulex.cmu_lex_init()
    flite.lex_lookup.restype = ctypes.c_void_p
    flite.lex_lookup.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p]
    for f in ("val_car", "val_cdr"):
        getattr(flite, f).restype = ctypes.c_void_p
        getattr(flite, f).argtypes = [ctypes.c_void_p]
    flite.val_string.restype = ctypes.c_char_p
    flite.val_string.argtypes = [ctypes.c_void_p]

    def lookup(word):
        v = flite.lex_lookup(lex, word.encode(), None, None)
        out = []
        while v:
            out.append(flite.val_string(flite.val_car(v)).decode())
            v = flite.val_cdr(v)
        return out
    return lookup


def chinese_phones(arpabet):
    plain = [p.rstrip("012") for p in arpabet]
    out = []
    i = 0
    while i < len(plain):
        p = plain[i]
        nxt = plain[i + 1] if i + 1 < len(plain) else None
        if p in GLIDE and nxt in GLIDE[p]:
            out += ["", GLIDE[p][nxt]]
            i += 2
            continue
        if p not in PHONES:
            return None
        out.append(PHONES[p])
        i += 1
    return " ".join(out)


def fits(phones):
    return len(phones) <= 49 and len(phones.split(" ")) <= 17


def sort_key(word):
    return word.lower().encode()


def candidates():
    for level in LEVELS:
        words = set()
        for kind in ("english", "american"):
            for line in open(SCOWL % (kind, level), encoding="utf-8"):
                w = line.strip()
                if 2 <= len(w) <= 20 and w.isascii() and w.isalpha() and w.islower() and \
                        any(c in "aeiouy" for c in w):
                    words.add(w)
        yield sorted(words, key=lambda w: (len(w), w))


def rows():
    lookup = flite_lookup()
    table = dict(PINNED)
    for w in CART_WORDS:
        if w not in table:
            table[w] = chinese_phones(lookup(w.lower()))
    for level in candidates():
        for w in level:
            if len(table) >= WORD_COUNT:
                break
            key = w.upper()
            if key in table:
                continue
            phones = chinese_phones(lookup(w))
            if phones and fits(phones):
                table[key] = phones
    assert len(table) == WORD_COUNT, len(table)
    assert all(table[w] and fits(table[w]) for w in table)
    return table


def render(table):
    out = ["// Generated by tools/gen_zh_english.py; do not edit.", '#include "zh_english_data.h"',
           "", "const ChineseEnglishWord kChineseEnglishWords[kChineseEnglishWordCount] = {"]
    out += ['    {"%s", "%s"},' % (w, table[w]) for w in sorted(table, key=sort_key)]
    out += ["};", "",
            "const ChineseEnglishWord CHINESE_english_words_CART[kChineseEnglishCartCount] = {"]
    out += ['    {"%s", "%s"},' % (w, table[w]) for w in sorted(CART_WORDS, key=sort_key)]
    out.append("};")
    return "\n".join(out) + "\n"


def main():
    assert len(set(CART_WORDS)) == 78
    text = render(rows())
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        if open(sys.argv[2], encoding="utf-8").read() != text:
            print("%s differs from what gen_zh_english.py makes" % sys.argv[2], file=sys.stderr)
            sys.exit(1)
        return
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
