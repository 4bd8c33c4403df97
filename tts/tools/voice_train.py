#!/usr/bin/python3
"""Trains a statistical voice of the engine from a teacher: espeak-ng speaking our own sentences.

For each sentence of the corpus (voice_corpus.py):
  1. the teacher (znt_espeak_teacher, on libespeak-ng) speaks it and reports each phoneme's IPA
     name and start time;
  2. our front end (znt_speak, through the plug-in) writes its labels for the same sentence;
  3. our phones are aligned to the teacher's phonemes by a weighted edit distance (pause, vowel
     and consonant classes first, then the phone-to-phoneme pairings learned from the first
     pass), which gives each of our phones a stretch of the teacher's audio;
  4. SPTK analyses the audio (16 kHz, 5 ms frames): 25 mel-cepstral coefficients at all-pass
     constant 0.42 (`mcep`), and log F0 (`pitch`, RAPT); deltas and delta-deltas with the
     engine's windows;
  5. each phone's frames are split into five states, first evenly, then by two passes of Viterbi
     alignment against per-phone state Gaussians.
Then one decision tree per stream and state is grown over the full-context labels with the
language's questions (voice_questions.py): each split takes the question of the largest
log-likelihood gain of diagonal Gaussians, until the gain falls below the description-length
threshold or a side would hold too few frames. Leaves hold the Gaussians the engine reads: state
durations (means, variances), spectrum (means, precisions), log F0 (multi-space: voiced weight
and the Gaussian of the voiced frames), aperiodicity (two pdfs chosen by the log F0 leaf's
voiced weight, as in htsvoice_convert.py). The result is a model file (voice_model.py).

The Korean voices other than f01 are each trained from their own recipe (KOREAN_VARIANTS, chosen
with --variant): an espeak-ng variant as teacher, its pitch set apart from the other voices' with
espeak-ng's pitch setting, and the variant's label format, whose labels come from the variant's
voice files in the label folder.

Usage: voice_train.py --language {en,ko,zh} --bin BUILD/tts/tools --label-voice DIR
                      --work DIR --model OUT.model [--sentences N] [--max-leaves N] [--jobs N]
                      [--check MODEL] [--variant {m01,f02,m02}]
"""

import argparse
import collections
import concurrent.futures
import math
import os
import pickle
import re
import shutil
import subprocess
import sys

import numpy as np
from scipy.signal import resample_poly

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import voice_corpus  # noqa: E402
import voice_model  # noqa: E402
import voice_questions  # noqa: E402

SPTK = "/usr/libexec/sptk/bin"
RATE = 16000
FRAME = 80  # samples per frame (5 ms)
ORDER = 24
ALPHA = 0.42
PAD_FRAMES = 20  # silence added before and after the teacher's audio (100 ms)
TEACHER_LEVEL = 0.5  # the voice speaks 6 dB below the teacher, whose peaks reach full scale
WINDOWS = [[1.0], [-0.5, 0.0, 0.5], [1.0, -2.0, 1.0]]
VOICED_BAP = [-40.0, -35.0, -30.0, -25.0, -20.0]
BAP_PRECISION = 10.0
FORMAT_HALF = 0xEFCDAB89
LANGUAGE_CODES = {"en": 256, "ko": 0, "zh": 512, "es": 1024}
TEACHER_VOICES = {"en": "en-us", "ko": "ko", "zh": "cmn-latn-pinyin", "es": "es"}
SPEAK_TAGS = {"en": "en", "ko": "ko", "zh": "zh", "es": "es"}

# How each Korean voice besides f01 is taught: the espeak-ng variant, espeak-ng's base pitch
# setting (0-100, 50 its normal; None leaves the variant's own), and the format word of the
# variant's labels. The pitch settings put the voices' median F0 at least 2 semitones apart:
# m01 about 80 Hz, f01 (espeak-ng's plain Korean) about 100 Hz, m02 about 128 Hz, f02 about 195 Hz.
KOREAN_VARIANTS = {
    "m01": {"teacher": "ko+m4", "pitch": 30, "format": 0xEFCDAB01},
    "f02": {"teacher": "ko+f2", "pitch": None, "format": 0xEFCDAB03},
    "m02": {"teacher": "ko+m7", "pitch": 70, "format": 0xEFCDAB02},
}

# Pause phones of the labels that end a breath group in the engine, by language (Mandarin "sp";
# the Korean voices keep their trained timing).
BREATH_GROUP_PAUSES = {"zh": ("sp",)}

IPA_VOWELS = set("aeiouyæɐɑɒɔəɘɛɜɞɤɨɪɯɵøœɶʉʊʌʏ")


PACKAGES = ("espeak-ng-data", "libespeak-ng1", "sptk", "python3-scipy", "python3-numpy")


def package_version(name):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    return r.stdout.strip() if r.returncode == 0 and r.stdout.strip() else "(not installed)"


