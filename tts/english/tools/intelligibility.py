#!/usr/bin/python3
"""Intelligibility of the English engine with the converted voice, measured by a speech recogniser.

Speaks every line of the sentence file through the plug-in (the speaker program, which also keeps
the labels the English module wrote), then the same sentences through the peers:
  - festival: Festival with the packaged voice and its own front end (one Festival process for
    all sentences), resampled to 16 kHz with sox: the figure ours is held to;
  - hts_engine (Festival's labels): the packaged voice run by the `hts_engine` program on the
    labels Festival wrote for the same sentences;
  - hts_engine (our labels): the same program on the labels our module wrote. Against the line
    above it isolates our front end; against ours it isolates the voice's conversion;
  - hts_engine (our model): with --converted, the same program running our converted voice
    written back in its layout (engine_voice_to_htsvoice.py: our 25 coefficients, no aperiodicity)
    on our labels. Against ours it isolates our vocoder; against the line above, the conversion;
  - hts_engine (no global variance): the packaged voice cut to its mel-cepstrum and log F0 with its
    global variance off (engine_voice_to_htsvoice.py --plain), on our labels: what the full model
    gives without the variance restoration our parameter generation has no place for;
  - flite slt: the library's own "slt" voice (`flite -voice slt`).
Each recording is transcribed by `pocketsphinx_batch` with the packaged US English models, and the
word error rate (word edits / reference words) of each system is printed with the ratios of ours
to the peers. The recogniser transcribes each system's recordings in chunks of its own, fixed by
the sentence's place alone (its cepstral mean carries over from one recording to the next), so a
system's transcripts do not depend on which other systems are transcribed in the same run.

Three peers depend on nothing of ours: Festival, hts_engine on Festival's labels and flite slt (the
other hts_engine lines speak our labels or our voices). Their transcripts are kept in a file of the
tree (--peers, beside the sentence files), per system with the sentences they were made from, the
installed versions of every Debian package involved (the programs and the libraries they call, the
voices and lexicons, sox, the recogniser and its model) and a digest of this script's code that
makes and transcribes their recordings. A run whose sentences, packages and digest match the file
uses them; otherwise it makes that peer's recordings as before and says how to refresh the file:
  intelligibility.py --refresh --peers FILE --sentences FILE ... (writes the file; needs no speaker)
  intelligibility.py --check --peers FILE --sentences FILE ...   (exit 0: the file is current; 1:
      a sentence, the digest or the file itself does not match the tree, which a commit must fix;
      77: only the installed packages differ from the file's, which a machine's upgrade causes)
  intelligibility.py --self-test                                   (the check on altered copies)
Our own systems are always spoken and transcribed.

Each sentence file (--sentences, given once or more: everyday sentences, in-car prompts, street
names) is scored as a set of its own: word error rates and the sentences each system heard whole.
Fails when a peer or the recogniser cannot run, or when on any set ours is above its bound times
Festival's word error rate (above 2 points where Festival's is 0): the ratio given after that
set's file, else 1.5. The references are the sentences themselves, numbers written as words.

Usage: intelligibility.py --speaker PROGRAM --sentences FILE [RATIO] [--sentences FILE [RATIO] ...]
                          [--voice FILE.htsvoice] [--converted VOICEDIR/BASE] [--jobs N]
                          [--peers FILE] [--keep DIR]
"""

import argparse
import concurrent.futures
import hashlib
import inspect
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

VOICE = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"
MODEL = "/usr/share/pocketsphinx/model/en-us"


# Spellings of one word that the recogniser's dictionary holds both ways.
SAME_WORD = ((re.compile(r"\bon to\b"), "onto"), (re.compile(r"\bblvd\b"), "boulevard"))


def words(text):
    text = re.sub(r"[^a-z' ]+", " ", text.lower().replace("-", " "))
    for pattern, word in SAME_WORD:
        text = pattern.sub(word, " ".join(text.split()))
    return text.split()


def edits(ref, hyp):
    row = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        prev, row[0] = row[0], i
        for j, h in enumerate(hyp, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (r != h))
    return row[-1]


def run(cmd, **kw):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    if r.returncode != 0:
        raise RuntimeError("%s failed (%d): %s"
                           % (os.path.basename(cmd[0]), r.returncode, r.stderr.strip()[-400:]))
    return r.stdout


