#!/usr/bin/python3
"""Converts a statistical voice in the public ".htsvoice" layout (version 1.0) into the engine's
voice files ".qs", ".dt", ".am" and ".cfg" (half-float pdfs, US English language code 256).

Input layout (read from the file itself). A text header of "[GLOBAL]", "[STREAM]" and "[POSITION]"
sections of KEY:VALUE lines, then "[DATA]" and a newline; every "[POSITION]" value is an inclusive
byte range "a-b" counted from the first byte after that newline (windows: one range per window).
Inferred from the sizes and contents of the ranges, and checked while reading:
  - pdf sections: one int32 pdf count per tree (durations: one tree; each stream and GV: one per
    emitting state, five; GV: one tree), then float32 pdfs. A pdf holds all means, then all
    variances, each as window 0 (static) of every dimension, then window 1, then window 2; the
    duration pdf is five state means then five variances; a multi-space (log F0) pdf is the three
    window means, the three variances, then the voiced weight. Section sizes must come out exact.
  - tree sections: text. "QS name { "pat","pat" }" lines, then per tree "{*}[state]" and a braced
    list of "id question no-child yes-child" lines; a quoted child is a leaf named "<x>_<n>" with
    n the 1-based pdf of that tree (durations and GV: the tree's only pdf list).
  - windows: text "n c0 ... c(n-1)", centred.

Mapping to the engine's voice (each stream's trees and questions are copied as they are):
  - durations: as they are (5 ms frames in both).
  - mel-cepstrum: the voice's cepstrum c (order M at all-pass alpha a, sampling rate F) and ours
    c' (24th order, alpha 0.42, 16 kHz) describe log amplitudes sum_m c_m cos(m w~(f)), w~ the
    all-pass warped frequency. One matrix A (25 x (M + 1)) maps c to the least-squares best c'
    over 0-8 kHz (a uniform grid of 1,025 points): A = pinv(B16) B, where B and B16 hold the
    cosines on the grid. Means of the static, delta and delta-delta windows are each mapped by A
    (deltas are linear in the statics); variances become the diagonal of A diag(v) A^T, i.e.
    (A * A) v, and are stored as precisions (1 / variance), which the engine multiplies by.
    The engine's parameter generation applies no global variance, which restores the spread of
    the spectrum that averaging over states smooths away (without it formants are blurred). In
    its place a variance step acts on the voice's own coefficients before the map: coefficient d
    (from 2 up: level and tilt stay) of every static mean moves away from the mean of all static
    means mu_d by the factor k_d = sqrt(g_d / s_d), with g_d the voice's global variance and s_d
    the variance of the static means, kept within 1 to 3 (never flattened). So the map used is
    A K for deltas and variances (K = diag(k)), and A (K m + (I - K) mu) for static means.
    Every pdf's error is measured for A (before the variance step): the RMS difference in dB of the
    two log spectra over 0-8 kHz. A 25-coefficient cepstrum cannot hold all the detail of the
    voice's 45 coefficients, so the least-squares map is the best any 25-term representation can
    do; --check reports the error and fails when the median exceeds 1 dB or any pdf exceeds 3 dB.
  - log F0: as it is (mean, precision of each window, then the voiced weight).
  - band aperiodicity (absent from the voice): its trees are the log F0 trees, each leaf sent to
    pdf 1 of its tree when the log F0 leaf's voiced weight exceeds 0.5, else pdf 2. Pdf 1
    (voiced): bands 0-4 at -40, -35, -30, -25, -20 dB, all periodic; pdf 2 (unvoiced): 0 dB in
    every band, noise only. Delta means 0, every precision 10.
  - global variance: the spectrum's GV means and variances are variances of the coefficients,
    so they map as the variances above ((A K * A K) g; the variance of the GV by its square); log F0
    as it is; aperiodicity 1.0 with variance 1.0. The engine keeps one GV pdf per stream: the
    mean of the voice's GV leaves.
  - ".cfg": the engine's default control parameters (16 kHz, 80-sample frames, alpha 0.42) under
    language 256, and the voice's three windows for every stream, but for the fields the engine's
    defaults leave unusable. The speed steps: rate 200 speaks in about 0.56 of the time of rate
    100 and rate 50 in about 1.7 times, and every rate the plug-in accepts (20 to 500) stays speech,
    each faster rate faster (BASE_SPEED). The pitch steps: the pitch setting moves
    the pitch period by samples, so the steps are fractions of the voice's median period (the
    voiced log F0 means) that put pitch 200 half an octave above the median and pitch 50 half an
    octave below it. The output gain: the voice peaks near -3 dBFS on ordinary text before the
    output compressor, so its curve must not lift; -1 selects unity gain with a limiter from 90 %
    of full scale. The noise amplitude: the excitation's pulses carry unit power per sample
    (amplitude sqrt(period)), and a voice's spectrum pdfs expect the same power from its noise;
    the engine's default of 3192 gives uniform noise 5.1 dB above that, which lifted every
    fricative and the whole band above 2.5 kHz; 1774 (2 x 1774 / sqrt(3) = 2048, the pulses'
    level) matches them.

Voices of another language (--phone-map FILE, --language CODE): the questions of a voice trained on
a neighbouring language's phones are rewritten to ask about the phones our module writes. The map
file has one line per phone of ours: our name, the voice's name for it, and for vowels the voice's
name of its stressed form (the voice marks stress in the phone name, our labels in the current
syllable's stress, the first /B: value); a line "- NAME [NAME]" lists phones of the voice that none
of ours stands for. Names the file does not list (numbers, "x") are not phones. A pattern that names
one of the voice's phones in a phone position ("X^*", "*^X-*", "*-X+*", "*+X=*", "*=X@*") or as the
syllable's vowel ("*|X/C:*") becomes one pattern per phone of ours mapped to it; for the current
phone and the syllable's vowel a stressed or unstressed name also asks the stress ("*-a+*/B:1-*" for
"a1", "*/B:0-*|a/C:*" for "a"); in the neighbour positions, where our labels hold no stress, both
forms stand for the vowel. A pattern naming a phone no phone of ours maps to is dropped (a question
left without patterns never matches). The ".cfg" is written under the language code. --level-db
shifts the static mean of cepstral coefficient 0 (the log amplitude) of every spectrum pdf, for a
voice recorded louder than the engine's output can carry unclipped.

Usage: htsvoice_convert.py VOICE.htsvoice OUTDIR [--base NAME] [--check] [--phone-map FILE]
                           [--language CODE]
"""