def teacher_options(pitch):
    """The teacher program's options for a pitch setting (None: the voice's own)."""
    return [] if pitch is None else ["--pitch", str(pitch)]


def teacher_name(voice, pitch):
    return voice if pitch is None else "%s -p %d" % (voice, pitch)


def variant_voice(voice_dir, variant, work):
    """A folder that speaks the variant's voice of voice_dir as its f01 voice (the speaker and the
    plug-in's first set speak f01): the language's files, and the variant's four files under the
    f01 name."""
    voice = os.path.join(work, "voice_" + variant)
    os.makedirs(voice, exist_ok=True)
    for name in os.listdir(voice_dir):
        stem, _, ext = name.rpartition(".")
        if not re.search(r"_[fm]0[12]$", stem):
            shutil.copy(os.path.join(voice_dir, name), os.path.join(voice, name))
        elif stem.endswith("_" + variant):
            shutil.copy(os.path.join(voice_dir, name),
                        os.path.join(voice, stem[:-3] + "f01." + ext))
    return voice


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def run(cmd, data=None):
    r = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("%s failed: %s"
                           % (os.path.basename(cmd[0]), r.stderr.decode(errors="replace")[-300:]))
    return r.stdout


# ---- teacher audio and analysis ----

def teacher_audio(raw_path, rate):
    x = np.fromfile(raw_path, dtype="<i2").astype(np.float64) * TEACHER_LEVEL
    y = resample_poly(x, RATE, rate)
    pad = np.zeros(PAD_FRAMES * FRAME)
    y = np.concatenate([pad, y, pad])
    # A faint deterministic dither keeps the silence's log spectrum finite.
    rng = np.random.default_rng(len(y))
    return y + rng.normal(0.0, 2.0, len(y))


def analyse(y):
    """(mcep [T, 25], lf0 [T] with -1e10 for unvoiced frames)."""
    raw = y.astype(np.float32).tobytes()
    framed = run([SPTK + "/frame", "-l", "400", "-p", str(FRAME)], raw)
    windowed = run([SPTK + "/window", "-l", "400", "-L", "512", "-w", "1", "-n", "1"], framed)
    mc = np.frombuffer(run([SPTK + "/mcep", "-a", str(ALPHA), "-m", str(ORDER), "-l", "512", "-e",
                            "1e-8", "-j", "0", "-f", "0.0"], windowed),
                       dtype=np.float32).reshape(-1, ORDER + 1)
    lf0 = np.frombuffer(run([SPTK + "/pitch", "-a", "0", "-s", "16", "-p", str(FRAME), "-L", "60",
                             "-H", "500", "-o", "2"], raw), dtype=np.float32)
    t = min(len(mc), len(lf0))
    return mc[:t].astype(np.float64), lf0[:t].astype(np.float64)


def with_deltas(x):
    """Static, delta and delta-delta of each column (edges repeat the end frames)."""
    p = np.concatenate([x[:1], x, x[-1:]])
    d = 0.5 * (p[2:] - p[:-2])
    dd = p[2:] - 2.0 * p[1:-1] + p[:-2]
    return np.concatenate([x, d, dd], axis=1)


def lf0_windows(lf0):
    """[T, 3] values and [T, 3] masks: a delta exists where its neighbours are voiced."""
    v = lf0 > -1e9
    val = np.where(v, lf0, 0.0)
    out = np.zeros((len(lf0), 3))
    ok = np.zeros((len(lf0), 3), dtype=bool)
    out[:, 0], ok[:, 0] = val, v
    nb = np.zeros_like(v)
    nb[1:-1] = v[:-2] & v[1:-1] & v[2:]
    out[1:-1, 1] = 0.5 * (val[2:] - val[:-2])
    out[1:-1, 2] = val[2:] - 2.0 * val[1:-1] + val[:-2]
    ok[:, 1] = nb
    ok[:, 2] = nb
    return out, ok


# ---- labels and alignment ----

def phone_of(label, language):
    m = re.match(r"^[^^]*\^[^-]*-(.+?)\+", label)
    if not m:
        raise RuntimeError("label without a current phone: %r" % label)
    return m.group(1)


def our_class(phone, language):
    return voice_questions.phone_class(language, phone)


def ipa_class(name):
    if name == "":
        return "P"
    return "V" if any(c in IPA_VOWELS for c in name) else "C"


CLASS_COST = {("P", "P"): 0.0, ("V", "V"): 0.4, ("C", "C"): 0.4, ("V", "C"): 1.4, ("C", "V"): 1.4}


