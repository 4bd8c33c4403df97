#!/usr/bin/env python3
"""Generates ../es_lex_data.cpp: the Spanish lexicon data from Spanish spelling rules.

How it decides:
  * Letters become phones by context rules (RULES below): c and z before e/i are "th", c
    elsewhere "k", "ch" is "ch"; g before e/i and j are "h", g elsewhere "g"; "qu" and "gu"
    before e/i keep the u silent, "ü" is "w"; "ll" is "lj"; r is "rr" when doubled or after a word
    start, l, n or s, else "r"; "ñ" is "ni"; y is "jj" before a vowel, the glide "j" after one
    and the vowel i elsewhere; h is silent; b and v are "b"; x is "k" "s"; i and u before
    another vowel are the glides "j" and "w".
  * Stress: a written accent marks its vowel; otherwise a word ending in a vowel, n or s stresses
    its second-to-last vowel, any other word its last vowel.
  * The rules are written out as classification trees in the library's form (six-byte rules:
    feature, value, yes and no rule; a leaf has feature 255 and a phone index), over a window of
    four letters either side of the word framed by "#" and padded with "0". The lexicon's entries
    (the module's own words) are pronounced by walking those same trees, so both agree.
  * Phone names are those of the module's phone set; a stressed vowel carries "1".
Inputs are the word lists below (no outside data).
Run: python3 gen_es_lexicon.py > ../es_lex_data.cpp
"""
import sys

LETTERS = ["nothing", "#", "0", "a", "á", "b", "c", "d", "e", "é", "f", "g", "h", "i", "í", "j",
           "k", "l", "m", "n", "ñ", "o", "ó", "p", "q", "r", "s", "t", "u", "ú", "ü", "v", "w", "x",
           "y", "z"]
LTS_PHONES = ["epsilon", "a0", "a1", "b", "bh", "th", "ch", "gh", "k", "dh", "d", "e1", "e0", "f",
              "h", "g", "j", "jj", "i1", "i0", "lj", "l", "m", "ng", "n", "ni", "o1", "o0", "p",
              "rr", "r", "z", "s", "t", "w", "u0", "u1", "k-s"]
LEX_PHONES = ["_epsilon_", "a", "bh", "l", "a1", "n", "th", "d", "o", "o1", "s", "e1", "r", "t",
              "k", "rr", "e", "m", "i1", "z", "gh", "lj", "dh", "j", "i", "ch", "u1", "ng", "g",
              "u", "jj", "b", "p", "w", "h", "ni", "f"]
WINDOW = 4
NEXT, PREV = WINDOW, WINDOW - 1  # feature indexes of the letters right after and right before
FRONT = ["e", "i", "é", "í"]
VOWELS = ["a", "e", "i", "o", "u", "á", "é", "í", "ó", "ú"]

# Per letter: ordered (feature, letters, phone) tests, then the default phone.
RULES = {
    "a": ([], "a0"), "á": ([], "a1"), "e": ([], "e0"), "é": ([], "e1"), "o": ([], "o0"),
    "ó": ([], "o1"), "í": ([], "i1"), "ú": ([], "u1"), "ü": ([], "w"),
    "i": ([(NEXT, VOWELS, "j")], "i0"),
    "u": ([(PREV, ["q"], "epsilon"), (NEXT, VOWELS, "w")], "u0"),
    "b": ([], "b"), "v": ([], "b"), "d": ([], "d"), "f": ([], "f"), "k": ([], "k"), "m": ([], "m"),
    "n": ([], "n"), "ñ": ([], "ni"), "p": ([], "p"), "q": ([], "k"), "s": ([], "s"), "t": ([], "t"),
    "w": ([], "w"), "x": ([], "k-s"), "z": ([], "th"), "j": ([], "h"), "h": ([], "epsilon"),
    "c": ([(NEXT, FRONT, "th"), (NEXT, ["h"], "ch")], "k"),
    "g": ([(NEXT, FRONT, "h")], "g"),
    "l": ([(PREV, ["l"], "epsilon"), (NEXT, ["l"], "lj")], "l"),
    "r": ([(PREV, ["r"], "epsilon"), (NEXT, ["r"], "rr"), (PREV, ["#", "l", "n", "s"], "rr")], "r"),
    "y": ([(NEXT, VOWELS, "jj"), (PREV, VOWELS, "j")], "i0"),
}
# "gue", "gui": the u after g is silent before e and i (a two-letter look-around).
GU_SILENT = True


