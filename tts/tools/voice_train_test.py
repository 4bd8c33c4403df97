#!/usr/bin/python3
"""Tests of the voice trainer's parts on small generated data: question matching agrees with the
engine's matcher, trees split on the question that explains the data and stop where it does not,
the phone-to-phoneme alignment gives each phone its stretch, state alignment finds the states of
a clear signal, and a model file reads back into the same engine files."""

import os
import struct
import sys
import tempfile
import unittest

import numpy as np

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import voice_model  # noqa: E402
import voice_questions  # noqa: E402
import voice_train  # noqa: E402


class Questions(unittest.TestCase):
    def test_patterns_match_as_the_engine_does(self):
        label = "x^#-ow+n=ww/S:1@3_3/U:1_3|0"
        cases = [
            ("*-ow+*", True), ("*-o+*", False), ("x^*", True), ("#^*", False), ("*|0", True),
            ("*|1", False), ("*/S:?@*", True), ("*/S:??@*", False), ("*=ww/S:*", True),
            ("*_3|*", True), ("*_3/U:*", True), ("*@3_3/U:1_*", True), ("*@3_3/U:2_*", False),
            ("x^#-ow+n=ww/S:1@3_3/U:1_3|0", True), ("*[*", False),
        ]
        qs = [(str(i), [p]) for i, (p, _) in enumerate(cases)]
        answers = voice_questions.answer_matrix(qs, [label]).toarray()[0]
        self.assertEqual([bool(a) for a in answers], [hit for _, hit in cases])

    def test_every_korean_label_position_is_asked(self):
        qs = dict(voice_questions.questions("ko"))
        label = "n^ww-l+ww=nn:/S:3@1_3/U:1_3|0"
        for name in ("LL-n", "L-ww", "C-l", "R-ww", "RR-nn", "C-Liquid", "R-Vowel", "RR-Mark-Colon",
                     "Syl-Fwd==3", "Syl-Bwd<=1", "Syls-In-Word==3", "Word-Fwd==1",
                     "Words-In-Sentence==3", "Other-Word"):
            m = voice_questions.answer_matrix([(name, qs[name])], [label]).toarray()[0, 0]
            self.assertEqual(m, 1.0, name)
        for name in ("C-Vowel", "LL-Vowel", "Last-Word", "C-Mark-Colon"):
            m = voice_questions.answer_matrix([(name, qs[name])], [label]).toarray()[0, 0]
            self.assertEqual(m, 0.0, name)


class Trees(unittest.TestCase):
    def test_split_on_the_question_that_explains_the_data(self):
        rng = np.random.default_rng(1)
        n = 400
        labels = ["x^x-%s+x=x/S:1@1_1/U:1_1|%d"
                  % ("a" if i % 2 else "b", i % 3 == 0) for i in range(n)]
        qs = [("Last", ["*|1"]), ("C-a", ["*-a+*"]), ("Never", ["*-q+*"])]
        answers = voice_questions.answer_matrix(qs, labels)
        # Each item: 10 frames of a 2-dimensional Gaussian whose mean depends on the phone only.
        means = np.array([[5.0, -1.0] if i % 2 else [0.0, 1.0] for i in range(n)])
        frames = means[:, None, :] + rng.normal(0, 0.3, (n, 10, 2))
        stats = voice_train.Stats(np.full(n, 10.0), frames.sum(1), (frames ** 2).sum(1))
        nodes, leaves = voice_train.grow_tree(answers, stats, np.full(2, 1e-3), 5, 20.0)
        self.assertEqual(len(nodes), 1)  # one split, then the gains are noise
        self.assertEqual(nodes[0][0], 1)  # on C-a
        yes = leaves[nodes[0][2][1] - 1]
        self.assertTrue(all(labels[i].startswith("x^x-a") for i in yes))
        # A leaf cap stops even a worthwhile split.
        nodes, leaves = voice_train.grow_tree(answers, stats, np.full(2, 1e-3), 5, 20.0,
                                              max_leaves=1)
        self.assertIsNone(nodes)
        self.assertEqual(len(leaves), 1)


