#!/usr/bin/env python3
"""Writes korean_g2p_rules.cpp: the ten rule tables and the output strings of the Korean
pronunciation rules.

The rows are derived from the standard pronunciation of Korean (final neutralisation, liaison,
nasalisation, lateralisation, tensing, aspiration, palatalisation and deletion of ㅎ); the rows
of g2p_rules.txt come first in their lists, and its LEX words (the rule book's examples that the
letter context alone does not decide) become chains of rows ending in the widest window they
need (R3, R4, K4, K5). Within a list, rows for given tags precede rows for any tags. No outside
data.

Usage: gen_g2p_rules.py [--check] g2p_rules.txt OUTPUT.cpp
"""
import sys

CONS = "123456789ABCDEFGHIJKLMNOPQRSTU"
VOWELS = "abcdefghijklmnopqrstu"
LETTERS = CONS + VOWELS
FINALS = "12345679ABCDEFGHIKLMNOQRSTU"
INITIALS = "124789HIJLMNOPQRSTU"
TABLES = ["O1", "K1", "R2", "R3", "R4", "K2", "K3", "K4", "K5", "W"]
KEYS = {"O1": 1, "K1": 1, "R2": 2, "R3": 3, "R4": 4, "K2": 2, "K3": 3, "K4": 4, "K5": 5, "W": 2}
TAGS = ["*", "EC", "EF", "ETM", "ETN", "ETN+JK", "MA", "MM", "NN", "NN+JK", "NN+JX", "NN+VX+EC",
        "NN+VX+EF", "JK", "JKG", "JX", "S", "SW", "VV", "VV+EC", "VV+ETM", "VV+ETN", "VX", "VX+EC",
        "VX+EF", "VX+ETM", "VV+EF"]
# Output ids fixed by the engine's callers.
FIXED_OUTPUTS = {0: "", 1: " S", 3: "1 ", 4: "1 1", 22: "11", 23: "11a", 61: "1a"}

# Sound of a final before a consonant (the representative of the seven).
REP = {"1": "1", "2": "1", "3": "1", "R": "1", "A": "1",
       "4": "4", "5": "4", "6": "4",
       "7": "7", "L": "7", "M": "7", "O": "7", "Q": "7", "S": "7", "U": "7",
       "9": "9", "C": "9", "D": "9", "E": "9", "G": "9",
       "H": "H", "B": "H", "I": "I", "T": "I", "K": "I", "F": "I", "N": "N"}
# A final moved onto a following silent initial: what stays and what moves.
LIAISON = {"3": "1M", "5": "4O", "6": "4", "A": "91", "B": "9H", "C": "9I", "D": "9M",
           "E": "9S", "F": "9T", "G": "9", "K": "IM", "U": "", "N": "N"}
NASAL = {"1": "N", "7": "4", "I": "H"}
TENSE = {"1": "2", "7": "8", "I": "J", "L": "M", "O": "P"}
ASPIRATE = {"1": "R", "7": "S", "I": "T", "O": "Q"}
H_FINALS = {"U": "", "6": "4", "G": "9"}  # finals holding ㅎ and what is left without it


def k1(c1, c2):
    """Two letters for final c1 + initial c2, and the action."""
    if c2 == "N":
        return LIAISON.get(c1, c1), 100
    if c1 in H_FINALS:
        rest = H_FINALS[c1]
        if c2 in ASPIRATE:
            return rest + ASPIRATE[c2], 100
        if c2 == "L":
            return rest + "M", 100
        if c2 == "4":
            return (rest * 2 if rest else "44"), 100
        if c2 == "U":
            return rest + "U" if rest else "S", 100
        c1 = rest if rest else "7"
    if c2 == "U":
        if c1 in ("O", "Q"):
            return "Q", 100
        if c1 in ("A", "C"):
            return "9" + ("R" if c1 == "A" else "T"), 100
        if c1 == "5":
            return "4Q", 100
        rep = REP[c1]
        if rep in ASPIRATE:
            return ASPIRATE[rep], 100
        return rep + "U", 100
    rep = REP[c1]
    if c1 in ("C", "E") and c2 in TENSE:
        return "9" + TENSE[c2], 100
    if rep in NASAL:
        if c2 in ("4", "H"):
            return NASAL[rep] + c2, 100
        if c2 == "9":
            return NASAL[rep] + "4", 100
        if c2 in TENSE:
            return rep + TENSE[c2], 100
        return rep + c2, 100
    if c1 in ("5", "B") and c2 in TENSE and c2 != "I":
        return rep + TENSE[c2], 100
    if rep in ("H", "N") and c2 == "9":
        return rep + "4", 100
    if rep == "4" and c2 == "9":
        return "99", 100
    if rep == "9" and c2 in ("4", "9"):
        return "99", 100
    return rep + c2, 100