def build_trees():
    """Returns (letter index table, rule bytes)."""
    rules = []  # [feat, val, yes, no]
    index = []

    def leaf(phone):
        rules.append([255, LTS_PHONES.index(phone), 0, 0])
        return len(rules) - 1

    for letter in LETTERS[3:]:
        tests, default = RULES[letter]
        if letter == "u" and GU_SILENT:
            # prev g and next front vowel: silent; written as two nested questions.
            tests = [(PREV, ["q"], "epsilon"), ("gu", None, "epsilon"), (NEXT, VOWELS, "w")]
        start = len(rules)
        index.append(start)
        # Each test is a chain of equality questions; the chain's "no" leads to the next test.
        pending = []  # rule indexes whose "no" must point at the next test
        for feat, members, phone in tests:
            first = len(rules)
            for p in pending:
                rules[p][3] = first
            pending = []
            if feat == "gu":
                q1 = len(rules)
                rules.append([PREV, LETTERS.index("g"), 0, 0])
                chain = []
                for m in FRONT:
                    chain.append(len(rules))
                    rules.append([NEXT, LETTERS.index(m), 0, 0])
                rules[q1][2] = chain[0]
                pending.append(q1)
                for k, c in enumerate(chain):
                    if k + 1 < len(chain):
                        rules[c][3] = chain[k + 1]
                    else:
                        pending.append(c)
                target = leaf(phone)
                for c in chain:
                    rules[c][2] = target
                continue
            chain = []
            for m in members:
                chain.append(len(rules))
                rules.append([feat, LETTERS.index(m), 0, 0])
            for k, c in enumerate(chain):
                if k + 1 < len(chain):
                    rules[c][3] = chain[k + 1]
            pending.append(chain[-1])
            target = leaf(phone)
            for c in chain:
                rules[c][2] = target
        end = leaf(default)
        for p in pending:
            rules[p][3] = end
        if not tests:
            index[-1] = end
    return index, rules


def window(word):
    framed = ["0"] * (WINDOW - 1) + ["#"] + list(word) + ["#"] + ["0"] * (WINDOW - 1)
    return [LETTERS.index(c) if c in LETTERS else 0 for c in framed]


def lts(word, index, rules):
    """Mirror of the module's walker: phones with stress, as lexicon phone names."""
    codes = window(word)
    phones = []
    for pos in range(WINDOW, WINDOW + len(word)):
        c = codes[pos]
        if c < 3:
            continue
        feats = codes[pos - WINDOW:pos] + codes[pos + 1:pos + 1 + WINDOW]
        r = index[c - 3]
        for _ in range(len(rules)):
            feat, val, yes, no = rules[r]
            if feat == 255:
                break
            r = yes if feats[feat] == val else no
        name = LTS_PHONES[rules[r][1]]
        if name == "epsilon":
            continue
        phones.extend(name.split("-"))
    vowels = [k for k, p in enumerate(phones) if p[-1] in "01"]
    if vowels and not any(phones[k].endswith("1") for k in vowels):
        last = word[-1] if word else ""
        k = vowels[-2] if len(vowels) >= 2 and last in "aeiouns" else vowels[-1]
        phones[k] = phones[k][0] + "1"
    return [p[:-1] if p.endswith("0") else p for p in phones]


CARDINALS = ("cero uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce "
             "quince dieciséis diecisiete dieciocho diecinueve veinte veintiuno veintidós "
             "veintitrés veinticuatro veinticinco veintiséis veintisiete veintiocho veintinueve "
             "treinta cuarenta cincuenta sesenta setenta ochenta noventa cien ciento doscientos "
             "trescientos cuatrocientos quinientos seiscientos setecientos ochocientos novecientos "
             "mil millón millones un una veintiún veintiun").split()
ORDINAL_STEMS = ("primer segund tercer cuart quint sext séptim octav noven décim undécim duodécim "
                 "vigésim trigésim centésim milésim").split()
MONTHS = ("enero febrero marzo abril mayo junio julio agosto septiembre octubre noviembre "
          "diciembre").split()
MONEY = ("dólar dólares euro euros libra libras yen yenes centavo centavos céntimo céntimos "
         "penique peniques sen senes").split()