import argparse
import re
import struct
import sys

import numpy as np

OUR_ORDER = 24
OUR_ALPHA = 0.42
OUR_RATE = 16000
VARIANCE_STEP_FROM = 2  # coefficients below keep their spread: level and tilt
VARIANCE_STEP_MAX = 3.0
BAND_HZ = 8000.0
QS_MASK = 0xA7  # every ".qs" byte is XORed with it
LANGUAGE_US_ENGLISH = 256

# Pitch steps of the ".cfg" as fractions of the voice's median pitch period: pitch 200 takes
# 2 x 0.1464 of the period off (F0 x 2^(1/2)), pitch 50 adds 2.5 x 0.1657 (F0 x 2^(-1/2)).
PITCH_STEP_UP = -(1.0 - 2.0 ** -0.5) / 2.0
PITCH_STEP_DOWN = (2.0 ** 0.5 - 1.0) / 2.5
# Middle-state frames of an English sentence's closing pause. The pause ends one breath group and
# opens another of its own, a third of its length each time: at the engine's default of 200 frames
# a sentence trailed off in 0.7 s of silence; 78 frames leave about 0.3 s.
ENGLISH_FINAL_MIDDLE = 78.0
OUTPUT_GAIN = -1  # compressor curve 8: unity gain, -1 dB at full scale
# Amplitude of the excitation's uniform noise: its RMS, 2 x 1774 / sqrt(3), equals the pulses' 2048
# per sample, so unvoiced sounds and noise bands come out at the level the voice's spectrum gives.
NOISE_AMPLITUDE = 1774
# Speed factor of the ".cfg" at rate 100 and its steps per rate point below and above it. The state
# durations take 0.9 of a model mean at a factor of exactly 1, but the factor itself at any other:
# a base of 0.9 keeps the normal pace and lets every faster rate be faster. The fast step (the
# engine's default) takes rate 200 to 0.5, so it speaks in 0.56 of the time of rate 100; beyond
# rate 200 the engine moves the factor by a quarter step a point, to 0.2 at rate 500, where the
# phones still hold a pitch. The slow step takes rate 50 to 2.0, which lengthens the durations by
# half of its excess over 1 (1.5 times a mean, 1.7 times rate 100's); below rate 50 by a quarter
# step a point, so rate 20 (2.17, 1.76 times) still changes from sound to sound as speech does. The
# middle states of a sentence's first and last phones, which the durations take as they are at a
# factor of 1 and times the factor otherwise, are written that much longer, so that at rate 100
# they keep their length.
BASE_SPEED = 0.9
SLOW_STEP = 0.022
FAST_STEP = 0.004

