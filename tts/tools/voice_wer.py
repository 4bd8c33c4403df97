#!/usr/bin/python3
"""Intelligibility of a trained English voice next to its teacher, measured by a speech recogniser.

Speaks every line of the sentence file through the plug-in with the voice folder given
(znt_speak), and the same lines with espeak-ng -v en-us (resampled to 16 kHz with sox); both are
transcribed by pocketsphinx_batch with the packaged US English models (as intelligibility.py
does), and the word error rate of each is printed with their ratio. Fails when a tool cannot run,
or when the trained voice's word error rate is above 1.5 times espeak-ng's (the bound a voice
trained from espeak-ng must meet to count as learned from it).

Usage: voice_wer.py --bin BUILD/tts/tools --voice DIR --sentences FILE [--keep DIR] [--jobs N]
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0,
                os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "english", "tools"))
from intelligibility import edits, run, transcribe, words  # noqa: E402

BOUND = 1.5


def espeak(text, wav16):
    raw = wav16 + ".orig.wav"
    run(["espeak-ng", "-v", "en-us", "-w", raw, text])
    run(["sox", raw, "-r", "16000", "-b", "16", wav16])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--voice", required=True)
    ap.add_argument("--sentences", required=True)
    ap.add_argument("--keep")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()
    sentences = [s.strip() for s in open(args.sentences) if s.strip()]
    for tool in ("espeak-ng", "sox", "pocketsphinx_batch"):
        if shutil.which(tool) is None:
            print("voice_wer: %s is not installed" % tool, file=sys.stderr)
            return 1
    work = args.keep or tempfile.mkdtemp(prefix="voice_wer.")
    os.makedirs(work, exist_ok=True)
    try:
        names = ["%04d" % (i + 1) for i in range(len(sentences))]
        ours = os.path.join(work, "ours")
        subprocess.run([os.path.join(args.bin, "znt_speak"), "en", args.voice, args.sentences,
                        ours],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        for n in names:
            shutil.copy(os.path.join(ours, n + ".wav"), os.path.join(work, "ours_%s.wav" % n))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for f in [pool.submit(espeak, s,
                                  os.path.join(work,
                                               "espeak_%s.wav"
                                               % n)) for s, n in zip(sentences, names)]:
                f.result()
            ids = ["%s_%s" % (sy, n) for sy in ("ours", "espeak") for n in names]
            heard = {}
            for f in [pool.submit(transcribe, work, ids[c::args.jobs],
                                  c) for c in range(args.jobs)]:
                heard.update(f.result())
    except (RuntimeError, subprocess.CalledProcessError) as e:
        print("voice_wer: %s" % e, file=sys.stderr)
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    total = sum(len(words(s)) for s in sentences)
    wer = {sy: sum(edits(words(s),
                         words(heard["%s_%s" % (sy, n)])) for s, n in zip(sentences, names)) / total
           for sy in ("ours", "espeak")}
    print("word error rate on %d sentences (%d words): trained voice %.1f %%, espeak-ng -v en-us "
          "%.1f %%, "
          "ratio %.2f (bound %.1f)"
          % (len(sentences), total, 100 * wer["ours"], 100 * wer["espeak"],
                                       wer["ours"] / max(wer["espeak"], 1e-9), BOUND))
    return 0 if wer["ours"] <= BOUND * wer["espeak"] else 1


if __name__ == "__main__":
    sys.exit(main())
