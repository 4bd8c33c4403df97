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
  - flite slt: the library's own "slt" voice (`flite -voice slt`).
Each recording is transcribed by `pocketsphinx_batch` with the packaged US English models, and the
word error rate (word edits / reference words) of each system is printed with the ratios of ours
to the peers. Festival's two figures depend only on the sentences and the packaged voice, so their
transcripts are kept in a cache file (--cache) and reused while both are unchanged.

Fails when a peer or the recogniser cannot run, or when ours is above 1.5 times Festival's word
error rate (above 2 points where Festival's is 0). The references are the sentences themselves,
numbers written as words.

Usage: intelligibility.py --speaker PROGRAM --sentences FILE [--voice FILE.htsvoice] [--jobs N]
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


def words(text):
    return re.sub(r"[^a-z' ]+", " ", text.lower().replace("-", " ")).split()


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
    ap.add_argument("--sentences", required=True)
    ap.add_argument("--voice", default=VOICE)
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument("--cache", help="file keeping Festival's transcripts between runs")
    ap.add_argument("--keep")
    args = ap.parse_args()
    sentences = [s.strip() for s in open(args.sentences) if s.strip()]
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
    systems = ("ours", "hts", "flite") + (() if cached else ("festival", "htsfest"))
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            peers = [pool.submit(run, [args.speaker, args.sentences, work])]
            if not cached:
                peers.append(pool.submit(festival, sentences, names, work))
            for f in peers:
                f.result()
            peers = [pool.submit(hts_engine, args.voice, os.path.join(work, "ours_%s.lab" % n),
                                 os.path.join(work, "hts_%s.wav" % n)) for n in names]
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
    total = sum(len(words(s)) for s in sentences)
    wer = {}
    for sy in ("ours", "hts", "flite", "festival", "htsfest"):
        wer[sy] = sum(edits(words(s),
                            words(hyps[(sy, n)])) for s, n in zip(sentences, names)) / total
    for s, n in zip(sentences, names):
        if edits(words(s), words(hyps[("ours", n)])) > 0:
            print("  ours %s: %s\n       heard: %s" % (n, s, hyps[("ours", n)]))
    print("word error rate on %d sentences (%d words):" % (len(sentences), total))
    print("  ours (engine, converted voice): %5.1f %%" % (100 * wer["ours"]))
    print("  festival (same voice, its own front end)%s: %5.1f %%" % (" (cached)" if cached else "",
                                                                     100 * wer["festival"]))
    print("  hts_engine (same voice, Festival's labels): %5.1f %%" % (100 * wer["htsfest"]))
    print("  hts_engine (same voice, our labels): %5.1f %%" % (100 * wer["hts"]))
    print("  flite slt: %5.1f %%" % (100 * wer["flite"]))
    ratio = lambda a, b: ("%.2f" % (a / b)) if b > 0 else ("1.00" if a == 0 else "inf")
    print("  ratio ours / festival: %s, ours / hts_engine (our labels): %s, ours / flite slt: %s"
          % (ratio(wer["ours"], wer["festival"]), ratio(wer["ours"], wer["hts"]),
             ratio(wer["ours"], wer["flite"])))
    if wer["ours"] > max(MAX_RATIO * wer["festival"], 0.02):
        print("intelligibility: ours is above %.1f times Festival's word error rate" % MAX_RATIO,
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