VOICED_BAP_DB = [-40.0, -35.0, -30.0, -25.0, -20.0]
BAP_PRECISION = 10.0

FORMAT_HALF = 0xEFCDAB89
BLOCK_MARKER = 0xFF000000
KIND_QUESTIONS = 0xFE000000
KIND_TREE = 0xFB000000
QUESTIONS_START, QUESTIONS_END = 0xFD000000, 0xFC000000
TREE_START, TREE_END = 0xFA000000, 0xF9000000
YES_LEAF, NO_LEAF = 1, 2


class VoiceError(Exception):
    pass


# ---- reading the voice ----

def read_voice(path):
    with open(path, "rb") as f:
        raw = f.read()
    marker = b"[DATA]\n"
    at = raw.find(marker)
    if at < 0:
        raise VoiceError("no [DATA] section")
    header = raw[:at].decode("ascii")
    data = raw[at + len(marker):]
    keys = {}
    for line in header.splitlines():
        if ":" in line and not line.startswith("["):
            k, v = line.split(":", 1)
            keys[k.strip()] = v.strip()
    if keys.get("HTS_VOICE_VERSION") != "1.0":
        raise VoiceError("unsupported voice version %r" % keys.get("HTS_VOICE_VERSION"))

    def rng(value):
        a, b = (int(x) for x in value.split("-"))
        if not 0 <= a <= b < len(data):
            raise VoiceError("range %s outside the data" % value)
        return data[a:b + 1]

    voice = {"keys": keys, "rate": int(float(keys["SAMPLING_FREQUENCY"])),
             "period": int(float(keys["FRAME_PERIOD"])),
             "states": int(keys["NUM_STATES"])}
    if voice["states"] != 5:
        raise VoiceError("%d states, the engine has 5" % voice["states"])
    streams = keys["STREAM_TYPE"].split(",")
    if streams[:2] != ["MCP", "LF0"]:
        raise VoiceError("streams %s: expected MCP, LF0" % streams)
    alpha = re.search(r"ALPHA=([0-9.]+)", keys.get("OPTION[MCP]", ""))
    voice["alpha"] = float(alpha.group(1)) if alpha else 0.0
    voice["mcp_len"] = int(keys["VECTOR_LENGTH[MCP]"])
    if (int(keys["VECTOR_LENGTH[LF0]"]) != 1 or keys["IS_MSD[LF0]"] != "1"
            or keys["IS_MSD[MCP]"] != "0"):
        raise VoiceError("unexpected stream shapes")
    voice["windows"] = [[float(x) for x in w.decode().split()[1:]] for w in
                        (rng(r) for r in keys["STREAM_WIN[MCP]"].split(","))]
    if len(voice["windows"]) != 3 or [len(w) for w in voice["windows"]] != [1, 3, 3]:
        raise VoiceError("expected windows of widths 1, 3, 3")
    dur_pdfs = read_pdfs(rng(keys["DURATION_PDF"]), 1, 2 * 5)
    mcp_pdfs = read_pdfs(rng(keys["STREAM_PDF[MCP]"]), 5, 2 * 3 * voice["mcp_len"])
    lf0_pdfs = read_pdfs(rng(keys["STREAM_PDF[LF0]"]), 5, 7)
    gv_mcp = read_pdfs(rng(keys["GV_PDF[MCP]"]), 1, 2 * voice["mcp_len"])
    gv_lf0 = read_pdfs(rng(keys["GV_PDF[LF0]"]), 1, 2)
    voice["pdfs"] = {"dur": dur_pdfs, "mcp": mcp_pdfs, "lf0": lf0_pdfs, "gv_mcp": gv_mcp,
                     "gv_lf0": gv_lf0}
    voice["trees"] = {}
    for name, key, count in (("dur", "DURATION_TREE", 1), ("mcp", "STREAM_TREE[MCP]", 5),
                             ("lf0", "STREAM_TREE[LF0]", 5)):
        trees = parse_trees(rng(keys[key]).decode("ascii"))
        if len(trees) != count:
            raise VoiceError("%s: %d trees, expected %d" % (name, len(trees), count))
        for i, (state, nodes) in enumerate(trees):
            limit = len(voice["pdfs"][name][i])
            for n in nodes:
                for leaf, child in ((n["no_leaf"], n["no"]), (n["yes_leaf"], n["yes"])):
                    if leaf and not 1 <= child <= limit:
                        raise VoiceError("%s tree %d: leaf %d of %d pdfs" % (name, i, child, limit))
        voice["trees"][name] = trees
    return voice


