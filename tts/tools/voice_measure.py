#!/usr/bin/python3
"""Measures a voice of the engine: speech-like checks of its audio and, against the teacher
(espeak-ng speaking the same sentences), the mel-cepstral distortion after dynamic time warping.

Speech-like checks: every sentence of ours is judged by `znt_speech_check` (the speech tests' own
measures and bounds: level, clipping, stuck stretches, speech band); a sentence that fails them
fails the measurement.

Distortion: both recordings at 16 kHz are analysed by SPTK (`mcep`, 25 coefficients, all-pass
constant 0.42, 5 ms frames); frames quieter than 40 dB below the loudest are dropped; the two
sequences of coefficients 1-24 are aligned by dynamic time warping (Euclidean frame distance,
steps (1,0), (0,1), (1,1)), and the distortion is 10 / ln 10 * sqrt(2 * sum of squared
differences) averaged over the aligned frames. The teacher speaks a different voice from a
different speaker only for Spanish (the converted voice); for Korean and Mandarin our voice is
trained on it, so the distortion measures how closely the trained model follows it.
`voice_measure.py mcd --language L --bin DIR --voice DIR --sentences FILE` prints the mean and
the range over the sentences. A Korean variant (--variant) is measured against the teacher of its
recipe (voice_train.py's KOREAN_VARIANTS: the espeak-ng variant and its pitch setting) unless
--teacher-voice names another.

Distinct voices (`distinct`): the voices of one folder speak the same sentences; each voice's
pitch is the median F0 of all its voiced frames (SPTK `pitch`, RAPT, 60-500 Hz, as the trainer
measures its teacher) and its timbre the long-term spectral envelope, the mean of its mel-cepstra
(coefficients 1-24, the loud frames of all sentences). Every pair of voices must lie at least
--min-semitones apart in pitch and --min-timbre dB apart in timbre (the distortion formula
above between the two means).

Usage: voice_measure.py mcd --language {en,es,ko,zh} --bin BUILD/tts/tools --voice DIR
                            (--sentences FILE | --held-out N) [--bound DB] [--work DIR]
                            [--speech-check PATH] [--variant NAME [--teacher-voice VOICE]]
       voice_measure.py distinct --language ko --bin BUILD/tts/tools --voice DIR
                            (--sentences FILE | --held-out N) [--work DIR]
                            [--variants f01,m01,...] [--min-semitones ST] [--min-timbre DB]
"""

import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import voice_train  # noqa: E402

SPTK = "/usr/libexec/sptk/bin"
TEACHER_VOICES = {"en": "en-us", "ko": "ko", "zh": "cmn-latn-pinyin", "es": "es"}


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise ValueError("%s: not 16-bit mono" % path)
        return np.frombuffer(w.readframes(w.getnframes()),
                             dtype="<i2").astype(np.float64), w.getframerate()


def run(cmd, data=None):
    r = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("%s failed: %s"
                           % (os.path.basename(cmd[0]), r.stderr.decode(errors="replace")[-300:]))
    return r.stdout


def mcep(x):
    framed = run([SPTK + "/frame", "-l", "400", "-p", "80"], x.astype(np.float32).tobytes())
    windowed = run([SPTK + "/window", "-l", "400", "-L", "512", "-w", "1", "-n", "1"], framed)
    return np.frombuffer(run([SPTK + "/mcep", "-a", "0.42", "-m", "24", "-l", "512", "-e", "1e-8",
                              "-j", "0", "-f", "0.0"], windowed),
                         dtype=np.float32).reshape(-1, 25).astype(np.float64)


def voiced_f0(x):
    """F0 (Hz) of the voiced 5 ms frames of 16 kHz audio."""
    lf0 = np.frombuffer(run([SPTK + "/pitch", "-a", "0", "-s", "16", "-p", "80", "-L", "60", "-H",
                             "500", "-o", "2"], x.astype(np.float32).tobytes()), dtype=np.float32)
    return np.exp(lf0[lf0 > -1e9].astype(np.float64))


def mcd_db(a, b):
    """Distortion (dB) between two mel-cepstral vectors (coefficients 1-24)."""
    return 10.0 / math.log(10.0) * math.sqrt(2.0 * ((a[1:] - b[1:]) ** 2).sum())


