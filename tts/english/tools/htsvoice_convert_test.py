#!/usr/bin/python3
"""Tests of htsvoice_convert.py on small generated voices: the layout is read as written (trees,
leaves, questions, pdf sections), the engine's files carry it in their byte layout, the cepstral
map keeps a spectrum it can hold, and damaged voices are refused."""

import os
import struct
import sys
import tempfile
import unittest

import numpy as np

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import htsvoice_convert as hc  # noqa: E402

MCP = 45


def tree_text(questions, trees):
    text = "".join('QS %s { %s }\n'
                   % (n, ",".join('"%s"' % p for p in pats)) for n, pats in questions) + "\n"
    for state, lines in trees:
        text += "{*}[%d]\n{\n" % state + "".join("  %s\n" % l for l in lines) + "}\n\n"
    return text.encode()


def pdf_section(counts, floats, seed):
    rng = np.random.default_rng(seed)
    body = struct.pack("<%di" % len(counts), *counts)
    values = rng.uniform(0.05, 1.0, size=(sum(counts), floats)).astype("<f4")
    return body + values.tobytes(), values


def make_voice(path, damage=None):
    q = [("C-a", ["*-a+*"]), ("R-b", ["*+b=*", "*+bb=*"])]
    dur_tree = tree_text(q, [(2, ['0 C-a -1 "dur_s2_1"', '-1 R-b "dur_s2_2" "dur_s2_3"'])])
    mcp_tree = tree_text(q[:1],
                         [(s, ['0 C-a "mgc_s%d_1" "mgc_s%d_2"' % (s, s)]) for s in range(2, 7)])
    lf0_tree = tree_text(q[1:],
                         [(s, ['0 R-b "lf0_s%d_1" "lf0_s%d_2"' % (s, s)]) for s in range(2, 7)])
    gv_tree = tree_text([], [(2, ['0 C-a "gv_1" "gv_1"'])])
    dur, dur_v = pdf_section([3], 10, 1)
    mcp, mcp_v = pdf_section([2] * 5, 6 * MCP, 2)
    lf0, lf0_v = pdf_section([2] * 5, 7, 3)
    lf0_v[:, 6] = [0.9, 0.1] * 5  # voiced, unvoiced leaf in every state
    lf0 = struct.pack("<5i", *[2] * 5) + lf0_v.tobytes()
    gvm, _ = pdf_section([1], 2 * MCP, 4)
    gvl, _ = pdf_section([1], 2, 5)
    win = [b"1 1.0\n", b"3 -0.5 0.0 0.5\n", b"3 1.0 -2.0 1.0\n"]
    parts = [("DURATION_PDF", dur), ("DURATION_TREE", dur_tree), ("STREAM_PDF[MCP]", mcp),
             ("STREAM_PDF[LF0]", lf0), ("STREAM_TREE[MCP]", mcp_tree),
             ("STREAM_TREE[LF0]", lf0_tree), ("GV_PDF[MCP]", gvm), ("GV_PDF[LF0]", gvl),
             ("GV_TREE[MCP]", gv_tree), ("GV_TREE[LF0]", gv_tree)]
    if damage == "short-pdf":
        parts[2] = ("STREAM_PDF[MCP]", mcp[:-4])
    if damage == "leaf-range":
        parts[4] = ("STREAM_TREE[MCP]", mcp_tree.replace(b"mgc_s4_2", b"mgc_s4_3"))
    data, pos = b"", []
    for w in ("MCP", "LF0"):
        ranges = []
        for x in win:
            ranges.append("%d-%d" % (len(data), len(data) + len(x) - 1))
            data += x
        pos.append("STREAM_WIN[%s]:%s" % (w, ",".join(ranges)))
    for key, blob in parts:
        pos.append("%s:%d-%d" % (key, len(data), len(data) + len(blob) - 1))
        data += blob
    header = ("[GLOBAL]\nHTS_VOICE_VERSION:1.0\nSAMPLING_FREQUENCY:32000\nFRAME_PERIOD:160\n"
              "NUM_STATES:5\nNUM_STREAMS:2\nSTREAM_TYPE:MCP,LF0\n[STREAM]\nVECTOR_LENGTH[MCP]:%d\n"
              "VECTOR_LENGTH[LF0]:1\nIS_MSD[MCP]:0\nIS_MSD[LF0]:1\nNUM_WINDOWS[MCP]:3\n"
              "NUM_WINDOWS[LF0]:3\nOPTION[MCP]:ALPHA=0.45\n[POSITION]\n%s\n[DATA]\n"
              % (MCP, "\n".join(pos)))
    with open(path, "wb") as f:
        f.write(header.encode() + data)
    return {"dur": dur_v, "mcp": mcp_v, "lf0": lf0_v}


