#!/usr/bin/python3
"""Intelligibility of the English engine with the converted voice, measured by a speech recogniser.

Speaks every line of the sentence file through the plug-in (the speaker program, which also keeps
the labels the English module wrote), then the same sentences through two peers: the packaged
voice run by the `hts_engine` program on those very labels (resampled to 16 kHz with sox), and
the library's own "slt" voice (`flite -voice slt`). Each recording is transcribed by
`pocketsphinx_batch` with the packaged US English models, and the word error rate (word
edits / reference words) of each system is printed with the ratios of ours to the peers.

Fails when a peer or the recogniser cannot run, or when ours is clearly broken: a word error rate
above both twice the `hts_engine` figure and that figure plus 10 points. The goal is to be at or
below the `hts_engine` figure. The references are the sentences themselves, numbers written as
words.

Usage: intelligibility.py --speaker PROGRAM --sentences FILE [--voice FILE.htsvoice] [--jobs N]
                          [--keep DIR]
"""

import argparse
import concurrent.futures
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
        raise RuntimeError("%s failed (%d): %s" % (os.path.basename(cmd[0]), r.returncode, r.stderr.strip()[-400:]))
    return r.stdout


def transcribe(work, ids, chunk):
    """Transcripts of work/<id>.wav for each id (one recogniser process for the lot)."""
    ctl, hyp = os.path.join(work, "chunk%d.ctl" % chunk), os.path.join(work, "chunk%d.hyp" % chunk)
    with open(ctl, "w") as f:
        f.write("".join(i + "\n" for i in ids))
    run(["pocketsphinx_batch", "-ctl", ctl, "-cepdir", work, "-cepext", ".wav", "-adcin", "yes", "-adchdr", "44",
         "-hmm", MODEL + "/en-us", "-lm", MODEL + "/en-us.lm.bin", "-dict", MODEL + "/cmudict-en-us.dict",
         "-logfn", "/dev/null", "-hyp", hyp])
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
    ap.add_argument("--keep")
    args = ap.parse_args()
    sentences = [s.strip() for s in open(args.sentences) if s.strip()]
    for tool in ("hts_engine", "flite", "sox", "pocketsphinx_batch"):
        if shutil.which(tool) is None:
            print("intelligibility: %s is not installed" % tool, file=sys.stderr)
            return 1
    # A TMPDIR that does not exist would send the work files silently to /tmp.
    if os.environ.get("TMPDIR"):
        os.makedirs(os.environ["TMPDIR"], exist_ok=True)
    work = args.keep or tempfile.mkdtemp(prefix="intelligibility.")
    os.makedirs(work, exist_ok=True)
    try:
        run([args.speaker, args.sentences, work])
        names = ["%02d" % (i + 1) for i in range(len(sentences))]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            peers = [pool.submit(hts_engine, args.voice, os.path.join(work, "ours_%s.lab" % n),
                                 os.path.join(work, "hts_%s.wav" % n)) for n in names]
            peers += [pool.submit(flite, s, os.path.join(work, "flite_%s.wav" % n)) for s, n in zip(sentences, names)]
            for f in peers:
                f.result()
            systems = ("ours", "hts", "flite")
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
    total = sum(len(words(s)) for s in sentences)
    wer = {}
    for sy in systems:
        wer[sy] = sum(edits(words(s), words(hyps[(sy, n)])) for s, n in zip(sentences, names)) / total
    for s, n in zip(sentences, names):
        if edits(words(s), words(hyps[("ours", n)])) > 0:
            print("  ours %s: %s\n       heard: %s" % (n, s, hyps[("ours", n)]))
    print("word error rate on %d sentences (%d words):" % (len(sentences), total))
    print("  ours (engine, converted voice): %5.1f %%" % (100 * wer["ours"]))
    print("  hts_engine (same voice, same labels): %5.1f %%" % (100 * wer["hts"]))
    print("  flite slt: %5.1f %%" % (100 * wer["flite"]))
    ratio = lambda a, b: ("%.2f" % (a / b)) if b > 0 else ("1.00" if a == 0 else "inf")
    print("  ratio ours / hts_engine: %s, ours / flite slt: %s" % (ratio(wer["ours"], wer["hts"]),
                                                                 ratio(wer["ours"], wer["flite"])))
    if wer["ours"] > 2 * wer["hts"] and wer["ours"] > wer["hts"] + 0.10:
        print("intelligibility: ours is clearly worse than hts_engine", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