READING = "y coma menos más por ciento de e".split()
GPOS = ("a adonde al alrededor antes bajo cerca como con contra de del delante dentro desde "
        "después detrás durante en encima enfrente entre fuera hacia hasta para por según sin "
        "sobre tras abajo adentro afuera atrás cómo cuál cuáles cuándo cuánto cuánta cuántos "
        "cuántas dónde qué quién quiénes cuyo cuya cuyos cuyas este estos esta estas esto ese esos "
        "esa esas eso aquel aquellos aquella aquellas aquello yo tú él ella ellos ellas usted "
        "nosotros nosotras vosotros vosotras ustedes mi tu su nuestra nuestro vuestra vuestro mis "
        "tus sus nuestras nuestros vuestras vuestros e ni u o si así pero mas sino excepto salvo "
        "porque pues luego conque aunque to no").split()
CHARACTER_NAMES = ("espacio signo exclamación comillas almohadilla dólar ciento et "
                   "apóstrofe paréntesis abierto cerrado asterisco más coma guión punto "
                   "barra dos puntos menor que igual mayor interrogación arroba be ce efe "
                   "ge hache jota ka ele eme ene pe cu erre ese te uve doble equis griega "
                   "zeta corchetes abiertos oblícua inversa cerrados acento circunflejo "
                   "bajo llave vertical tilde no ruptura abierta centavo libra esterlina "
                   "euro yen con carón sección derechos copia indicador ordinal femenino "
                   "apertura negación marca registrada macrón grado menos cuadrado cubo "
                   "micro calderón centrado superíndice masculino cierre oe diéresis "
                   "multiplicación división ae cedilla eth eñe o thorn grave agudo anillo").split()
ADDENDA = "el la los las me te lo nos os le les se".split()


def words():
    w = set(CARDINALS + MONTHS + MONEY + READING + GPOS + CHARACTER_NAMES)
    for stem in ORDINAL_STEMS:
        w.update({stem + "o", stem + "a"})
    w.update({"primero", "tercero"})
    return sorted(x for x in w if x not in ADDENDA)


def c_bytes(data, per_line=20):
    lines = []
    for i in range(0, len(data), per_line):
        lines.append("    " + ", ".join(str(b) for b in data[i:i + per_line]) + ",")
    return "\n".join(lines)


def c_str(s):
    return '"' + "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else "\\%03o"
                         % ord(c) for c in s) + '"'


def main():
    index, rules = build_trees()
    model = []
    for feat, val, yes, no in rules:
        model += [feat, val, yes & 255, yes >> 8, no & 255, no >> 8]
    entries = []
    for word in words():
        latin = word.encode("latin-1")
        phones = lts(word, index, rules)
        entries.append((latin, [LEX_PHONES.index(p) for p in phones]))
    entries.sort(key=lambda e: e[0])
    block = [0]
    for latin, codes in entries:
        block += list(reversed(codes)) + [255] + list(b"0" + latin) + [0]
    out = sys.stdout
    out.write("// Generated by tools/gen_es_lexicon.py from Spanish spelling rules; do not edit.\n")
    out.write('#include "es_lex_data.h"\n\n')
    out.write("const char* const es_lex_phone_table_data[] = {\n    %s,\n    nullptr};\n\n"
              % ", ".join(c_str(p) for p in LEX_PHONES))
    out.write("const char* const es_lts_phone_table[] = {\n    %s,\n    nullptr};\n\n"
              % ", ".join(c_str(p) for p in LTS_PHONES))
    out.write("const char* const es_lts_letter_table[] = {\n    %s,\n    nullptr};\n\n"
              % ", ".join(c_str(l.encode("latin-1").decode("latin-1")) for l in LETTERS))
    out.write("// Start rule of each letter from \"a\" (letter table index 3) on.\n")
    out.write("const unsigned short es_lex_lts_letter_index[] = {\n%s\n};\n\n" % c_bytes(index))
    out.write("const int es_lex_lts_rule_count = %d;\n" % len(rules))
    out.write("const unsigned char es_lex_lts_model[] = {\n%s\n};\n\n" % c_bytes(model, 24))
    out.write("const int es_lex_num_entries = %d;\n" % len(entries))
    out.write("const int es_lex_num_bytes = %d;\n" % len(block))
    out.write("const unsigned char es_lex_data[] = {\n%s\n};\n" % c_bytes(block, 24))


if __name__ == "__main__":
    main()