def transcribe(work, ids, chunk):
    """Transcripts of work/<id>.wav for each id (one recogniser process for the lot)."""
    ctl, hyp = os.path.join(work, "chunk%d.ctl" % chunk), os.path.join(work, "chunk%d.hyp" % chunk)
    with open(ctl, "w") as f:
        f.write("".join(i + "\n" for i in ids))
    run(["pocketsphinx_batch", "-ctl", ctl, "-cepdir", work, "-cepext", ".wav", "-adcin", "yes",
         "-adchdr", "44", "-hmm", MODEL + "/en-us", "-lm", MODEL + "/en-us.lm.bin", "-dict",
         MODEL + "/cmudict-en-us.dict", "-logfn", "/dev/null", "-hyp", hyp])
    out = {}
    for line in open(hyp):
        m = re.match(r"^(.*?)\s*\((\S+)(?: -?\d+)?\)\s*$", line)
        if m:
            out[m.group(2)] = m.group(1)
    missing = [i for i in ids if i not in out]
    if missing:
        raise RuntimeError("no transcript of %s" % ", ".join(missing))
    return out


# sox resamples with dither, whose noise it seeds from the clock unless -R is given: -R makes every
# recording, and so every transcript, the same from run to run.
def hts_engine(voice, lab, wav16):
    raw = wav16 + ".orig.wav"
    run(["hts_engine", "-m", voice, "-ow", raw, lab])
    run(["sox", "-R", raw, "-r", "16000", wav16])


FESTIVAL_VOICE = "voice_cmu_us_slt_arctic_hts"
MAX_RATIO = 1.5
WRITE_BACK = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "engine_voice_to_htsvoice.py")


def festival(sentences, names, work):
    """One Festival process speaks every sentence (work/festival_<n>.wav at 16 kHz) and writes the
    labels of its front end (work/festlab_<n>.lab, one per segment, times dropped)."""
    scm = os.path.join(work, "festival.scm")
    with open(scm, "w") as f:
        f.write("(%s)\n" % FESTIVAL_VOICE)
        f.write("(define (speak text lab wav)\n"
                "  (let ((utt (utt.synth (eval (list 'Utterance 'Text text)))) (fd (fopen lab "
                "\"w\")))\n"
                "    (mapcar (lambda (s) (format fd \"%s\\n\" (hts_feats_output_string s)))\n"
                "            (utt.relation.items utt 'Segment))\n"
                "    (fclose fd)\n"
                "    (utt.save.wave utt wav 'riff)))\n")
        for text, n in zip(sentences, names):
            quoted = text.replace("\\", "\\\\").replace('"', '\\"')
            f.write('(speak "%s" "%s" "%s")\n' % (quoted, os.path.join(work, "festlab_%s.raw" % n),
                                                   os.path.join(work,
                                                                "festival_%s.wav.orig.wav" % n)))
    run(["festival", "-b", scm])
    for n in names:
        with open(os.path.join(work, "festlab_%s.raw" % n)) as f:
            labels = [line.split()[-1] for line in f if line.strip()]
        with open(os.path.join(work, "festlab_%s.lab" % n), "w") as f:
            f.write("\n".join(labels) + "\n")
        wav16 = os.path.join(work, "festival_%s.wav" % n)
        run(["sox", "-R", wav16 + ".orig.wav", "-r", "16000", wav16])


def flite(text, wav16):
    raw = wav16 + ".orig.wav"
    run(["flite", "-voice", "slt", "-t", text, "-o", raw])
    run(["sox", "-R", raw, "-r", "16000", wav16])


# The peers whose transcripts the --peers file keeps: the programs each runs (their packages and
# those of the libraries they call count) and the packages of the data they read.
PEERS = {
    "festival": (("festival", "sox"), ("festvox-us-slt-hts", "festlex-cmu", "festlex-poslex")),
    "htsfest": (("festival", "hts_engine", "sox"),
                ("festvox-us-slt-hts", "festlex-cmu", "festlex-poslex")),
    "flite": (("flite", "sox"), ()),
}
RECOGNISER = (("pocketsphinx_batch",), ("pocketsphinx-en-us",))
# Recordings transcribed by one recogniser process: chunks are a system's sentences 1-22, 23-44...
CHUNK = 22


