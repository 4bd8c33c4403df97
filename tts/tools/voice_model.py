#!/usr/bin/python3
"""A trained voice as text, and its writing into the engine's voice files.

The voice trainer (voice_train.py) writes a model file; the build turns it into ".qs", ".dt", ".am"
and ".cfg" with `voice_model.py write`, in well under a second. The text form keeps the trained
parameters reviewable and lets a test check that the trainer reproduces them (its checksum).

Model file, one item a line ("#" starts a comment line):
  language CODE                     engine language code of the ".cfg"
  format WORD                       format word of every ".dt" and ".am" section (hex)
  window W C...                     coefficients of window W (0 static, 1 delta, 2 delta-delta)
  question I NAME PATTERN...        question I (0, 1, ...) and its patterns (none: never matches)
  tree S STATE N                    a tree of stream S (0 durations, 1 spectrum, 2 log F0,
                                    3 aperiodicity) for STATE (2-6), then N node lines:
  node ID Q NO YES                  ids 0, -1, ...; a child "L<n>" is leaf pdf n (1-based)
  pdfs S TREE COUNT WIDTH           COUNT pdf lines of stream S and tree TREE (0-based), each
  pdf V...                          WIDTH values as the engine stores them (means, then
                                    variances for durations and precisions for the parameter
                                    streams; log F0: mean and precision per window, then the
                                    voiced weight)
  gv S V...                         global-variance pdf of stream S (4-6): means then variances
Values are decimal with four significant digits (the engine keeps about three).

Usage: voice_model.py write MODEL OUTDIR BASE [--level-db DB]
       voice_model.py checksum MODEL
"""

import hashlib
import os
import sys

sys.path.insert(0,
                os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "english", "tools"))
import htsvoice_convert as hc  # noqa: E402  (the engine's file layouts)

import numpy as np  # noqa: E402

STREAM_LENGTHS = {0: 5, 1: 75, 2: 3, 3: 15, 4: 25, 5: 1, 6: 5}
STREAM_WIDTHS = {0: 10, 1: 150, 2: 7, 3: 30}


class ModelError(Exception):
    pass


def fmt(v):
    return "%.4g" % v


def save(path, model, header=()):
    """model: {"language", "format", "windows", "questions": [(name, [pats])],
    "trees": {s: [(state, nodes)]}, "pdfs": {s: [array (count, width)]}, "gv": {s: array}}.
    A node: {"id", "q", "no", "yes", "no_leaf", "yes_leaf"}."""
    lines = ["# " + h for h in header]
    lines.append("language %d" % model["language"])
    lines.append("format 0x%08X" % model["format"])
    for w, coefs in enumerate(model["windows"]):
        lines.append("window %d %s" % (w, " ".join(fmt(c) for c in coefs)))
    for i, (name, pats) in enumerate(model["questions"]):
        lines.append(" ".join(["question", str(i), name] + list(pats)))
    for s in range(4):
        for t, (state, nodes) in enumerate(model["trees"][s]):
            lines.append("tree %d %d %d" % (s, state, len(nodes)))
            for n in nodes:
                side = lambda k: ("L%d" % n[k]) if n[k + "_leaf"] else str(n[k])
                lines.append("node %d %d %s %s" % (n["id"], n["q"], side("no"), side("yes")))
            pdfs = np.asarray(model["pdfs"][s][t])
            lines.append("pdfs %d %d %d %d" % (s, t, pdfs.shape[0], pdfs.shape[1]))
            for p in pdfs:
                lines.append("pdf " + " ".join(fmt(v) for v in p))
    for s in (4, 5, 6):
        lines.append("gv %d %s" % (s, " ".join(fmt(v) for v in model["gv"][s])))
    text = "\n".join(lines) + "\n"
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(tmp, path)