def decode_half(words, exps):
    e = len(exps)
    k = 0 if e == 0 else 1 if e == 1 else next(i for i in range(2, 9) if e <= (1 << i) - 1)
    out = []
    for w in words:
        index = w >> (16 - k) if k else 0
        sign = (w >> (15 - k)) & 1
        mant = w & ((1 << (15 - k)) - 1)
        bits = sign << 31 | exps[index] << 23 | mant << (23 - (15 - k))
        out.append(struct.unpack("<f", struct.pack("<I", bits))[0])
    return np.array(out)


def am_sections(am):
    """[(L, counts, floats)] of the seven sections."""
    out, at = [], 0
    trees = [1, 5, 5, 5, 1, 1, 1]
    for t in trees:
        fmt, size = struct.unpack_from("<I", am, at)[0], struct.unpack_from("<I", am, at + 5)[0]
        assert fmt == hc.FORMAT_HALF
        at += 9
        length = struct.unpack_from("<i", am, at)[0]
        counts = struct.unpack_from("<%di" % t, am, at + 4)
        at += 4 + 4 * t
        e = am[at]
        exps = list(am[at + 1:at + 1 + e])
        at += 1 + e
        words_n = (size - 4 * (t + 1)) // 4
        words = struct.unpack_from("<%dH" % words_n, am, at)
        at += 2 * words_n
        out.append((length, counts, decode_half(words, exps)))
    assert at == len(am)
    return out