def read_pdfs(section, trees, floats):
    """Per-tree lists of float64 pdf vectors."""
    if len(section) < 4 * trees:
        raise VoiceError("pdf section too short")
    counts = struct.unpack("<%di" % trees, section[:4 * trees])
    if any(c < 1 for c in counts) or 4 * trees + 4 * floats * sum(counts) != len(section):
        raise VoiceError("pdf section size does not match its counts")
    values = np.frombuffer(section, dtype="<f4",
                           offset=4 * trees).astype(np.float64).reshape(-1, floats)
    out, at = [], 0
    for c in counts:
        out.append(values[at:at + c])
        at += c
    return out


def parse_trees(text):
    """[(state, nodes)] in file order; a node's question is (name, patterns), as each section
    defines its own questions (the same name may hold other patterns in another section)."""
    questions = {}
    for m in re.finditer(r"^QS\s+(\S+)\s+\{(.*)\}\s*$", text, re.M):
        if m.group(1) in questions:
            raise VoiceError("question %s defined twice" % m.group(1))
        questions[m.group(1)] = tuple(re.findall(r'"([^"]*)"', m.group(2)))
    trees = []
    for m in re.finditer(r"^\{\*\}\[(\d+)\]\s*\{(.*?)^\}", text, re.M | re.S):
        nodes = []
        for line in m.group(2).strip().splitlines():
            parts = line.split()
            if len(parts) != 4:
                raise VoiceError("bad tree line %r" % line)
            if parts[1] not in questions:
                raise VoiceError("tree asks unknown question %s" % parts[1])
            node = {"id": int(parts[0]), "question": (parts[1], questions[parts[1]])}
            for side, tok in (("no", parts[2]), ("yes", parts[3])):
                if tok.startswith('"'):
                    node[side] = int(tok.strip('"').rsplit("_", 1)[1])
                    node[side + "_leaf"] = True
                else:
                    node[side] = int(tok)
                    node[side + "_leaf"] = False
            nodes.append(node)
        nodes.sort(key=lambda n: -n["id"])
        if [n["id"] for n in nodes] != [-i for i in range(len(nodes))]:
            raise VoiceError("tree node ids are not 0, -1, -2 ...")
        trees.append((int(m.group(1)), nodes))
    if not trees:
        # A tree without inner nodes: "{*}[2]" then the single leaf name.
        raise VoiceError("no trees")
    return trees


# ---- the cepstral map ----

def warped(omega, alpha):
    return omega + 2.0 * np.arctan(alpha * np.sin(omega) / (1.0 - alpha * np.cos(omega)))