def w(c1, c2):
    """Final c1, the blank, initial c2: no assimilation across words but aspiration."""
    if c1 in H_FINALS:
        rest = H_FINALS[c1]
        if c2 in ASPIRATE:
            return rest + " " + ASPIRATE[c2]
        c1 = rest if rest else "7"
    rep = REP[c1]
    if c2 == "U" and rep in ASPIRATE:
        return " " + ASPIRATE[rep]
    if c2 == "N":
        return rep + " "
    return rep + " " + c2


PALATALS = "OPQ"
Y_VOWELS = {"c": "a", "d": "b", "g": "e", "h": "f", "m": "i", "r": "n"}
NOUN, JKG = "NN", "JKG"
# A verb stem that begins its word is tagged as the tagger left it: NN.
STEM_TAGS = ("NN", "VV", "VX")
ENDING_TAGS = ("EC", "EF", "ETN", "ETM")
PLAIN_OBSTRUENTS = "17IL O".replace(" ", "")


def liaison(c1):
    """Letters of final c1 before a silent initial: what stays and the initial it gives."""
    return LIAISON.get(c1, c1)


def derived():
    rows = []
    # O1. The silent initial is dropped; ㅢ keeps its letter here and is decided by the wider
    # windows of a later syllable (ㅣ, or ㅔ for the particle).
    for v in VOWELS:
        rows.append(("O1", "*", "N", v, v, 90 if v == "t" else 100))
    # ㅢ after a sounded consonant is ㅣ.
    for c in INITIALS:
        if c != "N":
            rows.append(("O1", "*", c, "t", c + "u", 100))
    # ㅈ ㅉ ㅊ absorb the glide of a y-vowel.
    for c in PALATALS:
        for y, plain in Y_VOWELS.items():
            rows.append(("O1", "*", c, y, c + plain, 100))
    # A letter that cannot begin a syllable, directly before a vowel: its second consonant
    # moves over (ㅎ of ㄶ ㅀ is dropped).
    for c in FINALS:
        if c in INITIALS:
            continue
        for v in VOWELS:
            rows.append(("O1", "*", c, v, liaison(c) + v, 100))
    # R2. ㅢ after an open syllable: ㅣ; the particle 의: ㅔ.
    for v0 in VOWELS:
        rows.append(("R2", NOUN + "," + JKG + "," + JKG, v0, "N,t", "f", 100))
        rows.append(("R2", "*", v0, "N,t", "u", 100))
    # K1. Tagged rows first: a verb stem's final ㄴ ㅁ tenses the plain initial of an ending;
    # a verb stem's ㄺ is ㄹ before ㄱ; ㄹ of Sino-Korean nouns tenses ㄷ ㅅ ㅈ; the ㄹ of a future
    # ending tenses the initial after it.
    for c1 in "4H":
        for t1 in STEM_TAGS:
            for c2 in PLAIN_OBSTRUENTS:
                if c2 == "I":
                    continue
                for t2 in ENDING_TAGS:
                    rows.append(("K1", t1 + "," + t2, c1, c2, c1 + TENSE[c2], 100))
    for t1 in STEM_TAGS:
        for t2 in ENDING_TAGS:
            rows.append(("K1", t1 + "," + t2, "A", "1", "92", 100))
    for c2 in "7LO":
        rows.append(("K1", NOUN + "," + NOUN, "9", c2, "9" + TENSE[c2], 100))
    for t1, t2 in (("EC", "EC"), ("ETM", "NN"), ("ETM", "EC")):
        for c2 in PLAIN_OBSTRUENTS:
            rows.append(("K1", t1 + "," + t2, "9", c2, "9" + TENSE[c2], 100))
    # Palatalisation: ㄷ ㅌ ㄾ before ㅣ (and ㅕ) of a following ending or particle.
    palatal = {("7", "N"): "O", ("S", "N"): "Q", ("E", "N"): "9Q", ("7", "U"): "Q"}
    for c1 in FINALS:
        for c2 in INITIALS:
            out, act = k1(c1, c2)
            if (c1, c2) in palatal or (c1 == "C" and c2 in "71OL4"):
                act = 90
            rows.append(("K1", "*", c1, c2, out, act))
    for (c1, c2), p in palatal.items():
        for v in "ug":
            rows.append(("K2", "*", c1, c2 + "," + v, p + v, 100))
    # K2. ㅢ after a final and a silent initial (the only vowel K1's full rows leave to K2).
    for c1 in FINALS:
        moved = k1(c1, "N")[0]
        rows.append(("K2", NOUN + "," + JKG + "," + JKG, c1, "N,t", moved + "f", 100))
        rows.append(("K2", "*", c1, "N,t", moved + "u", 100))
        # After a sounded initial ㅢ is ㅣ here too (the cluster chain never reads O1).
        for c2 in INITIALS:
            if c2 != "N":
                rows.append(("K2", "*", c1, c2 + ",t", k1(c1, c2)[0] + "u", 100))
    for c1 in FINALS:
        for c2 in INITIALS:
            rows.append(("W", "*", c1, "_," + c2, w(c1, c2).replace(" ", "_"), 100))
    return rows