def loud(c):
    return c[c[:, 0] > c[:, 0].max() - 40.0 * math.log(10) / 20.0]


def dtw_mcd(a, b):
    """Mean mel-cepstral distortion (dB) of a and b (coefficients 1-24) along their DTW path."""
    a, b = a[:, 1:], b[:, 1:]
    d = np.sqrt(((a[:, None, :] - b[None, :, :]) ** 2).sum(-1))
    n, m = d.shape
    acc = np.full((n + 1, m + 1), np.inf)
    acc[0, 0] = 0.0
    steps = np.zeros((n + 1, m + 1), dtype=np.int32)
    for i in range(1, n + 1):
        row, prev = acc[i], acc[i - 1]
        diag = prev[:-1] + d[i - 1]
        up = prev[1:] + d[i - 1]
        best = np.minimum(diag, up)
        cnt = np.where(diag <= up, steps[i - 1, :-1], steps[i - 1, 1:]) + 1
        for j in range(1, m + 1):
            left = row[j - 1] + d[i - 1, j - 1]
            if left < best[j - 1]:
                row[j], steps[i, j] = left, steps[i, j - 1] + 1
            else:
                row[j], steps[i, j] = best[j - 1], cnt[j - 1]
    # Mean of the per-frame Euclidean distances, in the usual dB scale.
    return 10.0 / math.log(10.0) * math.sqrt(2.0) * acc[n, m] / steps[n, m]


def teacher_16k(raw_path, rate):
    from scipy.signal import resample_poly
    x = np.fromfile(raw_path, dtype="<i2").astype(np.float64)
    return resample_poly(x, 16000, rate)


