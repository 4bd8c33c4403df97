#!/usr/bin/python3
"""The voice trainer's sentences: generated, deterministic, the project's own.

  - Korean: words of one to four syllables of KS X 1001 (the syllables the Korean front end
    reads), built from initials, vowels and finals weighted toward the common ones, with a
    number and counter in one sentence of five (readings of the front end's number rules).
  - Mandarin: words of the Chinese front end's word list source (python3-jieba's dict.txt, the
    20,000 most frequent words, drawn by frequency), four to ten a sentence, with numbers.
  - English: words of the Korean front end's English word list (tools/english_words.txt) and a
    list of short words of our own, in sentence templates, with numbers.
  - Spanish: words of the Spanish lexicon generator's lists (gen_es_lexicon.py), with numbers.
Sentences come from a seeded generator: the same count gives the same sentences.

Usage: voice_corpus.py {ko,zh,en,es} COUNT
"""

import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TTS = os.path.dirname(HERE)
JIEBA_DICT = "/usr/lib/python3/dist-packages/jieba/dict.txt"

# Korean letters (Unicode composition order) and their weights.
KO_INITIAL_WEIGHTS = [8, 1, 8, 6, 1, 6, 6, 5, 1, 8, 1, 10, 5, 1, 2, 2, 2, 2, 7]
KO_VOWEL_WEIGHTS = [10, 3, 2, 1, 6, 4, 3, 1, 8, 2, 1, 2, 1, 6, 2, 1, 1, 1, 6, 2, 9]
KO_FINAL_WEIGHTS = [40, 6, 1, .1, 10, .1, .1, 2, 8, .1, .1, .1, .1, .1, .1, .1, 6, 4, .1, 2, 1, 8,
                    1, 1, 1, 1, 1, 1]
KO_COUNTERS = ["원", "개", "명", "시", "분", "번", "층", "일", "년", "킬로미터"]

EN_SHORT = """a an the this that these those my your his her our their its some any every each no
I you he she we they it me him us them who what which where when why how
is are was were be been am has have had do does did will would can could should may might must
and or but if so because than then as at by for from in into of on to up with about over under
after before between through during without again also only very just not now here there
one two three four five six seven eight nine ten first last next new old good bad big small long
short high low hot cold warm dark light red blue green white black brown yellow early late
day night week year time home house room door road street town city car bus train boat ship
man woman child boy girl friend mother father sister brother family dog cat bird fish tree
water food bread milk tea coffee book paper letter phone box bag key hand head eye face foot
go come see look find give take make get put say tell ask call help keep let like love want need
know think feel try use work play run walk sit stand read write open close start stop turn wait
left right back side end part place way line name word thing story song game job money price
morning evening today tomorrow yesterday week month spring summer autumn winter rain snow wind
sun""".split()
EN_TEMPLATES = [
    "{D} {N} {V} the {A} {N}.", "{P} {V} {D} {A} {N} {R}.", "Did {P} {V} the {N} {R}?",
    "The {A} {N} and the {N} {V} {R}.", "{P} will {V} {N} at {T}.", "Why does the {N} {V} so {A}?",
    "{D} {N} {V} {X} {N} in the {N}.", "Please {V} the {A} {N} before {T}.",
]
EN_PRONOUNS = ["I", "you", "he", "she", "we", "they", "it"]

ES_WORDS = """el la los las un una de del en con por para sin sobre entre hasta desde y o pero
que como cuando donde muy mas menos todo todos cada otro otra este esta ese esa aquel
casa calle ciudad pueblo camino puerta ventana mesa silla libro carta papel agua pan leche
cafe vino fruta manzana naranja perro gato pajaro arbol flor campo mar playa montana rio
hombre mujer nino nina amigo madre padre hermano hermana familia trabajo dinero tiempo
dia noche semana mes ano hora manana tarde lunes martes jueves viernes sabado domingo
grande pequeno nuevo viejo bueno malo alto bajo largo corto rojo azul verde blanco negro
hablar comer beber vivir leer escribir abrir cerrar llegar salir volver pensar querer poder
tener hacer decir ir ver dar saber llamar llevar tomar buscar encontrar esperar trabajar
habla come bebe vive lee escribe abre cierra llega sale vuelve piensa quiere puede tiene
hace dice va ve da sabe llama lleva toma busca encuentra espera trabaja juega canta baila
rapido lento siempre nunca hoy ayer tambien ahora despues antes luego aqui alli cerca
lejos""".split()


def _ko_syllables():
    out = []
    for i, wi in enumerate(KO_INITIAL_WEIGHTS):
        for v, wv in enumerate(KO_VOWEL_WEIGHTS):
            for f, wf in enumerate(KO_FINAL_WEIGHTS):
                ch = chr(0xAC00 + (i * 21 + v) * 28 + f)
                if len(ch.encode("euc-kr")) != 2:  # outside the 2,350 (an eight-byte sequence)
                    continue
                out.append((ch, wi * wv * wf))
    return [c for c, _ in out], [w for _, w in out]