def align(ours, theirs, pair_cost):
    """Edit-distance alignment of our phones to the teacher's phonemes: a list, per phoneme of
    theirs, of the index of our phone it belongs to (or -1), and per our phone whether it
    matched."""
    n, m = len(ours), len(theirs)
    DEL_THEIRS, DEL_OURS = 0.55, 0.8
    cost = np.full((n + 1, m + 1), np.inf)
    move = np.zeros((n + 1, m + 1), dtype=np.int8)
    cost[0, :] = np.arange(m + 1) * DEL_THEIRS
    cost[:, 0] = np.arange(n + 1) * DEL_OURS
    move[0, 1:], move[1:, 0] = 2, 1
    sub = (np.array([[pair_cost(o, t) for t in theirs] for o in ours]) if n and m
           else np.zeros((n, m)))
    for i in range(1, n + 1):
        ci, cp = cost[i], cost[i - 1]
        diag = cp[:-1] + sub[i - 1]
        up = cp[1:] + DEL_OURS
        best = np.minimum(diag, up)
        mv = np.where(diag <= up, 0, 1)
        for j in range(1, m + 1):  # the left move needs the row's running minimum
            left = ci[j - 1] + DEL_THEIRS
            if left < best[j - 1]:
                ci[j], move[i, j] = left, 2
            else:
                ci[j], move[i, j] = best[j - 1], mv[j - 1]
    owner = [-1] * m
    matched = [False] * n
    i, j = n, m
    while i > 0 or j > 0:
        mv = move[i, j]
        if i > 0 and j > 0 and mv == 0:
            owner[j - 1], matched[i - 1] = i - 1, True
            i, j = i - 1, j - 1
        elif i > 0 and (j == 0 or mv == 1):
            i -= 1
        else:
            j -= 1
    return owner, matched, cost[n, m]


def phone_spans(ours, owner, matched, starts, ends, total, names=None):
    """Start frame of each of our phones (and the end), every phone at least 5 frames long.
    A phoneme of theirs that matched none of ours belongs to the phone before it (a coda the
    teacher writes apart, a glide), unless it is a repeat of the phoneme the next phone matched
    (names: their phoneme names), as in a doubled consonant."""
    n = len(ours)
    first = [None] * n
    last = [None] * n
    matched_at = [j for j, o in enumerate(owner) if o >= 0]
    for j, o in enumerate(owner):
        k = o
        if k < 0:
            before = [x for x in matched_at if x < j]
            after = [x for x in matched_at if x > j]
            p = owner[before[-1]] if before else None
            q = owner[after[0]] if after else None
            k = p if p is not None else q
            if (names is not None and p is not None and q is not None
                    and names[j] == names[after[0]]):
                k = q
        if k is None:
            continue
        first[k] = starts[j] if first[k] is None else min(first[k], starts[j])
        last[k] = ends[j] if last[k] is None else max(last[k], ends[j])
    b = np.full(n + 1, np.nan)
    for k in range(n):
        if first[k] is not None:
            b[k] = first[k]
    b[0], b[n] = 0.0, float(total)
    known = np.where(~np.isnan(b))[0]
    b = np.interp(np.arange(n + 1), known, b[known])
    b = np.round(b).astype(int)
    # At least five frames a phone: push forwards, then backwards from the end.
    for k in range(1, n + 1):
        b[k] = max(b[k], b[k - 1] + 5)
    if b[n] > total:
        b[n] = total
        for k in range(n - 1, -1, -1):
            b[k] = min(b[k], b[k + 1] - 5)
        if b[0] < 0:
            return None
    return b


# ---- per-utterance preparation ----

def prepare_one(args_tuple):
    index, teacher_dir, label_dir, rate, language = args_tuple
    name = "%04d" % index
    lab_path = os.path.join(label_dir, name + ".lab")
    pho_path = os.path.join(teacher_dir, name + ".pho")
    raw_path = os.path.join(teacher_dir, name + ".raw")
    if not (os.path.exists(lab_path) and os.path.exists(pho_path) and os.path.exists(raw_path)):
        return None
    labels = [l.rstrip("\n") for l in open(lab_path, encoding="utf-8") if l.strip()]
    events = []
    for line in open(pho_path, encoding="utf-8"):
        parts = line.rstrip("\n").split(" ", 1)
        events.append((int(parts[0]), parts[1] if len(parts) > 1 else ""))
    y = teacher_audio(raw_path, rate)
    mc, lf0 = analyse(y)
    total = len(mc)
    # The teacher's phonemes in frames, after the leading silence; zero-length ones dropped.
    end_ms = len(y) / RATE * 1000.0 - PAD_FRAMES * 5
    theirs, starts, ends = [("", "P")], [0.0], [float(PAD_FRAMES)]
    for k, (ms, ipa) in enumerate(events):
        nxt = events[k + 1][0] if k + 1 < len(events) else end_ms
        if nxt <= ms:
            continue
        theirs.append((ipa, ipa_class(ipa)))
        starts.append(PAD_FRAMES + ms / 5.0)
        ends.append(PAD_FRAMES + nxt / 5.0)
    theirs.append(("", "P"))
    starts.append(ends[-1])
    ends.append(float(total))
    ours = [phone_of(l, language) for l in labels]
    return {"name": name, "labels": labels, "ours": ours, "theirs": theirs, "starts": starts,
            "ends": ends, "mc": mc.astype(np.float32), "lf0": lf0.astype(np.float32),
            "total": total}


