#!/usr/bin/python3
"""The Mandarin voice's pause floor on the trained model: every pause at a phrase break lasts at
least the floor as the engine plays it, while the sentence's opening and closing pauses and every
other phone keep the durations they were trained with.

Usage: write_zh_voice_test.py MODEL
"""

import copy
import fnmatch
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import write_zh_voice as w  # noqa: E402

MODEL = None
MATCHERS = {}


def durations(model, label):
    """Duration means the tree of `model` gives `label`."""
    _, nodes = model["trees"][0][0]
    by_id = {n["id"]: n for n in nodes}
    node = by_id[0]
    while True:
        patterns = tuple(model["questions"][node["q"]][1])
        if patterns not in MATCHERS:
            MATCHERS[patterns] = [re.compile(fnmatch.translate(p)) for p in patterns]
        side = "yes" if any(m.match(label) for m in MATCHERS[patterns]) else "no"
        if node[side + "_leaf"]:
            pdf = model["pdfs"][0][0][node[side] - 1]
            return list(pdf[:len(pdf) // 2])
        node = by_id[node[side]]


class PauseFloor(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.trained = w.voice_model.load(MODEL)
        cls.floored = copy.deepcopy(cls.trained)
        cls.count = w.floor_break_pauses(cls.floored, 200.0)
        phones = set()
        for _, patterns in cls.trained["questions"]:
            for p in patterns:
                if p.startswith("*-") and p.endswith("+*"):
                    phones.add(p[2:-2])
        cls.phones = sorted(phones - {"sp", "pa", "x"})

    def test_pauses_at_breaks_last_the_floor(self):
        self.assertGreater(self.count, 0)
        frames = 15  # 150 ms at 200 frames a second, half in each appearance
        for before in self.phones:
            for after in self.phones:
                label = "h^%s-sp+%s=ao%s" % (before, after, w.PAUSE_FIELDS)
                means = durations(self.floored, label)
                self.assertGreaterEqual(w.appearance_frames(means), frames, label)
                trained = durations(self.trained, label)
                if w.appearance_frames(trained) >= frames:
                    self.assertEqual(means, trained, label)

    def test_sentence_edges_and_phones_keep_their_durations(self):
        labels = []
        for phone in self.phones:
            labels.append("x^x-sp+%s=ao%s" % (phone, w.PAUSE_FIELDS))
            labels.append("h^%s-sp+x=x%s" % (phone, w.PAUSE_FIELDS))
            labels.append("h^ao-%s+j=ia/3_0/S:1@1_1/U:2=3_4/T:0" % phone)
            labels.append("sp^ao-%s+sp=x/x_x/S:1@1_2/U:1=1_1/T:1" % phone)
        for label in labels:
            self.assertEqual(durations(self.floored, label), durations(self.trained, label), label)

    def test_frames_follow_the_rounding_of_the_engine(self):
        # 0.9 x 40 = 36 frames, a third of them in each appearance; short states vanish.
        self.assertEqual(w.appearance_frames([1.7, 40.0, 1.7, 1.7, 1.7]), 12)
        means = w.floored_means([1.7, 40.0, 1.7, 1.7, 1.7], 15)
        self.assertEqual([round(m, 3) for m in means[:1] + means[2:]], [1.7, 1.7, 1.7, 1.7])
        self.assertGreaterEqual(w.appearance_frames([0.99 * m for m in means]), 15)
        self.assertEqual(w.floored_means([5.0, 60.0, 1.7], 15), [5.0, 60.0, 1.7])


if __name__ == "__main__":
    MODEL = sys.argv.pop(1) if len(sys.argv) > 1 else None
    if not MODEL:
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        sys.exit(2)
    unittest.main()