def parse_rules(path):
    rows, words = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("LEX "):
                _, word, pron = line.split()
                words.append((word, pron))
                continue
            table, tags, key, letters, out, act = line.split()
            keys = letters.split(",")
            if "*" in keys:
                for v in VOWELS:
                    rows.append((table, tags, key, ",".join(v if k == "*" else k for k in keys),
                                 out.replace("*", v), int(act)))
            else:
                rows.append((table, tags, key, letters, out, int(act)))
    return rows, words


# Hangul syllables (U+AC00 block) as initial, vowel and final letters of the letter code.
UNI_INITIALS = "124789HIJLMNOPQRSTU"
UNI_FINALS = ["", "1", "2", "3", "4", "5", "6", "7", "9", "A", "B", "C", "D", "E", "F", "G", "H",
              "I", "K", "L", "M", "N", "O", "Q", "R", "S", "T", "U"]


def syllables(word):
    out = []
    for ch in word:
        k = ord(ch) - 0xAC00
        if not 0 <= k < 11172:
            raise SystemExit("not a Hangul syllable: %r in %s" % (ch, word))
        out.append((UNI_INITIALS[k // 588], VOWELS[k // 28 % 21], UNI_FINALS[k % 28]))
    return out


def any_rows(rows):
    """(table, list, keys) -> (output, action) of the first any-tags row."""
    found = {}
    for t, tags, key, letters, out, act in rows:
        if tags == "*":
            found.setdefault((t, key, letters), (out, act))
    return found


def lexical(words, plain):
    """Rows for words whose standard pronunciation differs from what the shorter windows give:
    the window that reaches one syllable back (and its final, where it has one) holds the
    reading; every shorter window on the way holds the plain result with an action that goes
    deeper."""
    base = any_rows(plain)
    rows, placed = [], {}
    for word, pron in words:
        ws, ps = syllables(word), syllables(pron)
        if len(ws) != len(ps):
            raise SystemExit("%s %s: syllable counts differ" % (word, pron))
        changed = False
        for j in range(1, len(ws)):
            c0, v0, f0 = ws[j - 1]
            c, v, f = ws[j]
            # A silent initial after a kept final adds nothing to the sound.
            target = ps[j - 1][2] + (ps[j][0] if ps[j][0] != "N" else "") + ps[j][1]
            if f0:
                k1out = base[("K1", f0, c)][0]
                generic = base.get(("K2", f0, c + "," + v), (k1out + v, 0))[0]
                if generic.replace("N" + v, v) == target.replace("N" + v, v):
                    continue
                chain = [("K1", f0, c, k1out), ("K2", f0, c + "," + v, generic),
                         ("K3", v0, ",".join((f0, c, v)), generic)]
                last = [("K4", c0, ",".join((v0, f0, c, v)))]
                if f:
                    last.append(("K5", c0, ",".join((v0, f0, c, v, f))))
            else:
                o1 = base.get(("O1", c, v), (c + v, 0))
                generic = base.get(("R2", v0, c + "," + v), o1)[0]
                if generic.lstrip("N") == target:
                    continue
                if o1[1] == 100:
                    raise SystemExit("%s: O1 %s%s ends the chain" % (word, c, v))
                chain = [("O1", c, v, o1[0]), ("R2", v0, c + "," + v, generic)]
                last = [("R3", c0, ",".join((v0, c, v)))]
                if f:
                    last.append(("R4", c0, ",".join((v0, c, v, f))))
            new = [(t, "*", key, letters, out, 90) for t, key, letters, out in chain]
            new += [(t, "*", key, letters, generic, 90) for t, key, letters in last[:-1]]
            t, key, letters = last[-1]
            new.append((t, "*", key, letters, target, 100))
            for row in new:
                ident = row[:4]
                if placed.setdefault(ident, (row[4:], word))[0] != row[4:]:
                    raise SystemExit("%s and %s need %s %s %s differently"
                                     % (word, placed[ident][1], *ident[::2][:1], ident[2],
                                        ident[3]))
                rows.append(row)
            changed = True
        if not changed:
            raise SystemExit("%s: the rules already give %s" % (word, pron))
    return rows


def back_chain(rows, derived_rows):
    """A K3-K5 row is reached only through matching rows of the levels before it: add those,
    with the K1 row's output and an action that goes deeper."""
    k1out = {(r[2], r[3]): r[4] for r in derived_rows if r[0] == "K1"}
    k1out.update({(r[2], r[3]): r[4] for r in rows if r[0] == "K1" and r[1] == "*"})
    extra = []
    order = ["K2", "K3", "K4", "K5"]
    for t, tags, key, letters, out, act in rows:
        if t not in ("K3", "K4", "K5"):
            continue
        keys = letters.split(",")
        n = KEYS[t]
        # window, left to right: C0, V0, C1, C2, V, C'
        window = [key] + keys
        c1_index = {"K3": 1, "K4": 2, "K5": 2}[t]
        c1, c2, v = window[c1_index], window[c1_index + 1], window[c1_index + 2]
        base = k1out.get((c1, c2), c1 + c2) + v
        for level in order[:order.index(t)]:
            size = KEYS[level]
            start = {"K2": c1_index, "K3": c1_index - 1, "K4": c1_index - 2}[level]
            win = window[start:start + size + 1]
            extra.append((level, "*", win[0], ",".join(win[1:]), base, 90))
    return extra


def build(rule_path):
    listed, words = parse_rules(rule_path)
    plain = derived()
    rows = listed + back_chain(listed, plain) + lexical(words, plain) + plain
    # Within a list, rows for given tags come before rows for any tags (first match wins).
    rows = [r for r in rows if r[1] != "*"] + [r for r in rows if r[1] == "*"]
    lists = {t: {c: [] for c in LETTERS} for t in TABLES}
    seen = {}
    outputs = dict(FIXED_OUTPUTS)
    out_id = {s: i for i, s in FIXED_OUTPUTS.items()}
    next_id = 0
    for t, tags, key, letters, out, act in rows:
        keys = letters.split(",")
        if len(keys) != KEYS[t]:
            raise SystemExit("%s %s %s: %d key letters" % (t, key, letters, len(keys)))
        ident = (t, tags, key, letters)
        if ident in seen:
            if seen[ident] != (out, act) and act == 100 and seen[ident][1] == 100:
                raise SystemExit("%s %s %s: %s and %s" % (t, key, letters, seen[ident][0], out))
            continue
        seen[ident] = (out, act)
        text = "" if out == "-" else out.replace("_", " ")
        if len(text) > 4:
            raise SystemExit("output too long: %r" % text)
        if text not in out_id:
            while next_id in outputs:
                next_id += 1
            outputs[next_id] = text
            out_id[text] = next_id
        oid = out_id[text]
        if tags == "*":
            codes = [1] + [0] * len(keys)
        else:
            names = tags.split(",")
            codes = [TAGS.index(n) + 1 for n in names]
        entry = [codes[0]]
        for k, letter in enumerate(keys):
            entry += [ord(" " if letter == "_" else letter), codes[k + 1]]
        entry += [0, oid & 0xFF, oid >> 8, act, 0]
        lists[t][key].append(entry)
    count = max(outputs) + 1
    for i in range(count):
        if i not in outputs:
            raise SystemExit("output id %d unused" % i)
    return lists, [outputs[i] for i in range(count)]


def render(lists, outputs):
    lines = ["// Generated by tools/gen_g2p_rules.py from tools/g2p_rules.txt. Do not edit.",
             '#include "korean_g2p_rules.h"', "", "namespace korean {", "", "namespace {", ""]
    total = 0
    for t in TABLES:
        for c in LETTERS:
            entries = lists[t][c]
            if not entries:
                continue
            total += len(entries)
            lines.append("const uint8_t k%s_%s[] = {" % (t, "%02X" % ord(c)))
            for e in entries:
                lines.append("    " + ", ".join(str(b) for b in e) + ",")
            lines.append("    0,")
            lines.append("};")
    lines += ["", "}  // namespace", "",
              "const uint8_t* const kRuleLists[kRuleTableCount][kLetterCount] = {"]
    for t in TABLES:
        names = ["k%s_%02X" % (t, ord(c)) if lists[t][c] else "nullptr" for c in LETTERS]
        lines.append("    {" + ", ".join(names) + "},")
    lines += ["};", "", "const char* const kRuleOutputs[kRuleOutputCount] = {"]
    for s in outputs:
        lines.append('    "%s",' % s)
    lines += ["};", "", "}  // namespace korean", ""]
    header = ["// Generated by tools/gen_g2p_rules.py. Do not edit.", "#pragma once", "",
              "#include <stdint.h>", "", "namespace korean {", "",
              "enum RuleTable { kO1, kK1, kR2, kR3, kR4, kK2, kK3, kK4, kK5, kW, "
              "kRuleTableCount };",
              "constexpr int kLetterCount = %d;  // list index: position in the letter code"
              % len(LETTERS), "constexpr int kRuleEntryCount = %d;" % total,
              "constexpr int kRuleOutputCount = %d;" % len(outputs), "",
              "// Per table and list letter: entries up to one whose first byte is 0, or null.",
              "extern const uint8_t* const kRuleLists[kRuleTableCount][kLetterCount];",
              "extern const char* const kRuleOutputs[kRuleOutputCount];", "",
              "}  // namespace korean", ""]
    return "\n".join(lines), "\n".join(header)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    source, header = render(*build(args[0]))
    out_cpp = args[1]
    out_h = out_cpp[:-4] + ".h"
    if check:
        for path, text in ((out_cpp, source), (out_h, header)):
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    raise SystemExit("%s is not current" % path)
        return
    for path, text in ((out_cpp, source), (out_h, header)):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