# ---- statistics and trees ----

class Stats:
    """Sufficient statistics of diagonal Gaussians, one row per item."""

    def __init__(self, n, s1, s2):
        self.n, self.s1, self.s2 = n, s1, s2


def gaussian_ll(n, s1, s2, floor):
    """Log-likelihood of the frames under their own ML diagonal Gaussian (broadcast over rows)."""
    n = np.maximum(n, 1e-9)
    var = np.maximum(s2 / n[..., None] - (s1 / n[..., None]) ** 2, floor)
    return -0.5 * n * (s1.shape[-1] * (1.0 + math.log(2 * math.pi)) + np.log(var).sum(axis=-1))


def grow_tree(answers, stats, floor, min_occ, threshold, extra=None, max_leaves=100000):
    """Greedy tree over items. answers: scipy CSR (items x questions) bool. stats: Stats with
    rows per item. extra: optional (counts_yes_fn) for MSD: (nv, nu) per item added to the gain.
    Returns nodes [(question, no_child, yes_child)] with children ("leaf", k) or ("node", id)
    and a list of item index arrays per leaf."""
    from scipy import sparse  # noqa: F401

    def node_ll(idx):
        n = stats.n[idx].sum()
        ll = float(gaussian_ll(np.array(n), stats.s1[idx].sum(0), stats.s2[idx].sum(0), floor))
        if extra is not None:
            nv, nu = extra[0][idx].sum(), extra[1][idx].sum()
            ll += xlogx(nv) + xlogx(nu) - xlogx(nv + nu)
        return ll

    def best_split(idx):
        a = answers[idx]
        n_yes = a.T @ stats.n[idx]
        s1_yes = a.T @ stats.s1[idx]
        s2_yes = a.T @ stats.s2[idx]
        n_all, s1_all, s2_all = stats.n[idx].sum(), stats.s1[idx].sum(0), stats.s2[idx].sum(0)
        n_no = n_all - n_yes
        ok = (n_yes >= min_occ) & (n_no >= min_occ)
        if extra is not None:
            v_yes, u_yes = a.T @ extra[0][idx], a.T @ extra[1][idx]
            v_all, u_all = extra[0][idx].sum(), extra[1][idx].sum()
            ok &= (v_yes + u_yes >= min_occ) & (v_all - v_yes + u_all - u_yes >= min_occ)
        if not ok.any():
            return None
        ll = gaussian_ll(n_yes, s1_yes, s2_yes, floor) + gaussian_ll(n_no, s1_all - s1_yes,
                                                                     s2_all - s2_yes, floor)
        if extra is not None:
            ll = ll + xlogx(v_yes) + xlogx(u_yes) - xlogx(v_yes + u_yes)
            ll = (ll + xlogx(v_all - v_yes) + xlogx(u_all - u_yes)
                  - xlogx(v_all - v_yes + u_all - u_yes))
        ll = np.where(ok, ll, -np.inf)
        q = int(np.argmax(ll))
        return q, float(ll[q])

    root = np.arange(stats.n.shape[0])
    # Best-first: always split the leaf of the largest gain.
    import heapq
    leaves = {0: root}
    lls = {0: node_ll(root)}
    cand = {}
    heap = []

    def consider(key):
        idx = leaves[key]
        r = best_split(idx)
        if r is None:
            return
        q, ll = r
        gain = ll - lls[key]
        if gain > threshold:
            cand[key] = q
            heapq.heappush(heap, (-gain, key))

    consider(0)
    splits = {}  # key -> (q, no_key, yes_key)
    next_key = 1
    while heap and len(leaves) < max_leaves:
        _, key = heapq.heappop(heap)
        q = cand.pop(key)
        idx = leaves.pop(key)
        yes_mask = np.asarray(answers[idx][:, q].todense()).ravel().astype(bool)
        no_key, yes_key = next_key, next_key + 1
        next_key += 2
        leaves[no_key], leaves[yes_key] = idx[~yes_mask], idx[yes_mask]
        lls[no_key], lls[yes_key] = node_ll(leaves[no_key]), node_ll(leaves[yes_key])
        splits[key] = (q, no_key, yes_key)
        consider(no_key)
        consider(yes_key)
    # Number inner nodes 0, -1, ... in breadth-first order and leaves 1, 2, ...
    nodes, leaf_items = [], []
    order = [0]
    ids = {0: 0}
    if 0 not in splits:
        return None, [root]
    at = 0
    while at < len(order):
        key = order[at]
        at += 1
        q, no_key, yes_key = splits[key]
        children = []
        for child in (no_key, yes_key):
            if child in splits:
                ids[child] = -len(order)
                order.append(child)
                children.append(("node", ids[child]))
            else:
                leaf_items.append(leaves[child])
                children.append(("leaf", len(leaf_items)))
        nodes.append((q, children[0], children[1]))
    return nodes, leaf_items