def owners(paths):
    """{path: the Debian packages owning it}, by its resolved path or the same without /usr (one
    dpkg-query for the lot); a file no package owns is an error."""
    candidates = {p: list(dict.fromkeys((os.path.realpath(p), p,
                                         re.sub(r"^/usr(/s?bin|/lib)", r"\1",
                                                os.path.realpath(p))))) for p in paths}
    r = subprocess.run(["dpkg-query", "-S"] + sorted({c for cs in candidates.values() for c in cs}),
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    owned = {}
    for line in r.stdout.splitlines():
        names, _, path = line.partition(": ")
        owned.setdefault(path.strip(), set()).update(n.strip() for n in names.split(","))
    out = {}
    for p, cs in candidates.items():
        found = next((owned[c] for c in cs if c in owned), None)
        if not found:
            raise RuntimeError("no package owns %s" % p)
        out[p] = found
    return out


def package_versions(systems):
    """Per system, {package: installed version} of its programs, the libraries they call and its
    data packages; systems is {name: (programs, data packages)}."""
    files = {}
    for sy, (programs, _) in systems.items():
        files[sy] = []
        for program in programs:
            path = shutil.which(program)
            if path is None:
                raise RuntimeError("%s is not installed" % program)
            files[sy].append(path)
            # The libraries the program itself calls (its NEEDED entries), where ldd finds them:
            # those make the recordings; what they load in turn (compression, sound devices) does
            # not, and would only make the file stale on unrelated upgrades.
            needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]",
                                    run(["readelf", "-d", os.path.realpath(path)])))
            for line in run(["ldd", os.path.realpath(path)]).splitlines():
                m = re.match(r"\s*(\S+) => (/\S+)", line)
                if m and m.group(1) in needed:
                    files[sy].append(m.group(2))
    owner = owners({f for fs in files.values() for f in fs})
    names = {sy: set(data).union(*(owner[f] for f in files[sy]))
             for sy, (_, data) in systems.items()}
    out = run(["dpkg-query", "-W", "-f", "${Package}:${Architecture} ${Version}\n"]
              + sorted(set().union(*names.values())))
    versions = {}
    for line in out.splitlines():
        name, version = line.split(" ", 1)
        versions[name] = version
    short = {v.split(":")[0]: v for v in versions}
    result = {}
    for sy, wanted in names.items():
        picked = {}
        for n in wanted:
            full = n if n in versions else short.get(n)
            if full is None:
                raise RuntimeError("package %s is not installed" % n)
            picked[full] = versions[full]
        result[sy] = dict(sorted(picked.items()))
    return result


def recipe():
    """Digest of the code that makes and transcribes the peers' recordings."""
    code = "".join(inspect.getsource(f) for f in (run, transcribe, hts_engine, festival, flite))
    code += repr((VOICE, MODEL, FESTIVAL_VOICE, CHUNK, PEERS, RECOGNISER))
    return hashlib.sha256(code.encode()).hexdigest()[:16]


def peer_states():
    """Per kept peer: the packages it involves at their installed versions, and the digest."""
    digest = recipe()
    packages = package_versions({sy: (programs + RECOGNISER[0], data + RECOGNISER[1])
                                 for sy, (programs, data) in PEERS.items()})
    return {sy: {"packages": packages[sy], "recipe": digest} for sy in PEERS}


def load_peers(path):
    try:
        with open(path) as f:
            kept = json.load(f)
        return kept if isinstance(kept, dict) else {}
    except OSError:
        return {}


def kept_peers(path, states, sentences):
    """{system: {sentence: transcript}} of the kept peers that match; prints why others do not."""
    kept, usable = load_peers(path), {}
    for sy, state in states.items():
        entry = kept.get(sy) or {}
        why = mismatch(entry, state, sentences)
        if why:
            print("intelligibility: kept transcripts of %s not used (%s): made again" % (sy, why))
        else:
            usable[sy] = [pair[1] for pair in entry["heard"]]
    return usable


