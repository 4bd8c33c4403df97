#!/usr/bin/python3
"""Writes the Mandarin voice from its trained model (tts/tools/models/zh_CN.model) into the
engine's ".qs", ".dt", ".am" and ".cfg" files, as `voice_model.py write` does, with one rule of the
Mandarin voice on top: a pause at a phrase break lasts at least BREAK_PAUSE_MS.

The label builder closes every phrase break (the word before a comma, an enumeration comma or an
introducing conjunction) with the pause "sp", which ends a breath group: the engine speaks it twice,
each time a third of its state durations, and at the normal rate takes 0.9 of every model mean
(rounded to whole frames with a carry). The trainer scales the teacher's pauses for that rule, but
the thirds are cut to whole frames state by state, and in some contexts the trained pause falls to
100 ms, short of the teacher's 150 to 160 ms at a comma. So the duration tree gets, in place of each
leaf that a pause label can reach, two questions (is the phone "sp"? is it the pause that opens or
closes the sentence?) and a copy of the leaf whose longest state is lengthened until the pause
lasts BREAK_PAUSE_MS heard, counted in frames of the voice's own frame rate. The pauses at the
sentence's edges, every other phone and the model file itself are left as trained.

Usage: write_zh_voice.py MODEL OUTDIR BASE [--level-db DB]
"""

import fnmatch
import math
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import voice_model  # noqa: E402

BREAK_PAUSE_MS = 150.0
PAUSE_PATTERN = "*-sp+*"
# The sentence-initial pause follows no phone ("x^x-sp"), the closing one precedes none
# ("sp+x=x"); an initial "x" is never next to a pause, so these name the edges only.
EDGE_PATTERNS = ["x^x-sp+*", "*-sp+x=x/*"]
SPEED_FACTOR = 0.9  # of every model mean at the normal rate
SHARE = 3  # each appearance of a breath-group pause lasts a third of its durations
# The fixed fields of a pause label.
PAUSE_FIELDS = "/x_x/S:x@x_x/U:x=x_x"


def frame_rate(cfg):
    """Frames per second of a ".cfg": sampling rate over frame period."""
    rate, period = struct.unpack_from("<ii", cfg, 4 + 8)
    if rate <= 0 or period <= 0:
        raise voice_model.ModelError("the control file has no frame rate")
    return rate / period


def appearance_frames(means):
    """Frames of one appearance of a breath-group pause with these state means at the normal rate,
    the least over the rounding carries it may start with (in (-0.5, 0.5])."""
    least = None
    for step in range(100):
        carry, frames = -0.49 + step / 100.0, 0
        for m in means:
            e = SPEED_FACTOR * m
            d = max(1, int(carry + e + 0.5))
            carry += e - d
            frames += d // SHARE
        least = frames if least is None else min(least, frames)
    return least


def floored_means(means, frames):
    """`means` with the pause's longest state lengthened, a frame at a time, until each
    appearance lasts `frames` frames, also with every mean 1 % shorter (the voice file keeps
    about three digits)."""
    means = list(means)
    longest = max(range(len(means)), key=lambda s: means[s])
    while appearance_frames([0.99 * m for m in means]) < frames:
        means[longest] += 1.0 / SPEED_FACTOR
    return means


def pause_labels(questions):
    """Pause labels with every phone the questions name (and "x", none) in each neighbour's place
    in turn: the labels against which a question is decided for pauses."""
    phones = {"x"}
    for _, patterns in questions:
        for p in patterns:
            if p.startswith("*-") and p.endswith("+*"):
                phones.add(p[2:-2])
    phones = sorted(phones)
    labels = []
    for base in (("x", "x", "x", "x"), ("h", "ao", "j", "ia")):
        for at in range(4):
            for phone in phones:
                a, b, c, d = base[:at] + (phone,) + base[at + 1:]
                labels.append("%s^%s-sp+%s=%s%s" % (a, b, c, d, PAUSE_FIELDS))
    return labels


def pause_side(patterns, labels):
    """The side a pause label takes at a question: "yes" or "no" when every label of `labels`
    takes it, None when it depends on the neighbours."""
    matchers = [re.compile(fnmatch.translate(p)) for p in patterns]
    sides = {"yes" if any(m.match(label) for m in matchers) else "no" for label in labels}
    return sides.pop() if len(sides) == 1 else None


def floor_break_pauses(model, frames_per_second, pause_ms=BREAK_PAUSE_MS):
    """Rewrites the duration tree of `model` in place (see the module's comment); returns the
    number of pause leaves given a floored copy."""
    questions = model["questions"]
    names = {name: i for i, (name, _) in enumerate(questions)}
    if "C-sp" not in names:
        raise voice_model.ModelError("the model has no question for the pause")
    is_pause = names["C-sp"]
    questions.append(("Pause-At-Sentence-Edge", list(EDGE_PATTERNS)))
    is_edge = len(questions) - 1

    state, nodes = model["trees"][0][0]
    pdfs = [list(p) for p in model["pdfs"][0][0]]
    by_id = {n["id"]: n for n in nodes}
    labels = pause_labels(questions)
    # Every (node, side) whose leaf a pause label may reach.
    reach, stack = [], [0]
    while stack:
        node = by_id[stack.pop()]
        decided = pause_side(questions[node["q"]][1], labels)
        for side in ("no", "yes"):
            if decided is not None and side != decided:
                continue
            if node[side + "_leaf"]:
                reach.append((node, side))
            else:
                stack.append(node[side])

    frames = math.ceil(math.ceil(pause_ms * frames_per_second / 1000.0) / 2)
    next_id = min(n["id"] for n in nodes) - 1
    for node, side in reach:
        leaf = node[side]
        pdf = pdfs[leaf - 1]
        states = len(pdf) // 2
        pdfs.append(floored_means(pdf[:states], frames) + list(pdf[states:]))
        pause_node = {"id": next_id, "q": is_pause, "no": leaf, "no_leaf": True,
                      "yes": next_id - 1, "yes_leaf": False}
        edge_node = {"id": next_id - 1, "q": is_edge, "no": len(pdfs), "no_leaf": True,
                     "yes": leaf, "yes_leaf": True}
        node[side], node[side + "_leaf"] = next_id, False
        nodes += [pause_node, edge_node]
        next_id -= 2
    model["trees"][0][0] = (state, nodes)
    model["pdfs"][0][0] = pdfs
    return len(reach)


def main():
    args = sys.argv[1:]
    level_db = 0.0
    if len(args) == 5 and args[3] == "--level-db":
        level_db = float(args[4])
        args = args[:3]
    if len(args) != 3:
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        return 2
    model_path, out_dir, base = args
    try:
        model = voice_model.load(model_path)
        rate = frame_rate(voice_model.engine_files(model, level_db)["cfg"])
        floor_break_pauses(model, rate)
        files = voice_model.engine_files(model, level_db)
    except (voice_model.ModelError, ValueError, IndexError, OSError) as e:
        print("write_zh_voice: %s" % e, file=sys.stderr)
        return 1
    os.makedirs(out_dir, exist_ok=True)
    for ext, data in files.items():
        path = os.path.join(out_dir, base + "." + ext)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