def xlogx(x):
    x = np.asarray(x, dtype=np.float64)
    return np.where(x > 0, x * np.log(np.maximum(x, 1e-300)), 0.0)


def to_model_nodes(nodes):
    out = []
    for k, (q, no, yes) in enumerate(nodes):
        out.append({"id": -k, "q": q, "no": no[1], "yes": yes[1], "no_leaf": no[0] == "leaf",
                    "yes_leaf": yes[0] == "leaf"})
    return out


def single_leaf_tree(question):
    """A tree of one leaf: the engine's trees need a root question, so ask one and send both
    answers to pdf 1."""
    return [{"id": 0, "q": question, "no": 1, "yes": 1, "no_leaf": True, "yes_leaf": True}]


# ---- main ----

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--language", required=True, choices=["en", "ko", "zh"])
    ap.add_argument("--bin", required=True, help="folder with znt_speak and znt_espeak_teacher")
    ap.add_argument("--label-voice", required=True,
                    help="voice folder our front end runs with for the labels")
    ap.add_argument("--work", required=True)
    ap.add_argument("--model", required=True)
    ap.add_argument("--sentences", type=int, default=2000)
    ap.add_argument("--held-out", type=int, default=20,
                    help="sentences kept out of training (the last ones)")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--mdl", type=float, default=1.0,
                    help="factor of the description-length threshold")
    ap.add_argument("--check", help="fail unless the model written equals this model file")
    ap.add_argument("--max-leaves", type=int, default=150,
                    help="leaves of each spectrum and log F0 tree (twice as many for durations)")
    ap.add_argument("--teacher-voice",
                    help="espeak-ng voice of the teacher (default: the language's)")
    ap.add_argument("--teacher-pitch", type=int,
                    help="espeak-ng's base pitch setting for the teacher, 0-100 (default: the "
                         "voice's own)")
    ap.add_argument("--format", type=lambda t: int(t, 0), default=FORMAT_HALF,
                    help="format word of the voice files: the label variant (Korean m01, f02, m02)")
    ap.add_argument("--variant", choices=sorted(KOREAN_VARIANTS),
                    help="a Korean voice's recipe: its teacher, pitch and label format, and the "
                         "labels of its voice files in --label-voice")
    args = ap.parse_args()
    lang = args.language
    os.makedirs(args.work, exist_ok=True)
    if args.variant:
        if lang != "ko" or args.teacher_voice or args.teacher_pitch is not None:
            ap.error("--variant is a Korean voice's whole recipe: no --teacher-voice or "
                     "--teacher-pitch beside it")
        recipe = KOREAN_VARIANTS[args.variant]
        args.teacher_voice, args.teacher_pitch = recipe["teacher"], recipe["pitch"]
        args.format = recipe["format"]
        args.label_voice = variant_voice(args.label_voice, args.variant, args.work)
    if args.teacher_pitch is not None and not 0 <= args.teacher_pitch <= 100:
        ap.error("--teacher-pitch takes 0 to 100")
    teacher_voice = args.teacher_voice or TEACHER_VOICES[lang]
    corpus = os.path.join(args.work, "sentences.txt")
    sentences = voice_corpus.sentences(lang, args.sentences + args.held_out)
    with open(corpus, "w", encoding="utf-8") as f:
        f.write("".join(s + "\n" for s in sentences))
    with open(os.path.join(args.work, "held_out.txt"), "w", encoding="utf-8") as f:
        f.write("".join(s + "\n" for s in sentences[args.sentences:]))
    teacher_dir = os.path.join(args.work, "teacher")
    label_dir = os.path.join(args.work, "labels")
    os.makedirs(teacher_dir, exist_ok=True)
    if not os.path.exists(os.path.join(args.work, "analysis.pickle")):
        log("teacher: espeak-ng -v %s on %d sentences"
            % (teacher_name(teacher_voice, args.teacher_pitch), len(sentences)))
        run([os.path.join(args.bin, "znt_espeak_teacher")] + teacher_options(args.teacher_pitch)
            + [teacher_voice, corpus, teacher_dir])
        log("labels: our %s front end" % lang)
        subprocess.run([os.path.join(args.bin, "znt_speak"), SPEAK_TAGS[lang], args.label_voice,
                        corpus, label_dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rate = int(open(os.path.join(teacher_dir, "rate")).read().split()[0])

    # The analysis is kept in the work folder: a second run with other tree settings reuses it.
    cache = os.path.join(args.work, "analysis.pickle")
    utts = None
    if os.path.exists(cache):
        with open(cache, "rb") as f:
            saved = pickle.load(f)
        if saved["sentences"] == sentences[:args.sentences]:
            utts = saved["utts"]
            log("analysis read from %s" % cache)
    if utts is None:
        log("analysis (SPTK mcep, pitch)")
        jobs = [(i, teacher_dir, label_dir, rate, lang) for i in range(1, args.sentences + 1)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as ex:
            utts = [u for u in ex.map(prepare_one, jobs) if u is not None]
        with open(cache + ".tmp", "wb") as f:
            pickle.dump({"sentences": sentences[:args.sentences], "utts": utts}, f)
        os.replace(cache + ".tmp", cache)
    log("%d utterances analysed" % len(utts))

    # Alignment: classes first, then learned pairings.
    def class_cost(o, t):
        return CLASS_COST.get((our_class(o, lang), t[1]), 2.0)

    pair_counts = collections.Counter()
    our_counts = collections.Counter()
    for it in range(2):
        if it == 0:
            cost_fn = class_cost
        else:
            table = {}
            pairs, totals = dict(pair_counts), dict(our_counts)

            def cost_fn(o, t, table=table, pairs=pairs, totals=totals):
                key = (o, t[0])
                if key not in table:
                    p = (pairs.get(key, 0) + 0.5) / (totals.get(o, 0) + 5.0)
                    table[key] = min(class_cost(o, t),
                                     0.5 * class_cost(o, t) + max(0.0, -0.25 * math.log(p)))
                return table[key]
        pair_counts.clear()
        our_counts.clear()
        total_cost = 0.0
        for u in utts:
            owner, matched, c = align(u["ours"], u["theirs"], cost_fn)
            u["owner"], u["matched"] = owner, matched
            total_cost += c
            for j, o in enumerate(owner):
                if o >= 0:
                    pair_counts[(u["ours"][o], u["theirs"][j][0])] += 1
                    our_counts[u["ours"][o]] += 1
        log("alignment pass %d: mean cost %.2f" % (it + 1, total_cost / max(1, len(utts))))
    kept = []
    for u in utts:
        b = phone_spans(u["ours"], u["owner"], u["matched"], u["starts"], u["ends"], u["total"],
                        [t[0] for t in u["theirs"]])
        if b is not None:
            u["bounds"] = b
            kept.append(u)
    utts = kept
    log("%d utterances aligned" % len(utts))
    with open(os.path.join(args.work, "pairs.txt"), "w", encoding="utf-8") as f:
        for (o, t), c in sorted(pair_counts.items(), key=lambda kv: (kv[0][0], -kv[1])):
            f.write("%s\t%s\t%d\n" % (o, t or "_", c))

    # Frames of every phone instance.
    items = []  # (utterance, phone index)
    labels = []
    for ui, u in enumerate(utts):
        u["feat"] = with_deltas(u["mc"].astype(np.float64))
        u["lf0w"], u["lf0ok"] = lf0_windows(u["lf0"].astype(np.float64))
        for k in range(len(u["ours"])):
            items.append((ui, k))
            labels.append(u["labels"][k])
    phones = [utts[ui]["ours"][k] for ui, k in items]

    # States: even split, then Viterbi passes against per-phone state Gaussians of the statics.
    state_bounds = []
    for ui, k in items:
        a, b = utts[ui]["bounds"][k], utts[ui]["bounds"][k + 1]
        state_bounds.append(np.round(np.linspace(a, b, 6)).astype(int))
    for it in range(2):
        acc = {}
        for i, (ui, k) in enumerate(items):
            x = utts[ui]["feat"][:, :ORDER + 1]
            sb = state_bounds[i]
            for s in range(5):
                seg = x[sb[s]:sb[s + 1]]
                key = (phones[i], s)
                a = acc.setdefault(key, [0.0, np.zeros(ORDER + 1), np.zeros(ORDER + 1)])
                a[0] += len(seg)
                a[1] += seg.sum(0)
                a[2] += (seg ** 2).sum(0)
        gauss = {}
        for key, (n, s1, s2) in acc.items():
            n = max(n, 1.0)
            mu = s1 / n
            var = np.maximum(s2 / n - mu ** 2, 1e-4)
            gauss[key] = (mu, var)
        for i, (ui, k) in enumerate(items):
            sb = state_bounds[i]
            a, b = sb[0], sb[5]
            x = utts[ui]["feat"][a:b, :ORDER + 1]
            ll = np.stack([-0.5 * (((x - gauss[(phones[i], s)][0]) ** 2) / gauss[(phones[i], s)][1]
                                   + np.log(gauss[(phones[i], s)][1])).sum(1) for s in range(5)],
                          axis=1)
            state_bounds[i] = viterbi_states(ll) + a
    # Statistics per item and state.
    n_items = len(items)
    dur = np.array([np.diff(sb) for sb in state_bounds], dtype=np.float64)
    # The engine speaks a pause that ends a breath group twice, a third of its length each time
    # (once closing the group, once opening the next), and at the normal rate takes 0.9 of every
    # model mean: the model keeps such pauses 1 / (0.9 x 2/3) times as long as the teacher's, so
    # that what is heard is the teacher's pause.
    for i, phone in enumerate(phones):
        if phone in BREATH_GROUP_PAUSES.get(lang, ()):
            dur[i] *= 1.0 / (0.9 * 2.0 / 3.0)
    D = 3 * (ORDER + 1)
    mc_n = np.zeros((5, n_items))
    mc_s1 = np.zeros((5, n_items, D))
    mc_s2 = np.zeros((5, n_items, D))
    lf_v = np.zeros((5, n_items))
    lf_u = np.zeros((5, n_items))
    lf_n = np.zeros((5, n_items, 3))
    lf_s1 = np.zeros((5, n_items, 3))
    lf_s2 = np.zeros((5, n_items, 3))
    gv_mc = []
    gv_lf = []
    for i, (ui, k) in enumerate(items):
        u = utts[ui]
        sb = state_bounds[i]
        for s in range(5):
            a, b = sb[s], sb[s + 1]
            if b <= a:
                continue
            f = u["feat"][a:b]
            mc_n[s, i] = b - a
            mc_s1[s, i] = f.sum(0)
            mc_s2[s, i] = (f ** 2).sum(0)
            w, ok = u["lf0w"][a:b], u["lf0ok"][a:b]
            lf_v[s, i] = ok[:, 0].sum()
            lf_u[s, i] = (b - a) - ok[:, 0].sum()
            lf_n[s, i] = ok.sum(0)
            lf_s1[s, i] = np.where(ok, w, 0.0).sum(0)
            lf_s2[s, i] = np.where(ok, w ** 2, 0.0).sum(0)
    for u in utts:
        gv_mc.append(u["mc"].astype(np.float64)[PAD_FRAMES:-PAD_FRAMES].var(0))
        v = u["lf0"][u["lf0"] > -1e9]
        if len(v) > 2:
            gv_lf.append(float(np.var(v)))

    # Questions and their answers for every item.
    questions = voice_questions.questions(lang, args.format)
    answers = voice_questions.answer_matrix(questions, labels)
    log("%d items, %d questions" % (n_items, len(questions)))
    total_frames = float(mc_n.sum())

    model = {"language": LANGUAGE_CODES[lang], "format": args.format, "windows": WINDOWS,
             "questions": questions, "trees": {s: [] for s in range(4)},
             "pdfs": {s: [] for s in range(4)}, "gv": {}}
    fallback_q = 0

    # Durations: one tree over the five state durations of each phone.
    dstats = Stats(np.ones(n_items), dur, dur ** 2)
    dfloor = np.full(5, 0.25)
    nodes, leaf_items = grow_tree(answers, dstats, dfloor, 8, args.mdl * 5 * math.log(n_items),
                                  max_leaves=2 * args.max_leaves)
    pdfs = []
    for idx in leaf_items:
        mu = dur[idx].mean(0)
        var = np.maximum(dur[idx].var(0), 0.25)
        pdfs.append(np.concatenate([mu, var]))
    model["trees"][0].append((2, to_model_nodes(nodes) if nodes else single_leaf_tree(fallback_q)))
    model["pdfs"][0].append(np.array(pdfs))
    log("durations: %d leaves" % len(pdfs))

    # Spectrum: split on the statics, leaves over all three windows.
    gvar = (mc_s2.sum((0, 1)) / total_frames) - (mc_s1.sum((0, 1)) / total_frames) ** 2
    for s in range(5):
        live = np.where(mc_n[s] > 0)[0]
        st = Stats(mc_n[s][live], mc_s1[s][live][:, :ORDER + 1], mc_s2[s][live][:, :ORDER + 1])
        thr = args.mdl * (ORDER + 1) * math.log(total_frames)
        nodes, leaf_items = grow_tree(answers[live], st, 0.01 * gvar[:ORDER + 1], 40, thr,
                                      max_leaves=args.max_leaves)
        pdfs = []
        for idx in leaf_items:
            idx = live[idx]
            n = mc_n[s][idx].sum()
            mu = mc_s1[s][idx].sum(0) / n
            var = np.maximum(mc_s2[s][idx].sum(0) / n - mu ** 2, 0.01 * gvar)
            pdfs.append(np.concatenate([mu, 1.0 / var]))
        model["trees"][1].append((s + 2,
                                  to_model_nodes(nodes) if nodes else single_leaf_tree(fallback_q)))
        model["pdfs"][1].append(np.array(pdfs))
        log("spectrum state %d: %d leaves" % (s + 2, len(pdfs)))

    # Log F0 (multi-space) and aperiodicity (from the log F0 leaves' voicing).
    lvar = (lf_s2[:, :, 0].sum() / max(1.0, lf_n[:, :, 0].sum())
            - (lf_s1[:, :, 0].sum() / max(1.0, lf_n[:, :, 0].sum())) ** 2)
    voiced_bap = np.array(VOICED_BAP + [0.0] * 10 + [BAP_PRECISION] * 15)
    unvoiced_bap = np.array([0.0] * 15 + [BAP_PRECISION] * 15)
    for s in range(5):
        live = np.where(lf_v[s] + lf_u[s] > 0)[0]
        st = Stats(lf_v[s][live], lf_s1[s][live][:, :1], lf_s2[s][live][:, :1])
        thr = args.mdl * 1.5 * math.log(total_frames)
        nodes, leaf_items = grow_tree(answers[live], st, np.array([0.01 * lvar]), 40, thr,
                                      extra=(lf_v[s][live], lf_u[s][live]),
                                      max_leaves=args.max_leaves)
        pdfs = []
        for idx in leaf_items:
            idx = live[idx]
            nv, nu = lf_v[s][idx].sum(), lf_u[s][idx].sum()
            weight = nv / max(1.0, nv + nu)
            row = []
            for w in range(3):
                n = lf_n[s][idx][:, w].sum()
                if n >= 1:
                    mu = lf_s1[s][idx][:, w].sum() / n
                    var = max(lf_s2[s][idx][:, w].sum() / n - mu ** 2,
                              0.01 * lvar if w == 0 else 1e-4)
                else:
                    mu, var = (math.log(120.0) if w == 0 else 0.0), 1.0
                row += [mu, 1.0 / var]
            pdfs.append(np.array(row + [weight]))
        tree = to_model_nodes(nodes) if nodes else single_leaf_tree(fallback_q)
        model["trees"][2].append((s + 2, tree))
        model["pdfs"][2].append(np.array(pdfs))
        bap_tree = []
        for n in tree:
            c = dict(n)
            for side in ("no", "yes"):
                if c[side + "_leaf"]:
                    c[side] = 1 if pdfs[c[side] - 1][6] > 0.5 else 2
            bap_tree.append(c)
        model["trees"][3].append((s + 2, bap_tree))
        model["pdfs"][3].append(np.array([voiced_bap, unvoiced_bap]))
        log("log F0 state %d: %d leaves" % (s + 2, len(pdfs)))

    g = np.array(gv_mc)
    model["gv"][4] = np.concatenate([g.mean(0), np.maximum(g.var(0), 1e-6)])
    model["gv"][5] = np.array([np.mean(gv_lf), max(np.var(gv_lf), 1e-6)])
    model["gv"][6] = np.array([1.0] * 10)
    header = ["Trained by tts/tools/voice_train.py from espeak-ng -v %s speaking %d sentences of "
              "voice_corpus.py (%d leaves a tree at most); do not edit."
              % (teacher_name(teacher_voice, args.teacher_pitch), len(utts),
                                                                         args.max_leaves),
              "Packages: %s" % ", ".join("%s %s" % (p, package_version(p)) for p in PACKAGES),
              "Sentence inputs: %s" % voice_corpus.inputs(lang)]
    voice_model.save(args.model, model, header)
    log("model written: %s" % args.model)
    if args.check:
        same = voice_model.checksum(args.model) == voice_model.checksum(args.check)
        log("%s %s"
            % (args.check, "reproduced" if same else "NOT reproduced: the trained model differs"))
        return 0 if same else 1
    return 0


def viterbi_states(ll):
    """State bounds (6 values from 0) of a left-to-right pass through five states, each at least
    one frame, maximising the summed frame log-likelihoods ll [T, 5]."""
    T = ll.shape[0]
    if T < 5:
        return np.round(np.linspace(0, T, 6)).astype(int)
    score = np.full((T, 5), -np.inf)
    back = np.zeros((T, 5), dtype=np.int8)
    score[0, 0] = ll[0, 0]
    for t in range(1, T):
        stay = score[t - 1]
        enter = np.concatenate([[-np.inf], score[t - 1, :-1]])
        take = enter > stay
        score[t] = np.where(take, enter, stay) + ll[t]
        back[t] = take
    bounds = [T]
    s = 4
    for t in range(T - 1, 0, -1):
        if back[t, s]:
            bounds.append(t)
            s -= 1
            if s == 0:
                break
    bounds.append(0)
    b = np.array(bounds[::-1])
    if len(b) != 6:
        return np.round(np.linspace(0, T, 6)).astype(int)
    return b


if __name__ == "__main__":
    sys.exit(main())