def speak(args, voice, sentences, out_dir):
    """Our voice (the folder's f01) speaks the sentences: their WAV files, in order."""
    subprocess.run([os.path.join(args.bin, "znt_speak"), args.language, voice, sentences, out_dir],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    count = sum(1 for l in open(sentences, encoding="utf-8") if l.strip())
    return [os.path.join(out_dir, "%04d.wav" % i) for i in range(1, count + 1)]


def measure_mcd(args, work):
    if args.variant != "f01" and not args.teacher_voice:
        recipe = voice_train.KOREAN_VARIANTS[args.variant]
        args.teacher_voice, args.teacher_pitch = recipe["teacher"], recipe["pitch"]
    teacher_voice = args.teacher_voice or TEACHER_VOICES[args.language]
    teacher = voice_train.teacher_name(teacher_voice, args.teacher_pitch)
    voice = args.voice
    if args.variant != "f01":
        voice = voice_train.variant_voice(args.voice, args.variant, work)
    ours_dir, teacher_dir = os.path.join(work, "ours"), os.path.join(work, "teacher")
    os.makedirs(teacher_dir, exist_ok=True)
    wavs = speak(args, voice, args.sentences, ours_dir)
    run([os.path.join(args.bin, "znt_espeak_teacher")]
        + voice_train.teacher_options(args.teacher_pitch)
        + [teacher_voice, args.sentences, teacher_dir])
    rate = int(open(os.path.join(teacher_dir, "rate")).read().split()[0])
    checker = args.speech_check or os.path.join(args.bin, "..", "core", "tools", "znt_speech_check")
    checked = subprocess.run([checker] + wavs, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True)
    if checked.returncode not in (0, 1):
        raise RuntimeError("znt_speech_check failed: %s" % checked.stderr[-300:])
    faults = [l for l in checked.stdout.splitlines() if not l.endswith(": speech-like")]
    figures = []
    for i in range(1, len(wavs) + 1):
        x, _ = read_wav(wavs[i - 1])
        y = teacher_16k(os.path.join(teacher_dir, "%04d.raw" % i), rate)
        figures.append(dtw_mcd(loud(mcep(x)), loud(mcep(y))))
    f = np.array(figures)
    print("%s: mel-cepstral distortion against espeak-ng -v %s after DTW over %d sentences: "
          "mean %.2f dB (%.2f .. %.2f)"
          % (args.language, teacher, len(f), f.mean(), f.min(), f.max()))
    print("speech-like checks: %s"
          % ("all %d sentences pass" % len(wavs) if not faults else "\n".join(faults)))
    if faults:
        print("voice_measure: %d sentences are not speech-like" % len(faults), file=sys.stderr)
        return 1
    if args.bound is not None and f.mean() > args.bound:
        print("voice_measure: mean distortion %.2f dB above %.1f dB" % (f.mean(), args.bound),
              file=sys.stderr)
        return 1
    return 0


def measure_distinct(args, work):
    variants = args.variants.split(",")
    if len(variants) < 2 or len(set(variants)) != len(variants):
        raise ValueError("--variants: two or more different voices")
    pitch, timbre = {}, {}
    for v in variants:
        voice = args.voice if v == "f01" else voice_train.variant_voice(args.voice, v, work)
        f0, frames = [], []
        for path in speak(args, voice, args.sentences, os.path.join(work, "ours_" + v)):
            x, _ = read_wav(path)
            f0.append(voiced_f0(x))
            frames.append(loud(mcep(x)))
        f0 = np.concatenate(f0)
        if len(f0) == 0:
            raise ValueError("voice %s: no voiced frame" % v)
        pitch[v], timbre[v] = float(np.median(f0)), np.concatenate(frames).mean(0)
        print("%s: median F0 %.1f Hz (10-90 %%: %.1f .. %.1f) over %d voiced frames"
              % (v, pitch[v], np.percentile(f0, 10), np.percentile(f0, 90), len(f0)))
    faults = []
    for k, a in enumerate(variants):
        for b in variants[k + 1:]:
            st = abs(12.0 * math.log2(pitch[a] / pitch[b]))
            db = mcd_db(timbre[a], timbre[b])
            print("%s-%s: %.2f semitones apart, long-term spectra %.2f dB apart" % (a, b, st, db))
            if st < args.min_semitones:
                faults.append("%s and %s: pitch %.2f semitones apart, under %.1f"
                              % (a, b, st, args.min_semitones))
            if db < args.min_timbre:
                faults.append("%s and %s: timbre %.2f dB apart, under %.1f"
                              % (a, b, db, args.min_timbre))
    for line in faults:
        print("voice_measure: %s" % line, file=sys.stderr)
    return 1 if faults else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["mcd", "distinct"])
    ap.add_argument("--language", required=True, choices=sorted(TEACHER_VOICES))
    ap.add_argument("--bin", required=True)
    ap.add_argument("--voice", required=True)
    ap.add_argument("--sentences", help="a file of sentences, one a line")
    ap.add_argument("--held-out", type=int, default=0,
                    help="or this many of the sentences the trainer leaves out (its corpus after "
                         "the first 2,000)")
    ap.add_argument("--bound", type=float, help="fail when the mean distortion (dB) exceeds this")
    ap.add_argument("--work")
    ap.add_argument("--speech-check",
                    help="the speech checker (default: the build's, beside --bin)")
    ap.add_argument("--variant", default="f01",
                    choices=["f01"] + sorted(voice_train.KOREAN_VARIANTS),
                    help="the voice of the folder to measure (Korean m01, f02, m02)")
    ap.add_argument("--teacher-voice",
                    help="espeak-ng voice of the teacher (default: the language's, or the "
                         "variant's recipe)")
    ap.add_argument("--teacher-pitch", type=int,
                    help="espeak-ng's pitch setting for --teacher-voice (default: its own)")
    ap.add_argument("--variants", default="f01,m01,f02,m02",
                    help="distinct: the voices of the folder to compare")
    ap.add_argument("--min-semitones", type=float, default=2.0,
                    help="distinct: the least pitch distance of two voices")
    ap.add_argument("--min-timbre", type=float, default=0.0,
                    help="distinct: the least distance (dB) of two voices' long-term spectra")
    args = ap.parse_args()
    if args.variant != "f01" and args.language != "ko":
        ap.error("--variant names a Korean voice")
    work = args.work or tempfile.mkdtemp(prefix="voice_measure.")
    os.makedirs(work, exist_ok=True)
    try:
        if not args.sentences:
            import voice_corpus
            args.sentences = os.path.join(work, "held_out.txt")
            with open(args.sentences, "w", encoding="utf-8") as f:
                f.write("".join(l + "\n" for l in voice_corpus.sentences(
                    args.language, 2000 + args.held_out)[2000:]))
        return (measure_mcd if args.mode == "mcd" else measure_distinct)(args, work)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