def _korean(count, rng):
    syl, weights = _ko_syllables()
    out = []
    for k in range(count):
        words = []
        for _ in range(rng.randint(3, 7)):
            words.append("".join(rng.choices(syl, weights, k=rng.randint(1, 4))))
        if k % 5 == 0:
            words.insert(rng.randint(0, len(words)),
                         "%d%s" % (rng.choice([rng.randint(1, 99), rng.randint(100, 9999)]),
                                                            rng.choice(KO_COUNTERS)))
        out.append(" ".join(words) + rng.choice([".", ".", ".", "?"]))
    return out


def _mandarin(count, rng):
    words, weights = [], []
    with open(JIEBA_DICT, encoding="utf-8") as f:
        rows = [l.split() for l in f]
    rows = [r for r in rows if len(r) >= 2 and re.fullmatch(r"[\u4e00-\u9fff]+", r[0])]
    rows.sort(key=lambda r: (-int(r[1]), r[0]))
    for r in rows[:20000]:
        words.append(r[0])
        weights.append(int(r[1]) ** 0.5)
    out = []
    for k in range(count):
        n = rng.randint(4, 10)
        text = "".join(rng.choices(words, weights, k=n))
        if k % 5 == 0:
            text += "%d%s" % (rng.randint(1, 999), rng.choice(["个", "点", "元", "天", "年"]))
        if n > 6:
            cut = rng.randint(2, len(text) - 2)
            text = text[:cut] + "，" + text[cut:]
        out.append(text + rng.choice(["。", "。", "。", "？"]))
    return out


def _english_words():
    words = []
    with open(os.path.join(TTS, "korean", "tools", "english_words.txt"), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                words += [w for w in line.split() if w.isalpha() and w.islower()]
    return words


def _english(count, rng):
    long_words = _english_words()
    nouns = [w for w in EN_SHORT[EN_SHORT.index("day"):EN_SHORT.index("go")]] + long_words
    verbs = EN_SHORT[EN_SHORT.index("go"):EN_SHORT.index("left")]
    adjectives = EN_SHORT[EN_SHORT.index("one"):EN_SHORT.index("day")]
    adverbs = ["again", "now", "here", "there", "today", "tomorrow", "yesterday", "very late",
               "in the morning"]
    out = []
    for k in range(count):
        t = rng.choice(EN_TEMPLATES)
        fill = {"D": rng.choice(["The", "This", "That", "My", "Your", "Our", "Every"]),
                "N": None, "V": None, "A": None, "P": rng.choice(EN_PRONOUNS),
                "R": rng.choice(adverbs),
                "T": rng.choice(["%d o'clock" % rng.randint(1, 12), "noon",
                                                           "%d:%02d"
                                 % (rng.randint(1, 12), rng.randint(0, 59))]),
                "X": rng.choice(["about", "after", "before", "with", "without", "near"])}
        text = t
        for key, pool in (("N", nouns), ("V", verbs), ("A", adjectives)):
            while "{%s}" % key in text:
                text = text.replace("{%s}" % key, rng.choice(pool), 1)
        text = text.format(**fill)
        if k % 5 == 0:
            text = text[:-1] + " for %d %s." % (rng.randint(2, 2000),
                                                rng.choice(["days", "people", "miles", "dollars"]))
        out.append(text[0].upper() + text[1:])
    return out


def _spanish(count, rng):
    out = []
    for k in range(count):
        words = rng.choices(ES_WORDS, k=rng.randint(4, 9))
        if k % 5 == 0:
            words.insert(rng.randint(0, len(words)), str(rng.randint(1, 2000)))
        text = " ".join(words)
        out.append(text[0].upper() + text[1:] + rng.choice([".", ".", "?"]))
    return out


GENERATORS = {"ko": _korean, "zh": _mandarin, "en": _english, "es": _spanish}
SEEDS = {"ko": 8201, "zh": 8202, "en": 8203, "es": 8204}


def sentences(language, count):
    return GENERATORS[language](count, random.Random(SEEDS[language]))


def inputs(language):
    """The outside inputs of a language's sentences, for the model file's header."""
    if language == "zh":
        return ("python3-jieba 0.42.1-3 dict.txt (MIT licence, "
                "/usr/share/doc/python3-jieba/copyright)")
    if language == "en":
        return "tts/korean/tools/english_words.txt (ours)"
    return "none (generated)"


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in GENERATORS:
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        sys.exit(2)
    for s in sentences(sys.argv[1], int(sys.argv[2])):
        print(s)