class Converter(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "v.htsvoice")

    def tearDown(self):
        self.dir.cleanup()

    def test_layout_read_as_written(self):
        values = make_voice(self.path)
        voice = hc.read_voice(self.path)
        self.assertEqual(voice["alpha"], 0.45)
        self.assertEqual(len(voice["pdfs"]["mcp"]), 5)
        np.testing.assert_allclose(voice["pdfs"]["dur"][0], values["dur"])
        dur = voice["trees"]["dur"][0][1]
        self.assertEqual([(n["id"], n["no"], n["no_leaf"], n["yes"], n["yes_leaf"]) for n in dur],
                         [(0, -1, False, 1, True), (-1, 2, True, 3, True)])
        self.assertEqual(dur[1]["question"], ("R-b", ("*+b=*", "*+bb=*")))

    def test_engine_files(self):
        values = make_voice(self.path)
        files, _ = hc.convert(hc.read_voice(self.path))
        self.assertEqual(len(files["cfg"]), 436)
        self.assertEqual(struct.unpack_from("<I", files["cfg"])[0], 256)
        self.assertAlmostEqual(struct.unpack_from("<f", files["cfg"], 4 + 16)[0], 0.42, places=6)
        qs = bytes(b ^ hc.QS_MASK for b in files["qs"])
        n, p = struct.unpack_from("<HH", qs)
        self.assertEqual((n, p), (2, 3))  # questions C-a, R-b; patterns shared once each
        first = struct.unpack_from("<H", qs, 4)[0]
        self.assertEqual(qs[4 + first:qs.index(b"\0", 4 + first)], b"C-a")
        sections = am_sections(files["am"])
        self.assertEqual([s[0] for s in sections], [5, 75, 3, 15, 25, 1, 5])
        self.assertEqual(sections[0][1], (3,))
        np.testing.assert_allclose(sections[0][2], values["dur"].reshape(-1), rtol=1e-3)
        lf0 = sections[2][2].reshape(-1, 7)
        src = values["lf0"]
        np.testing.assert_allclose(lf0[:, [0, 2, 4, 6]], src[:, [0, 1, 2, 6]], rtol=1e-3)
        np.testing.assert_allclose(lf0[:, [1, 3, 5]], 1.0 / src[:, 3:6], rtol=1e-3)
        bap = sections[3][2].reshape(-1, 30)
        self.assertEqual(sections[3][1], (2,) * 5)
        np.testing.assert_allclose(bap[0, :5], hc.VOICED_BAP_DB)
        np.testing.assert_allclose(bap[1, :15], 0.0)
        # The aperiodicity trees are the log F0 trees, leaf by leaf onto voiced (1) / unvoiced (2).
        self.assertIn(b"\x00\x00\x01\x00\x01\x00\x02\x00\x03", files["dt"][-20:])

    def test_map_keeps_a_spectrum_it_can_hold(self):
        # A smooth envelope (few coefficients) at 32 kHz survives the map within 0.1 dB.
        a, ours, theirs = hc.spectrum_map(32000, 0.45, MCP)
        c = np.zeros(MCP)
        c[:4] = [4.0, 1.2, -0.4, 0.2]
        self.assertLess(hc.spectrum_errors_db(a, ours, theirs, c[None, :])[0], 0.1)
        # Deltas map by the same matrix as statics: mapping is linear.
        np.testing.assert_allclose(a @ (2 * c), 2 * (a @ c))

    def test_variance_step_widens_to_the_global_variance(self):
        # Static means of unit spread; the global variance asks for twice the spread at c2, for
        # less at c3 (never flattened), far more at c4 (capped), and level and tilt keep theirs.
        rng = np.random.default_rng(5)
        statics = rng.standard_normal((4000, 5))
        statics = (statics - statics.mean(axis=0)) / statics.std(axis=0) + np.arange(5)
        k, mu = hc.variance_step(statics, np.array([9.0, 9.0, 4.0, 0.25, 100.0]))
        np.testing.assert_allclose(k, [1.0, 1.0, 2.0, 1.0, hc.VARIANCE_STEP_MAX])
        np.testing.assert_allclose(mu, np.arange(5), atol=1e-9)
        # Through the converter: the mapped static means of the generated voice spread by k
        # around the mapped mean, and the deltas by k alone.
        values = make_voice(self.path)
        voice = hc.read_voice(self.path)
        files, _ = hc.convert(voice)
        statics = np.concatenate([t[:, :MCP] for t in voice["pdfs"]["mcp"]])
        k, mu = hc.variance_step(statics, voice["pdfs"]["gv_mcp"][0].mean(axis=0)[:MCP])
        self.assertTrue((k[hc.VARIANCE_STEP_FROM:] > 1.0).any())
        a, _, _ = hc.spectrum_map(32000, 0.45, MCP)
        mcp = am_sections(files["am"])[1][2].reshape(-1, 150)
        src = values["mcp"]
        np.testing.assert_allclose(mcp[:, :25], (mu + k * (src[:, :MCP] - mu)) @ a.T, rtol=2e-3,
                                   atol=2e-3)
        np.testing.assert_allclose(mcp[:, 25:50], (k * src[:, MCP:2 * MCP]) @ a.T, rtol=2e-3,
                                   atol=2e-3)

    def test_damaged_voices_are_refused(self):
        for damage in ("short-pdf", "leaf-range"):
            make_voice(self.path, damage)
            with self.assertRaises(hc.VoiceError, msg=damage):
                hc.read_voice(self.path)

    def test_questions_for_a_neighbouring_languages_phones(self):
        map_path = os.path.join(self.dir.name, "map.txt")
        with open(map_path, "w") as f:
            f.write("# ours theirs [stressed]\na a a1\nb b\nbh b  # approximant\nth s\ns s\n- "
                    "ax\n- E E1\n")
        to_ours = hc.read_phone_map(map_path)
        cases = [
            ("*-a1+*", ["*-a+*/B:1-*"]),         # stressed: the current syllable's stress asked
            ("*-a+*", ["*-a+*/B:0-*"]),
            ("*^a1-*", ["*^a-*"]),               # neighbours carry no stress
            ("*|a1/C:*", ["*/B:1-*|a/C:*"]),     # the syllable's vowel
            ("*+b=*", ["*+b=*", "*+bh=*"]),      # two of ours on one of theirs
            ("b^*", ["b^*", "bh^*"]),
            ("*=s@*", ["*=th@*", "*=s@*"]),
            ("*-ax+*", []),                      # none of ours: dropped
            ("*=E1@*", []),
            ("*=3@*", ["*=3@*"]),                # not a phone (a count in the same shape)
            ("*/B:1-*", ["*/B:1-*"]),
            ("*-x+*", ["*-x+*"]),
        ]
        for pattern, expected in cases:
            self.assertEqual(sorted(hc.remap_pattern(pattern, to_ours)), sorted(expected), pattern)
        with open(map_path, "a") as f:
            f.write("a e\n")  # a phone of ours mapped twice
        with self.assertRaises(hc.VoiceError):
            hc.read_phone_map(map_path)

    def test_language_and_level(self):
        make_voice(self.path)
        voice = hc.read_voice(self.path)
        plain, _ = hc.convert(voice)
        lowered, _ = hc.convert(voice, 1024, -6.0)
        self.assertEqual(struct.unpack_from("<I", lowered["cfg"])[0], 1024)
        c0 = [am_sections(f["am"])[1][2].reshape(-1, 150)[:, 0] for f in (plain, lowered)]
        np.testing.assert_allclose(c0[1] - c0[0], -6.0 * np.log(10) / 20, atol=2e-2)


if __name__ == "__main__":
    unittest.main()