class Alignment(unittest.TestCase):
    def test_phones_get_the_teachers_stretches(self):
        ours = ["#", "s", "aa", "n", "#"]
        theirs = [("", "P"), ("s", "C"), ("ɐ", "V"), ("n", "C"), ("n", "C"), ("", "P")]
        starts = [0.0, 20.0, 40.0, 70.0, 80.0, 90.0]
        ends = [20.0, 40.0, 70.0, 80.0, 90.0, 110.0]
        cost = lambda o, t: voice_train.CLASS_COST.get((voice_questions.phone_class("ko", o), t[1]),
                                                       2.0)
        owner, matched, _ = voice_train.align(ours, theirs, cost)
        self.assertEqual(owner[:3], [0, 1, 2])
        self.assertEqual(owner[5], 4)
        self.assertEqual(sorted(owner[3:5]), [-1, 3])  # one "n" matched, the other left over
        bounds = voice_train.phone_spans(ours, owner, matched, starts, ends, 110,
                                         [t[0] for t in theirs])
        self.assertEqual(list(bounds), [0, 20, 40, 70, 90, 110])  # the second "n" joins the first

    def test_a_leftover_coda_stays_with_its_final(self):
        ours = ["sp", "t", "ic", "m", "sp"]  # tian men: the final "ic" is i, e and n to the teacher
        theirs = [("", "P"), ("th", "C"), ("iɛ", "V"), ("n", "C"), ("m", "C"), ("", "P")]
        cost = lambda o, t: voice_train.CLASS_COST.get((voice_questions.phone_class("zh", o), t[1]),
                                                       2.0)
        owner, matched, _ = voice_train.align(ours, theirs, cost)
        self.assertEqual(owner, [0, 1, 2, -1, 3, 4])
        bounds = voice_train.phone_spans(ours, owner, matched, [0.0, 20.0, 40.0, 70.0, 80.0, 90.0],
                                         [20.0, 40.0, 70.0, 80.0, 90.0, 110.0], 110,
                                         [t[0] for t in theirs])
        self.assertEqual(list(bounds), [0, 20, 40, 80, 90, 110])

    def test_every_phone_keeps_five_frames(self):
        ours = ["#", "g", "aa", "#"]
        theirs = [("", "P"), ("ɐ", "V"), ("", "P")]
        owner, matched, _ = voice_train.align(ours, theirs, lambda o, t: 0.4)
        bounds = voice_train.phone_spans(ours, owner, matched, [0.0, 20.0, 40.0],
                                         [20.0, 40.0, 60.0], 60)
        self.assertTrue(all(b - a >= 5 for a, b in zip(bounds, bounds[1:])), bounds)
        self.assertEqual((bounds[0], bounds[-1]), (0, 60))

    def test_states_of_a_clear_signal(self):
        segments = [3, 7, 2, 5, 4]
        truth = np.repeat(np.arange(5), segments)
        ll = -np.abs(truth[:, None] - np.arange(5)[None, :]) * 10.0
        self.assertEqual(list(voice_train.viterbi_states(ll)), [0, 3, 10, 12, 17, 21])


class ModelFile(unittest.TestCase):
    def test_saved_model_reads_back_into_the_same_engine_files(self):
        rng = np.random.default_rng(3)
        tree = [{"id": 0, "q": 1, "no": -1, "yes": 1, "no_leaf": False, "yes_leaf": True},
                {"id": -1, "q": 0, "no": 2, "yes": 3, "no_leaf": True, "yes_leaf": True}]
        model = {"language": 512, "format": 0xEFCDAB89, "windows": voice_train.WINDOWS,
                 "questions": [("C-a", ["*-a+*"]), ("R-b", ["*+b=*", "*+bb=*"]), ("Never", [])],
                 "trees": {s: [(2 if s == 0 else st,
                                tree) for st in ([2] if s == 0 else range(2, 7))]
                           for s in range(4)},
                 # Two decimals: values the model file keeps exactly, so the pitch steps the
                 # control file derives from the log F0 means come out the same.
                 "pdfs": {s: [np.round(rng.uniform(0.1, 9.0, (3, voice_model.STREAM_WIDTHS[s])), 2)
                              for _ in range(1 if s == 0 else 5)] for s in range(4)},
                 "gv": {s: rng.uniform(0.1, 1.0,
                                       2 * voice_model.STREAM_LENGTHS[s]) for s in (4, 5, 6)}}
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "m.model")
            voice_model.save(path, model, ["a test model"])
            loaded = voice_model.load(path)
            a, b = voice_model.engine_files(model), voice_model.engine_files(loaded)
            for ext in ("qs", "dt", "cfg"):
                self.assertEqual(a[ext], b[ext], ext)
            self.assertEqual(len(a["am"]), len(b["am"]))
            self.assertEqual(struct.unpack_from("<I", a["cfg"])[0], 512)
            self.assertEqual(struct.unpack_from("<I", a["dt"])[0], 0xEFCDAB89)
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                # a leaf beyond the pdfs
                f.write(text.replace("node -1 0 L2 L3", "node -1 0 L2 L4"))
            with self.assertRaises(voice_model.ModelError):
                voice_model.load(path)
        # A level in dB moves only the static log-amplitude mean of every spectrum pdf.
        louder = dict(model, pdfs=dict(model["pdfs"]))
        louder["pdfs"][1] = [p.copy() for p in model["pdfs"][1]]
        for p in louder["pdfs"][1]:
            p[:, 0] += 6.0 * np.log(10.0) / 20.0
        self.assertEqual(voice_model.engine_files(model, 6.0), voice_model.engine_files(louder))
        self.assertNotEqual(voice_model.engine_files(model, 6.0)["am"], a["am"])


if __name__ == "__main__":
    unittest.main()