def cosine_basis(rate, alpha, order, grid):
    return np.cos(np.outer(warped(2.0 * np.pi * grid / rate, alpha), np.arange(order + 1)))


def spectrum_map(rate, alpha, length):
    grid = np.linspace(0.0, BAND_HZ, 1025)
    theirs = cosine_basis(rate, alpha, length - 1, grid)
    ours = cosine_basis(OUR_RATE, OUR_ALPHA, OUR_ORDER, grid)
    a = np.linalg.lstsq(ours, theirs, rcond=None)[0]
    return a, ours, theirs


def variance_step(statics, gv):
    """Per-coefficient factors k (within 1..VARIANCE_STEP_MAX, 1 below VARIANCE_STEP_FROM) that
    widen the spread of the static means to the voice's global variance, and the mean they widen
    around."""
    mu = statics.mean(axis=0)
    spread = np.maximum(statics.var(axis=0), 1e-12)
    k = np.clip(np.sqrt(np.maximum(gv, 0.0) / spread), 1.0, VARIANCE_STEP_MAX)
    k[:VARIANCE_STEP_FROM] = 1.0
    return k, mu


def spectrum_errors_db(a, ours, theirs, statics):
    """RMS dB difference over 0-8 kHz of each static mean row and its mapped form."""
    diff = (ours @ (a @ statics.T) - theirs @ statics.T) * (20.0 / np.log(10.0))
    return np.sqrt((diff ** 2).mean(axis=0))


# ---- writing the engine's files ----

def u16(x):
    return struct.pack("<H", x & 0xFFFF)


def u32(x):
    return struct.pack("<I", x & 0xFFFFFFFF)


def encode_half(values):
    """Half-float words of a float32 array and the exponent list (engine layout)."""
    f = np.asarray(values, dtype=np.float32)
    f = np.where(np.abs(f) < 1e-12, 0.0, f).astype(np.float32)
    bits = f.view(np.uint32)
    exps = sorted(set(((bits >> 23) & 0xFF).tolist()))
    e = len(exps)
    if e > 255:
        raise VoiceError("more than 255 exponents")
    k = 0 if e == 0 else 1 if e == 1 else next(i for i in range(2, 9) if e <= (1 << i) - 1)
    shift = 23 - (15 - k)
    index = np.searchsorted(np.array(exps), (bits >> 23) & 0xFF)
    mant = bits & 0x7FFFFF
    rounded = mant + (1 << (shift - 1))
    mant = np.where(rounded <= 0x7FFFFF, rounded, mant) >> shift  # round unless it would carry
    words = ((index << (16 - k)) if k else 0) | ((bits >> 31) << (15 - k)) | mant
    return words.astype(np.uint16), exps


def am_section(length, counts, pdfs, words_per_pdf):
    """One ".am" section: header, L, counts, exponents, words."""
    flat = np.concatenate([np.asarray(p, dtype=np.float64).reshape(-1) for p in pdfs])
    if flat.size != sum(counts) * words_per_pdf:
        raise VoiceError("pdf words do not add up")
    words, exps = encode_half(flat)
    body = u32(length) + b"".join(u32(c) for c in counts) + bytes([len(exps)]) + bytes(exps)
    body += words.astype("<u2").tobytes()
    size = 4 * (len(counts) + 1) + sum(counts) * 4 * words_per_pdf
    return u32(FORMAT_HALF) + b"\0" + u32(size) + body