def mismatch(entry, state, sentences):
    """Why a kept peer's entry cannot stand for this run ("" when it can): a list of reasons,
    the package differences last."""
    if not entry:
        return "not in the file"
    reasons = []
    # The recogniser's cepstral mean carries over within a chunk: a transcript holds for its
    # sentence in its place after the same sentences, so the whole list must be the same.
    kept = [pair[0] for pair in entry.get("heard") or []]
    if kept != sentences:
        missing = [s for s in sentences if s not in kept]
        gone = [s for s in kept if s not in sentences]
        reasons.append("kept for other sentences (%d of %d kept, %d kept no longer in the sets%s)"
                       % (len(sentences) - len(missing), len(sentences), len(gone),
                          ", e.g. not kept: %r" % missing[0] if missing else ", in another order"
                          if not gone else ""))
    if entry.get("recipe") != state["recipe"]:
        reasons.append("made by other code of this script")
    had, now = entry.get("packages") or {}, state["packages"]
    for name in sorted(set(had) | set(now)):
        if had.get(name) != now.get(name):
            reasons.append("%s %s, installed %s" % (name, had.get(name, "absent"),
                                                    now.get(name, "absent")))
    return "; ".join(reasons)


def refresh_hint(args):
    files = " ".join("--sentences %s" % " ".join(given) for given in args.sentences)
    return "%s --refresh --peers %s %s" % (os.path.abspath(__file__), args.peers, files)


def check(args, sentences):
    """0: the file is current; 1: it does not match the tree; 77: only the packages differ."""
    kept, states = load_peers(args.peers), peer_states()
    status = 0
    for sy, state in states.items():
        entry = kept.get(sy) or {}
        why = mismatch(entry, state, sentences)
        if not why:
            print("%s: %d sentences kept, packages and code as installed" % (sy, len(sentences)))
            continue
        packages_only = entry and mismatch(dict(entry, packages=state["packages"]), state,
                                           sentences) == ""
        print("%s: %s" % (sy, why))
        status = max(status, 77 if packages_only else 100)
    if status:
        print("refresh with: %s" % refresh_hint(args))
    if status == 77:
        print("only the installed packages differ (a machine upgraded): intelligibility runs make "
              "these peers' recordings again until the file is refreshed")
    return 1 if status == 100 else status


def self_test():
    """The check on copies of a file made for two sentences: current, a sentence changed, the
    code's digest changed, a package version changed, a peer missing."""
    work = tempfile.mkdtemp(prefix="intelligibility-check.")
    try:
        sentences = ["Turn left.", "Keep right."]
        states = peer_states()
        good = {sy: dict(state, heard=[[s, s.lower()] for s in sentences])
                for sy, state in states.items()}
        cases = [("current", good, sentences, 0)]
        cases.append(("sentence changed", good, ["Turn left.", "Keep left."], 1))
        cases.append(("sentences reordered", good, sentences[::-1], 1))
        bad = json.loads(json.dumps(good))
        bad["flite"]["recipe"] = "0" * 16
        cases.append(("digest changed", bad, sentences, 1))
        bad = json.loads(json.dumps(good))
        name = next(iter(bad["htsfest"]["packages"]))
        bad["htsfest"]["packages"][name] += "+old"
        cases.append(("package upgraded", bad, sentences, 77))
        bad = json.loads(json.dumps(good))
        del bad["festival"]
        cases.append(("peer missing", bad, sentences, 1))
        failed = False
        for title, content, given, want in cases:
            path = os.path.join(work, "peers.json")
            with open(path, "w") as f:
                json.dump(content, f)
            ns = argparse.Namespace(peers=path, sentences=[["sentences.txt"]])
            got = check(ns, given)
            print("self-test %s: exit %d, expected %d" % (title, got, want))
            failed |= got != want
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def save_peers(path, states, hyps, sentences, names):
    """Writes the kept peers' entries, a sentence and its transcript on each line."""
    lines = ["{"]
    for i, sy in enumerate(PEERS):
        lines.append(" %s: {" % json.dumps(sy))
        lines.append("  \"packages\": {")
        packages = list(states[sy]["packages"].items())
        lines += ["   %s: %s%s" % (json.dumps(k), json.dumps(v),
                                    "," if j + 1 < len(packages) else "")
                  for j, (k, v) in enumerate(packages)]
        lines.append("  },")
        lines.append("  \"recipe\": %s," % json.dumps(states[sy]["recipe"]))
        lines.append("  \"heard\": [")
        lines += ["   %s%s" % (json.dumps([s, hyps[(sy, n)]], ensure_ascii=False),
                                "," if j + 1 < len(names) else "")
                  for j, (s, n) in enumerate(zip(sentences, names))]
        lines.append("  ]")
        lines.append(" }%s" % ("," if i + 1 < len(PEERS) else ""))
    lines.append("}")
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(lines) + "\n")
    json.load(open(tmp))
    os.replace(tmp, path)