def load(path):
    model = {"windows": [], "questions": [], "trees": {s: [] for s in range(4)},
             "pdfs": {s: [] for s in range(4)}, "gv": {}}
    with open(path, encoding="ascii") as f:
        lines = [l.split() for l in f if l.strip() and not l.startswith("#")]
    at = 0

    def need(cond, what):
        if not cond:
            raise ModelError("%s: line %d: %s" % (path, at + 1, what))

    while at < len(lines):
        w = lines[at]
        if w[0] == "language":
            model["language"] = int(w[1])
        elif w[0] == "format":
            model["format"] = int(w[1], 16)
        elif w[0] == "window":
            need(int(w[1]) == len(model["windows"]), "windows out of order")
            model["windows"].append([float(x) for x in w[2:]])
        elif w[0] == "question":
            need(int(w[1]) == len(model["questions"]), "questions out of order")
            model["questions"].append((w[2], w[3:]))
        elif w[0] == "tree":
            s, state, count = int(w[1]), int(w[2]), int(w[3])
            need(s in range(4) and 2 <= state <= 6 and count >= 1, "bad tree")
            nodes = []
            for k in range(count):
                at += 1
                n = lines[at]
                need(n[0] == "node" and len(n) == 5 and int(n[1]) == -k, "bad node")
                node = {"id": int(n[1]), "q": int(n[2])}
                need(0 <= node["q"] < len(model["questions"]), "unknown question")
                for side, tok in (("no", n[3]), ("yes", n[4])):
                    node[side + "_leaf"] = tok.startswith("L")
                    node[side] = int(tok[1:]) if tok.startswith("L") else int(tok)
                nodes.append(node)
            at += 1
            p = lines[at]
            need(p[0] == "pdfs" and int(p[1]) == s and int(p[2]) == len(model["trees"][s]),
                 "pdfs expected")
            count, width = int(p[3]), int(p[4])
            need(width == STREAM_WIDTHS[s], "pdf width")
            rows = []
            for _ in range(count):
                at += 1
                need(lines[at][0] == "pdf" and len(lines[at]) == width + 1, "bad pdf")
                rows.append([float(x) for x in lines[at][1:]])
            for n in nodes:
                for side in ("no", "yes"):
                    need(not n[side + "_leaf"] or 1 <= n[side] <= count, "leaf outside the pdfs")
            model["trees"][s].append((state, nodes))
            model["pdfs"][s].append(np.array(rows))
        elif w[0] == "gv":
            s = int(w[1])
            need(s in (4, 5, 6) and len(w) - 2 == 2 * STREAM_LENGTHS[s], "bad gv")
            model["gv"][s] = np.array([float(x) for x in w[2:]])
        else:
            need(False, "unknown item %r" % w[0])
        at += 1
    for key in ("language", "format"):
        if key not in model:
            raise ModelError("%s: no %s" % (path, key))
    if len(model["windows"]) != 3 or sorted(model["gv"]) != [4, 5,
                                                             6] or len(model["trees"][0]) != 1 or \
            any(len(model["trees"][s]) != 5 for s in (1, 2, 3)):
        raise ModelError("%s: incomplete model" % path)
    return model


# Middle-state frames of a sentence's last label, by engine language code. The Korean sentence
# closes with its own silence label, which no breath-group rule shortens: at the engine's default
# of 200 frames every Korean sentence ended in a second of silence; 36 frames make the closing
# silence about a quarter of a second, as the teacher's is.
FINAL_MIDDLE_FRAMES = {0: 36.0}


def engine_files(model, level_db=0.0):
    """The ".qs", ".dt", ".am" and ".cfg" bytes of a model, its level raised by `level_db` dB (the
    static mean of spectrum coefficient 0, the log amplitude, of every spectrum pdf)."""
    word = model["format"]
    keys = [(name, tuple(pats)) for name, pats in model["questions"]]
    qs, pattern_index = hc.qs_file(keys)
    question_index = {k: i for i, k in enumerate(keys)}

    def with_format(section):
        return hc.u32(word) + section[4:]

    dt = b""
    for s in range(4):
        trees = [(state, [dict(n, question=keys[n["q"]]) for n in nodes])
                 for state, nodes in model["trees"][s]]
        dt += with_format(hc.dt_section(trees, question_index, pattern_index))
    am = b""
    for s in range(4):
        pdfs = [np.array(p, dtype=float) for p in model["pdfs"][s]]
        if s == 1:
            for p in pdfs:
                p[:, 0] += level_db * np.log(10.0) / 20.0
        am += with_format(hc.am_section(STREAM_LENGTHS[s], [len(p) for p in pdfs],
                                        [np.asarray(p).reshape(-1) for p in pdfs],
                                        STREAM_WIDTHS[s]))
    for s in (4, 5, 6):
        am += with_format(hc.am_section(STREAM_LENGTHS[s], [1], [model["gv"][s]],
                                        2 * STREAM_LENGTHS[s]))
    return {"qs": qs, "dt": dt, "am": am,
            "cfg": hc.cfg_file(model["windows"], model["language"],
                               period=hc.median_period(model["pdfs"][2]),
                               last_mid=FINAL_MIDDLE_FRAMES.get(model["language"], 200.0))}


def checksum(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    level = sys.argv[5:] == [] or (len(sys.argv) == 7 and sys.argv[5] == "--level-db")
    if len(sys.argv) in (5, 7) and sys.argv[1] == "write" and level:
        try:
            files = engine_files(load(sys.argv[2]),
                                 float(sys.argv[6]) if len(sys.argv) == 7 else 0.0)
        except (ModelError, hc.VoiceError, ValueError, IndexError, OSError) as e:
            print("voice_model: %s" % e, file=sys.stderr)
            return 1
        os.makedirs(sys.argv[3], exist_ok=True)
        for ext, data in files.items():
            path = os.path.join(sys.argv[3], sys.argv[4] + "." + ext)
            with open(path + ".tmp", "wb") as f:
                f.write(data)
            os.replace(path + ".tmp", path)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "checksum":
        print(checksum(sys.argv[2]))
        return 0
    print(__doc__.split("\n\n")[-1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