def dt_section(trees, question_index, pattern_index):
    used = []
    for _, nodes in trees:
        for n in nodes:
            if n["question"] not in used:
                used.append(n["question"])
    q = u32(QUESTIONS_START)
    refs = sum(len(pats) for _, pats in used)
    if len(used) > 0x7FFF or refs > 0x7FFF:
        raise VoiceError("too many questions for one section")
    q += u16(len(used)) + u16(refs)
    for key in used:
        pats = key[1]
        q += (u16(question_index[key]) + u16(len(pats))
              + b"".join(u16(pattern_index[p]) for p in pats))
    q += u32(QUESTIONS_END)
    body = u32(BLOCK_MARKER) + u32(len(q) + 4) + u32(KIND_QUESTIONS) + q
    for state, nodes in trees:
        if len(nodes) > 0x7FFF or any(n[side] > 0x7FFF for n in nodes for side in ("no", "yes")):
            raise VoiceError("tree too large for 16-bit node records")
        p = u32(TREE_START) + bytes([state]) + u16(len(nodes))
        for n in nodes:
            flags = (YES_LEAF if n["yes_leaf"] else 0) | (NO_LEAF if n["no_leaf"] else 0)
            p += (u16(n["id"]) + u16(question_index[n["question"]]) + u16(n["no"]) + u16(n["yes"])
                  + bytes([flags]))
        p += u32(TREE_END)
        body += u32(BLOCK_MARKER) + u32(len(p) + 4) + u32(KIND_TREE) + p
    return u32(FORMAT_HALF) + b"\0" + u32(len(body)) + body


def qs_file(keys):
    patterns = []
    for _, pats in keys:
        for p in pats:
            if p not in patterns:
                patterns.append(p)
    strings = [name for name, _ in keys] + patterns
    offsets, text = [], b""
    start = 2 * len(strings)
    for s in strings:
        offsets.append(start + len(text))
        text += s.encode("ascii") + b"\0"
    if offsets and offsets[-1] > 0xFFFF:
        raise VoiceError("question text too long for 16-bit offsets")
    raw = u16(len(keys)) + u16(len(patterns)) + b"".join(u16(o) for o in offsets) + text
    return bytes(b ^ QS_MASK for b in raw), {p: i for i, p in enumerate(patterns)}


def median_period(lf0_pdfs):
    """Median pitch period (samples at our rate) of the voiced log F0 pdfs' static means."""
    pdfs = np.concatenate(lf0_pdfs)
    voiced = pdfs[pdfs[:, 6] > 0.5, 0]
    if voiced.size == 0:
        raise VoiceError("no voiced log F0 pdf")
    return OUR_RATE / float(np.exp(np.median(voiced)))


def cfg_file(windows, language=LANGUAGE_US_ENGLISH, *, period, last_mid=200.0):
    f32 = lambda x: struct.pack("<f", x)
    i32 = lambda x: struct.pack("<i", x)
    ctrl = (i32(0) + i32(0) + i32(OUR_RATE) + i32(80) + f32(OUR_ALPHA) + f32(0.8) + i32(0)
            + f32(1.0) +
            f32(BASE_SPEED) + f32(BASE_SPEED) + f32(SLOW_STEP) + f32(FAST_STEP) +
            f32(10.0 / BASE_SPEED) + f32(last_mid / BASE_SPEED) + f32(0.5) +
            i32(0) * 3 + i32(2) + f32(0.0) * 3 + f32(PITCH_STEP_UP * period) +
            f32(PITCH_STEP_DOWN * period) + i32(40) + i32(320) + f32(0.95) + f32(0.93) * 5 +
            f32(0.8) + f32(1.5588) + i32(NOISE_AMPLITUDE) + f32(1.0) + f32(0.25) + u16(8192) +
            u16(0) +
            f32(5.0) + f32(5.0) + i32(OUTPUT_GAIN) + f32(0.00002))
    assert len(ctrl) == 168
    block = i32(1)
    halves = [(len(w) - 1) // 2 for w in windows]
    block += b"".join(i32(-h) for h in halves) + b"".join(i32(h) for h in halves)
    for w, h in zip(reversed(windows), reversed(halves)):  # window 2, then 1, then 0
        five = [0.0] * 5
        for j, c in enumerate(w):
            five[2 - h + j] = c
        block += b"".join(f32(c) for c in five)
    assert len(block) == 88
    return u32(language) + ctrl + block * 3


# ---- questions of a neighbouring language's voice ----

PHONE_SLOTS = (  # a phone position of the label: (regex of the pattern, the slot's name)
    (re.compile(r"^([^*?^]+)\^\*$"), "LL"),
    (re.compile(r"^\*\^([^*?]+)-\*$"), "L"),
    (re.compile(r"^\*-([^*?]+)\+\*$"), "C"),
    (re.compile(r"^\*\+([^*?]+)=\*$"), "R"),
    (re.compile(r"^\*=([^*?]+)@\*$"), "RR"),
    (re.compile(r"^\*\|([^*?]+)/C:\*$"), "SYL"),
)
SLOT_FORMS = {"LL": "%s^*", "L": "*^%s-*", "C": "*-%s+*", "R": "*+%s=*", "RR": "*=%s@*",
              "SYL": "*|%s/C:*"}


def read_phone_map(path):
    """{voice's phone: [(our phone, stress or None)]}; stress 1 or 0 only for vowels."""
    to_ours = {}
    ours_seen = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) not in (2, 3) or fields[0] in ours_seen:
                raise VoiceError("%s:%d: expected 'ours theirs [theirs-stressed]' once per phone"
                                 % (path, number))
            if fields[0] == "-":
                for theirs in fields[1:]:
                    to_ours.setdefault(theirs, [])
                continue
            ours_seen.add(fields[0])
            if len(fields) == 2:
                to_ours.setdefault(fields[1], []).append((fields[0], None))
            else:
                to_ours.setdefault(fields[1], []).append((fields[0], 0))
                to_ours.setdefault(fields[2], []).append((fields[0], 1))
    return to_ours


