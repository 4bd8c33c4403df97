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
to the peers. Festival's two figures depend only on the sentences and the packaged voice, so their
transcripts are kept in a cache file (--cache) and reused while both are unchanged.

Each sentence file (--sentences, given once or more: everyday sentences, in-car prompts, street
names) is scored as a set of its own: word error rates and the sentences each system heard whole.
Fails when a peer or the recogniser cannot run, or when on any set ours is above its bound times
Festival's word error rate (above 2 points where Festival's is 0): the ratio given after that
set's file, else 1.5. The references are the sentences themselves, numbers written as words.

Usage: intelligibility.py --speaker PROGRAM --sentences FILE [RATIO] [--sentences FILE [RATIO] ...]
                          [--voice FILE.htsvoice] [--converted VOICEDIR/BASE] [--jobs N]
                          [--cache FILE] [--keep DIR]
"""

import argparse
import concurrent.futures
import hashlib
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


def hts_engine(voice, lab, wav16):
    raw = wav16 + ".orig.wav"
    run(["hts_engine", "-m", voice, "-ow", raw, lab])
    run(["sox", raw, "-r", "16000", wav16])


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
        run(["sox", wav16 + ".orig.wav", "-r", "16000", wav16])


def cache_key(sentence, voice):
    st = os.stat(voice)
    return hashlib.sha256(("%s\0%s\0%d\0%d"
                           % (sentence, voice, st.st_size, int(st.st_mtime))).encode()).hexdigest()


def load_cache(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def save_cache(path, cache):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(cache, f, indent=0, sort_keys=True)
    os.replace(tmp, path)


def flite(text, wav16):
    raw = wav16 + ".orig.wav"
    run(["flite", "-voice", "slt", "-t", text, "-o", raw])
    run(["sox", raw, "-r", "16000", wav16])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--speaker", required=True)
    ap.add_argument("--sentences", required=True, action="append", nargs="+",
                    metavar="FILE [RATIO]", help="a set of sentences and its bound")
    ap.add_argument("--voice", default=VOICE)
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument("--converted", help="our converted voice (folder/base name) for hts_engine")
    ap.add_argument("--cache", help="file keeping Festival's transcripts between runs")
    ap.add_argument("--keep")
    args = ap.parse_args()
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
    for tool in ("hts_engine", "flite", "sox", "pocketsphinx_batch", "festival"):
        if shutil.which(tool) is None:
            print("intelligibility: %s is not installed" % tool, file=sys.stderr)
            return 1
    # A TMPDIR that does not exist would send the work files silently to /tmp.
    if os.environ.get("TMPDIR"):
        os.makedirs(os.environ["TMPDIR"], exist_ok=True)
    names = ["%02d" % (i + 1) for i in range(len(sentences))]
    cache = load_cache(args.cache) if args.cache else {}
    keys = {n: cache_key(s, args.voice) for s, n in zip(sentences, names)}
    cached = all(keys[n] in cache for n in names)
    work = args.keep or tempfile.mkdtemp(prefix="intelligibility.")
    os.makedirs(work, exist_ok=True)
    every = os.path.join(work, "sentences.txt")
    with open(every, "w") as f:
        f.write("".join(s + "\n" for s in sentences))
    ours_model = ("htsconv",) if args.converted else ()
    systems = (("ours", "hts", "htsplain", "flite") + ours_model
               + (() if cached else ("festival", "htsfest")))
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            peers = [pool.submit(run, [args.speaker, every, work])]
            if not cached:
                peers.append(pool.submit(festival, sentences, names, work))
            peers.append(pool.submit(run, [sys.executable, WRITE_BACK, "--plain", args.voice,
                                           os.path.join(work, "plain.htsvoice")]))
            if args.converted:
                peers.append(pool.submit(run, [sys.executable, WRITE_BACK, args.converted,
                                               os.path.join(work, "converted.htsvoice")]))
            for f in peers:
                f.result()
            peers = [pool.submit(hts_engine, args.voice, os.path.join(work, "ours_%s.lab" % n),
                                 os.path.join(work, "hts_%s.wav" % n)) for n in names]
            peers += [pool.submit(hts_engine, os.path.join(work, "plain.htsvoice"),
                                  os.path.join(work, "ours_%s.lab" % n),
                                  os.path.join(work, "htsplain_%s.wav" % n)) for n in names]
            if args.converted:
                peers += [pool.submit(hts_engine, os.path.join(work, "converted.htsvoice"),
                                      os.path.join(work, "ours_%s.lab" % n),
                                      os.path.join(work, "htsconv_%s.wav" % n)) for n in names]
            if not cached:
                peers += [pool.submit(hts_engine, args.voice,
                                      os.path.join(work, "festlab_%s.lab" % n),
                                      os.path.join(work, "htsfest_%s.wav" % n)) for n in names]
            peers += [pool.submit(flite, s,
                                  os.path.join(work,
                                               "flite_%s.wav"
                                               % n)) for s, n in zip(sentences, names)]
            for f in peers:
                f.result()
            ids = ["%s_%s" % (sy, n) for sy in systems for n in names]
            chunks = [pool.submit(transcribe, work, ids[c::args.jobs], c) for c in range(args.jobs)]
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
    if cached:
        for n in names:
            hyps[("festival", n)], hyps[("htsfest", n)] = cache[keys[n]]
    elif args.cache:
        for n in names:
            cache[keys[n]] = [hyps[("festival", n)], hyps[("htsfest", n)]]
        save_cache(args.cache, cache)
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
        for sy in ("ours", "hts", "htsplain", "flite", "festival", "htsfest") + ours_model:
            errs = [edits(words(s), words(hyps[(sy, n)])) for s, n in zip(lines, ids)]
            wer[sy], whole[sy] = sum(errs) / total, sum(e == 0 for e in errs)
        print("%s: word error rate on %d sentences (%d words), sentences heard whole:"
              % (title, len(lines), total))
        for sy, what in (("ours", "ours (engine, converted voice)"),
                         ("festival", "festival (same voice, its own front end)%s"
                          % (" (cached)" if cached else "")),
                         ("htsfest", "hts_engine (same voice, Festival's labels)"),
                         ("hts", "hts_engine (same voice, our labels)"),
                         ("htsplain", "hts_engine (same voice, no global variance, our labels)"),
                         ("htsconv", "hts_engine (our converted voice, our labels)"),
                         ("flite", "flite slt")):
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
