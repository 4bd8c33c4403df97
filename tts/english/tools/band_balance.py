#!/usr/bin/python3
"""Spectral balance of the English engine with the converted voice against `hts_engine` running the
packaged voice on the very labels our module wrote (so front end and durations are the same).

Speaks every line of the sentence file through the plug-in (the speaker program), runs
`hts_engine` on each sentence's labels and resamples its audio to 16 kHz with sox, then compares
the two systems' long-term spectra over all sentences: the power in each band (0.7-1.5, 1.5-2.5,
2.5-5 and 5-8 kHz) relative to that at 0.3-0.7 kHz, in dB. Fails when a peer cannot run or when
ours departs from hts_engine's by more than 1.5 dB in any band.

Usage: band_balance.py --speaker PROGRAM --sentences FILE [--voice FILE.htsvoice] [--jobs N]
"""

import argparse
import concurrent.futures
import os
import shutil
import sys
import tempfile
import wave

import numpy as np

from intelligibility import VOICE, default_jobs, hts_engine, run

REFERENCE = (300, 700)
BANDS = ((700, 1500), (1500, 2500), (2500, 5000), (5000, 8000))
MAX_DB = 1.5
FFT = 512


def band_levels(paths):
    """Power per band relative to the reference band (dB) of the summed long-term spectrum."""
    total = np.zeros(FFT // 2 + 1)
    window = np.hanning(FFT)
    for path in paths:
        with wave.open(path) as w:
            if w.getframerate() != 16000 or w.getsampwidth() != 2 or w.getnchannels() != 1:
                raise RuntimeError("%s is not 16 kHz 16-bit mono" % path)
            x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
        if len(x) < FFT:
            raise RuntimeError("%s is shorter than one analysis window" % path)
        frames = np.lib.stride_tricks.sliding_window_view(x, FFT)[::FFT // 2] * window
        total += (np.abs(np.fft.rfft(frames, axis=1)) ** 2).sum(axis=0)
    hz = np.fft.rfftfreq(FFT, 1.0 / 16000)
    power = lambda band: total[(hz >= band[0]) & (hz < band[1])].sum()
    ref = power(REFERENCE)
    if ref <= 0:
        raise RuntimeError("no energy at %d-%d Hz" % REFERENCE)
    return [10.0 * np.log10(max(power(b), 1e-30) / ref) for b in BANDS]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--speaker", required=True)
    ap.add_argument("--sentences", required=True)
    ap.add_argument("--voice", default=VOICE)
    ap.add_argument("--jobs", type=int, default=default_jobs())
    args = ap.parse_args()
    for tool in ("hts_engine", "sox"):
        if shutil.which(tool) is None:
            print("band_balance: %s is not installed" % tool, file=sys.stderr)
            return 1
    count = sum(1 for s in open(args.sentences) if s.strip())
    names = ["%02d" % (i + 1) for i in range(count)]
    work = tempfile.mkdtemp(prefix="band_balance.")
    try:
        run([args.speaker, args.sentences, work])
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for f in [pool.submit(hts_engine, args.voice, os.path.join(work, "ours_%s.lab" % n),
                                  os.path.join(work, "hts_%s.wav" % n)) for n in names]:
                f.result()
        ours = band_levels([os.path.join(work, "ours_%s.wav" % n) for n in names])
        peer = band_levels([os.path.join(work, "hts_%s.wav" % n) for n in names])
    except (RuntimeError, OSError) as e:
        print("band_balance: %s" % e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("long-term spectrum on %d sentences, dB relative to %d-%d Hz:" % (count, *REFERENCE))
    print("  %-12s %8s %8s %8s" % ("band (Hz)", "ours", "hts", "diff"))
    worst = 0.0
    for band, a, b in zip(BANDS, ours, peer):
        print("  %5d-%-6d %8.1f %8.1f %+8.1f" % (band[0], band[1], a, b, a - b))
        worst = max(worst, abs(a - b))
    if worst > MAX_DB:
        print("band_balance: ours departs from hts_engine's balance by %.1f dB (at most %.1f)"
              % (worst, MAX_DB), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