def remap_pattern(pattern, to_ours):
    """Our patterns for one pattern of the voice (see the module's description)."""
    for rx, slot in PHONE_SLOTS:
        m = rx.match(pattern)
        if not m or m.group(1) not in to_ours:
            continue
        out = []
        for ours, stress in to_ours.get(m.group(1), []):
            form = SLOT_FORMS[slot] % ours
            if stress is not None and slot == "C":
                form += "/B:%d-*" % stress
            elif stress is not None and slot == "SYL":
                form = "*/B:%d-*|%s/C:*" % (stress, ours)
            if form not in out:
                out.append(form)
        return out
    return [pattern]


def remap_questions(voice, to_ours):
    """Rewrites every tree's questions in place for our phones."""
    cache = {}
    for trees in voice["trees"].values():
        for _, nodes in trees:
            for node in nodes:
                name, patterns = node["question"]
                if node["question"] not in cache:
                    mapped = []
                    for p in patterns:
                        for q in remap_pattern(p, to_ours):
                            if q not in mapped:
                                mapped.append(q)
                    cache[node["question"]] = (name, tuple(mapped))
                node["question"] = cache[node["question"]]


def convert(voice, language=LANGUAGE_US_ENGLISH, level_db=0.0):
    n = voice["mcp_len"]
    faithful, ours, theirs = spectrum_map(voice["rate"], voice["alpha"], n)
    pdfs = voice["pdfs"]
    statics = np.concatenate([t[:, :n] for t in pdfs["mcp"]])
    k, mu = variance_step(statics, pdfs["gv_mcp"][0].mean(axis=0)[:n])
    a = faithful * k[None, :]
    offset = faithful @ ((1.0 - k) * mu)  # static means only: deltas carry no level
    a2 = a * a

    def map_mcp(p):
        means = [a @ p[w * n:(w + 1) * n] + (offset if w == 0 else 0.0) for w in range(3)]
        means[0][0] += level_db * np.log(10.0) / 20.0  # coefficient 0 is the log amplitude
        variances = [a2 @ p[(3 + w) * n:(4 + w) * n] for w in range(3)]
        return np.concatenate(means + [1.0 / np.maximum(v, 1e-12) for v in variances])

    def map_lf0(p):
        out = []
        for w in range(3):
            out += [p[w], 1.0 / max(p[3 + w], 1e-12)]
        return np.array(out + [p[6]])

    streams = {
        0: (pdfs["dur"], 5, 10),
        1: ([np.array([map_mcp(p) for p in t]) for t in pdfs["mcp"]], 75, 150),
        2: ([np.array([map_lf0(p) for p in t]) for t in pdfs["lf0"]], 3, 7),
    }
    voiced = np.array(VOICED_BAP_DB + [0.0] * 10 + [BAP_PRECISION] * 15)
    unvoiced = np.array([0.0] * 15 + [BAP_PRECISION] * 15)
    bap_trees, bap_pdfs = [], []
    for (state, nodes), lf0 in zip(voice["trees"]["lf0"], pdfs["lf0"]):
        copied = []
        for node in nodes:
            c = dict(node)
            for side in ("no", "yes"):
                if c[side + "_leaf"]:
                    c[side] = 1 if lf0[c[side] - 1][6] > 0.5 else 2
            copied.append(c)
        bap_trees.append((state, copied))
        bap_pdfs.append(np.array([voiced, unvoiced]))
    streams[3] = (bap_pdfs, 15, 30)
    gv_m = pdfs["gv_mcp"][0].mean(axis=0)
    gv = [np.concatenate([a2 @ gv_m[:n], (a2 * a2) @ gv_m[n:]]), pdfs["gv_lf0"][0].mean(axis=0),
          np.array([1.0] * 10)]

    trees = {0: voice["trees"]["dur"], 1: voice["trees"]["mcp"], 2: voice["trees"]["lf0"],
             3: bap_trees}
    names = []
    for s in range(4):
        for _, nodes in trees[s]:
            for node in nodes:
                if node["question"] not in names:
                    names.append(node["question"])
    qs, pattern_index = qs_file(names)
    question_index = {key: i for i, key in enumerate(names)}
    dt = b"".join(dt_section(trees[s], question_index, pattern_index) for s in range(4))
    am = b""
    for s in range(4):
        per_tree, length, words = streams[s]
        am += am_section(length, [len(t) for t in per_tree],
                         [np.asarray(t).reshape(-1) for t in per_tree], words)
    for g, length in zip(gv, (25, 1, 5)):
        am += am_section(length, [1], [g], 2 * length)
    errors = spectrum_errors_db(faithful, ours, theirs, statics)
    return {"qs": qs, "dt": dt, "am": am,
            "cfg": cfg_file(voice["windows"], language, period=median_period(pdfs["lf0"]),
                            last_mid=ENGLISH_FINAL_MIDDLE if language == LANGUAGE_US_ENGLISH
                            else 200.0)}, errors


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("voice")
    ap.add_argument("outdir", nargs="?")
    ap.add_argument("--base", default="znt_en_US_f01")
    ap.add_argument("--check", action="store_true",
                    help="report the spectral error and fail beyond its bounds")
    ap.add_argument("--phone-map", help="rewrite the questions for our phones (see above)")
    ap.add_argument("--language", type=int, default=LANGUAGE_US_ENGLISH,
                    help="language code of the .cfg")
    ap.add_argument("--level-db", type=float, default=0.0,
                    help="raise (or, negative, lower) the voice's level by this many dB")
    args = ap.parse_args()
    try:
        voice = read_voice(args.voice)
        if args.phone_map:
            remap_questions(voice, read_phone_map(args.phone_map))
        files, errors = convert(voice, args.language, args.level_db)
    except (VoiceError, KeyError, ValueError, OSError) as e:
        print("htsvoice_convert: %s: %s" % (args.voice, e), file=sys.stderr)
        return 1
    median, worst = float(np.median(errors)), float(errors.max())
    print("spectrum map: %d pdfs, log-spectrum error over 0-8 kHz: median %.2f dB, 90%% %.2f dB, "
          "max %.2f dB RMS"
          % (len(errors), median, float(np.percentile(errors, 90)), worst))
    if args.check and (median > 1.0 or worst > 3.0):
        print("htsvoice_convert: spectral error beyond bounds (median 1 dB, max 3 dB)",
              file=sys.stderr)
        return 1
    if args.outdir:
        import os
        os.makedirs(args.outdir, exist_ok=True)
        for ext, data in files.items():
            path = os.path.join(args.outdir, args.base + "." + ext)
            tmp = path + ".tmp"
            with open(tmp, "wb") as f:
                f.write(data)
            os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