def default_jobs():
    """Jobs to run at once: at most 8, and at most the processors this process may run on (a CPU
    set may hold fewer than the machine)."""
    return min(8, len(os.sched_getaffinity(0)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--speaker")
    ap.add_argument("--sentences", action="append", nargs="+",
                    metavar="FILE [RATIO]", help="a set of sentences and its bound")
    ap.add_argument("--voice", default=VOICE)
    ap.add_argument("--jobs", type=int, default=default_jobs())
    ap.add_argument("--converted", help="our converted voice (folder/base name) for hts_engine")
    ap.add_argument("--peers", help="file of the tree keeping the outside peers' transcripts")
    ap.add_argument("--refresh", action="store_true",
                    help="make the outside peers' recordings and write their transcripts (--peers)")
    ap.add_argument("--check", action="store_true",
                    help="whether --peers matches the sentences and the installed packages")
    ap.add_argument("--self-test", action="store_true", help="the check on altered copies")
    ap.add_argument("--keep")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    if not args.sentences:
        ap.error("--sentences is needed")
    if (args.refresh or args.check) and not args.peers:
        ap.error("--refresh and --check need --peers")
    if not (args.refresh or args.check or args.speaker):
        ap.error("--speaker is needed")
    sets = []  # (file name, its sentences, its bound)
    for given in args.sentences:
        if len(given) > 2:
            ap.error("--sentences takes a file and at most one bound")
        try:
            limit = float(given[1]) if len(given) == 2 else MAX_RATIO
        except ValueError:
            ap.error("bad bound %r" % given[1])
        sets.append((os.path.basename(given[0]),
                     [s.strip() for s in open(given[0]) if s.strip()], limit))
    sentences = [s for _, lines, _ in sets for s in lines]
    if args.check:
        return check(args, sentences)
    for tool in ("hts_engine", "flite", "sox", "pocketsphinx_batch", "festival"):
        if shutil.which(tool) is None:
            print("intelligibility: %s is not installed" % tool, file=sys.stderr)
            return 1
    # A TMPDIR that does not exist would send the work files silently to /tmp.
    if os.environ.get("TMPDIR"):
        os.makedirs(os.environ["TMPDIR"], exist_ok=True)
    names = ["%02d" % (i + 1) for i in range(len(sentences))]
    try:
        states = peer_states()
    except RuntimeError as e:
        print("intelligibility: %s" % e, file=sys.stderr)
        return 1
    # The kept transcripts stand only for the packaged voice (hts_engine on Festival's labels).
    usable = {}
    if args.peers and not args.refresh and args.voice == VOICE:
        usable = kept_peers(args.peers, states, sentences)
        if len(usable) < len(PEERS):
            print("intelligibility: to keep the peers' transcripts for these packages and "
                  "sentences: %s" % refresh_hint(args))
    own = () if args.refresh else (("ours", "hts", "htsplain")
                                   + (("htsconv",) if args.converted else ()))
    peers_made = tuple(sy for sy in PEERS if sy not in usable)
    systems = own + peers_made
    # Festival's labels are what hts_engine speaks on its line, so Festival runs for either.
    speak_festival = "festival" in peers_made or "htsfest" in peers_made
    work = args.keep or tempfile.mkdtemp(prefix="intelligibility.")
    os.makedirs(work, exist_ok=True)
    every = os.path.join(work, "sentences.txt")
    with open(every, "w") as f:
        f.write("".join(s + "\n" for s in sentences))
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            peers = []
            if own:
                peers.append(pool.submit(run, [args.speaker, every, work]))
                peers.append(pool.submit(run, [sys.executable, WRITE_BACK, "--plain", args.voice,
                                               os.path.join(work, "plain.htsvoice")]))
            if speak_festival:
                peers.append(pool.submit(festival, sentences, names, work))
            if "htsconv" in own:
                peers.append(pool.submit(run, [sys.executable, WRITE_BACK, args.converted,
                                               os.path.join(work, "converted.htsvoice")]))
            for f in peers:
                f.result()
            peers = []
            if own:
                peers += [pool.submit(hts_engine, args.voice, os.path.join(work, "ours_%s.lab" % n),
                                      os.path.join(work, "hts_%s.wav" % n)) for n in names]
                peers += [pool.submit(hts_engine, os.path.join(work, "plain.htsvoice"),
                                      os.path.join(work, "ours_%s.lab" % n),
                                      os.path.join(work, "htsplain_%s.wav" % n)) for n in names]
            if "htsconv" in own:
                peers += [pool.submit(hts_engine, os.path.join(work, "converted.htsvoice"),
                                      os.path.join(work, "ours_%s.lab" % n),
                                      os.path.join(work, "htsconv_%s.wav" % n)) for n in names]
            if "htsfest" in peers_made:
                peers += [pool.submit(hts_engine, args.voice,
                                      os.path.join(work, "festlab_%s.lab" % n),
                                      os.path.join(work, "htsfest_%s.wav" % n)) for n in names]
            if "flite" in peers_made:
                peers += [pool.submit(flite, s, os.path.join(work, "flite_%s.wav" % n))
                          for s, n in zip(sentences, names)]
            for f in peers:
                f.result()
            chunks = [["%s_%s" % (sy, n) for n in names[at:at + CHUNK]]
                      for sy in systems for at in range(0, len(names), CHUNK)]
            chunks = [pool.submit(transcribe, work, ids, c) for c, ids in enumerate(chunks)]
            heard = {}
            for f in chunks:
                heard.update(f.result())
            hyps = {(sy, n): heard["%s_%s" % (sy, n)] for sy in systems for n in names}
    except RuntimeError as e:
        print("intelligibility: %s" % e, file=sys.stderr)
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if args.refresh:
        save_peers(args.peers, states, hyps, sentences, names)
        print("intelligibility: wrote the transcripts of %s for %d sentences to %s"
              % (", ".join(PEERS), len(sentences), args.peers))
        return 0
    for sy, kept in usable.items():
        for heard, n in zip(kept, names):
            hyps[(sy, n)] = heard
    ratio = lambda a, b: ("%.2f" % (a / b)) if b > 0 else ("1.00" if a == 0 else "inf")
    failed = False
    at = 0
    for title, lines, limit in sets:
        ids = names[at:at + len(lines)]
        at += len(lines)
        for s, n in zip(lines, ids):
            if edits(words(s), words(hyps[("ours", n)])) > 0:
                print("  ours %s: %s\n       heard: %s" % (n, s, hyps[("ours", n)]))
        total = sum(len(words(s)) for s in lines)
        wer, whole = {}, {}
        for sy in own + tuple(PEERS):
            errs = [edits(words(s), words(hyps[(sy, n)])) for s, n in zip(lines, ids)]
            wer[sy], whole[sy] = sum(errs) / total, sum(e == 0 for e in errs)
        print("%s: word error rate on %d sentences (%d words), sentences heard whole:"
              % (title, len(lines), total))
        for sy, what in (("ours", "ours (engine, converted voice)"),
                         ("festival", "festival (same voice, its own front end)%s"
                          % (" (kept)" if "festival" in usable else "")),
                         ("htsfest", "hts_engine (same voice, Festival's labels)%s"
                          % (" (kept)" if "htsfest" in usable else "")),
                         ("hts", "hts_engine (same voice, our labels)"),
                         ("htsplain", "hts_engine (same voice, no global variance, our labels)"),
                         ("htsconv", "hts_engine (our converted voice, our labels)"),
                         ("flite", "flite slt%s" % (" (kept)" if "flite" in usable else ""))):
            if sy not in wer:
                continue
            print("  %s: %5.1f %%, %d of %d" % (what, 100 * wer[sy], whole[sy], len(lines)))
        print("  ratio ours / festival: %s, ours / hts_engine (our labels): %s, "
              "ours / flite slt: %s" % (ratio(wer["ours"], wer["festival"]),
                                        ratio(wer["ours"], wer["hts"]),
                                        ratio(wer["ours"], wer["flite"])))
        if wer["ours"] > max(limit * wer["festival"], 0.02):
            print("intelligibility: %s: ours is above %.1f times Festival's word error rate"
                  % (title, limit), file=sys.stderr)
            failed = True
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
