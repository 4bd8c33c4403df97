#!/usr/bin/python3
"""Writes one of the engine's voices (".qs", ".dt", ".am", ".cfg", as htsvoice_convert.py and
voice_model.py write them) as a voice in the public ".htsvoice" layout (version 1.0) that the
hts_engine program reads, so that the benchmarks can run it on our very model: the same
mel-cepstrum (order and all-pass constant), the same log F0, the same duration pdfs and the same
decision trees and questions, at our sampling rate and frame period, with no global variance (the
engine applies none). The band aperiodicity stream has no place in that layout (its vocoder excites
with pulses or noise), so it is left out.

Reading: ".qs" is XORed with 0xA7: question count, pattern count, 16-bit offsets (counted from
the offset table), NUL-ended strings (question names, then patterns). ".dt" holds one section per
stream (durations, spectrum, log F0, aperiodicity): a questions block (the questions the stream
asks, by name index, with their pattern indices), then one block per state tree (state, nodes of
id, question, no and yes child, leaf flags). ".am" holds one section per stream, then the
global-variance sections (not used): the vector length, one pdf count per tree, the half-float
exponent list and the half-float words. Durations are means and variances; the other streams hold
precisions, written back as variances. The pdfs written are the values the engine decodes, so
both programs run the very same numbers.

--plain SOURCE.htsvoice: a packaged voice in that layout is copied with its streams cut to the
mel-cepstrum and log F0 and its global variance turned off (the header rewritten, the data kept),
so that hts_engine runs it at the model size of the engine's voice converted from it.

Usage: engine_voice_to_htsvoice.py VOICEDIR/BASE OUT.htsvoice
         (BASE without extension, for example build/tts/english/converted_voice/znt_en_US_f01)
       engine_voice_to_htsvoice.py --plain SOURCE.htsvoice OUT.htsvoice
"""

import struct
import sys

import numpy as np

QS_MASK = 0xA7
FORMAT_HALF = 0xEFCDAB89
BLOCK_MARKER = 0xFF000000
KIND_QUESTIONS = 0xFE000000
KIND_TREE = 0xFB000000
QUESTIONS_START, QUESTIONS_END = 0xFD000000, 0xFC000000
TREE_START, TREE_END = 0xFA000000, 0xF9000000
YES_LEAF, NO_LEAF = 1, 2
STREAMS = 4  # durations, spectrum, log F0, aperiodicity


class VoiceError(Exception):
    pass


class Reader:
    def __init__(self, data, what):
        self.data, self.at, self.what = data, 0, what

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise VoiceError("%s: truncated at byte %d" % (self.what, self.at))
        out = self.data[self.at:self.at + n]
        self.at += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def s16(self):
        return struct.unpack("<h", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def expect(self, value):
        got = self.u32()
        if got != value:
            raise VoiceError("%s: expected %08x at byte %d, found %08x"
                             % (self.what, value, self.at - 4, got))


def read_qs(raw):
    data = bytes(b ^ QS_MASK for b in raw)
    r = Reader(data, ".qs")
    keys, patterns = r.u16(), r.u16()
    strings = []
    for _ in range(keys + patterns):
        off = 4 + r.u16()  # counted from the offset table
        end = data.find(b"\0", off)
        if off >= len(data) or end < 0:
            raise VoiceError(".qs: string offset %d outside the file" % off)
        strings.append(data[off:end].decode("ascii"))
    return strings[:keys], strings[keys:]


def read_dt(raw, names, patterns):
    """Per stream: [(state, nodes)], a node (id, (name, patterns), no, yes, flags)."""
    r = Reader(raw, ".dt")
    streams = []
    for s in range(STREAMS):
        r.expect(FORMAT_HALF)
        r.take(1)
        end = r.u32() + r.at
        questions = {}
        trees = []
        while r.at < end:
            r.expect(BLOCK_MARKER)
            size = r.u32()
            block_end = r.at + size
            kind = r.u32()
            if kind == KIND_QUESTIONS:
                r.expect(QUESTIONS_START)
                count, _ = r.u16(), r.u16()
                for _ in range(count):
                    q, n = r.u16(), r.u16()
                    pats = tuple(patterns[r.u16()] for _ in range(n))
                    if q >= len(names):
                        raise VoiceError(".dt: question %d of %d" % (q, len(names)))
                    questions[q] = (names[q], pats)
                r.expect(QUESTIONS_END)
            elif kind == KIND_TREE:
                r.expect(TREE_START)
                state, count = r.u8(), r.u16()
                nodes = []
                for _ in range(count):
                    node_id, q, no, yes, flags = r.s16(), r.u16(), r.u16(), r.u16(), r.u8()
                    if q not in questions:
                        raise VoiceError(".dt: stream %d asks question %d it does not list"
                                         % (s, q))
                    no = no if flags & NO_LEAF else struct.unpack("<h", struct.pack("<H", no))[0]
                    yes = yes if flags & YES_LEAF else struct.unpack("<h",
                                                                     struct.pack("<H", yes))[0]
                    nodes.append((node_id, q, questions[q], no, yes, flags))
                r.expect(TREE_END)
                trees.append((state, nodes))
            else:
                raise VoiceError(".dt: unknown block %08x" % kind)
            if r.at != block_end:
                raise VoiceError(".dt: block of stream %d does not end where it says" % s)
        streams.append(trees)
    return streams


def decode_half(words, exps):
    e = len(exps)
    k = 0 if e == 0 else 1 if e == 1 else next(i for i in range(2, 9) if e <= (1 << i) - 1)
    w = words.astype(np.uint32)
    index = (w >> (16 - k)) if k else np.zeros_like(w)
    if index.size and int(index.max()) >= max(e, 1):
        raise VoiceError(".am: exponent index outside the list")
    sign = (w >> (15 - k)) & 1
    mant = w & ((1 << (15 - k)) - 1)
    table = np.array(exps if exps else [0], dtype=np.uint32)
    bits = (sign << 31) | (table[index] << 23) | (mant << (8 + k))
    return bits.astype(np.uint32).view(np.float32).astype(np.float64)


def read_am(raw, tree_counts):
    """Per stream: (vector length, [per-tree arrays of pdf vectors])."""
    r = Reader(raw, ".am")
    out = []
    for s, trees in enumerate(tree_counts):
        r.expect(FORMAT_HALF)
        r.take(1)
        r.u32()
        length = r.u32()
        counts = [r.u32() for _ in range(trees)]
        exps = list(r.take(r.u8()))
        words_per_pdf = 2 * length + 1 if s == 2 else 2 * length
        total = sum(counts) * words_per_pdf
        values = decode_half(np.frombuffer(r.take(2 * total), dtype="<u2"), exps)
        values = values.reshape(-1, words_per_pdf)
        per_tree, at = [], 0
        for c in counts:
            per_tree.append(values[at:at + c])
            at += c
        out.append((length, per_tree))
    return out


def read_windows(raw):
    """The spectrum's three windows from the ".cfg" (window 2, 1, 0 as five centred taps)."""
    block = raw[4 + 168:4 + 168 + 88]
    if len(block) != 88:
        raise VoiceError(".cfg too short")
    halves = struct.unpack("<3i", block[16:28])
    taps = struct.unpack("<15f", block[28:88])
    windows = []
    for i, h in enumerate(halves):  # window 0 first
        five = taps[5 * (2 - i):5 * (2 - i) + 5]
        windows.append(list(five[2 - h:3 + h]))
    return windows


def cfg_numbers(raw):
    rate, period = struct.unpack("<2i", raw[4 + 8:4 + 16])
    alpha = struct.unpack("<f", raw[4 + 16:4 + 20])[0]
    return rate, period, alpha


# ---- writing the .htsvoice ----

def tree_text(trees, prefix):
    """QS lines of the questions the trees ask (unique names), then the trees."""
    names, lines = {}, []
    used = {}
    for _, nodes in trees:
        for n in nodes:
            key = n[2]
            if key in names:
                continue
            name = key[0]
            while name in used:
                name += "_"
            used[name] = True
            names[key] = name
            # A question left without patterns never matches; hts_engine needs one pattern, so it
            # gets one no label can equal.
            pats = key[1] or ("~",)
            lines.append("QS %s { %s }" % (name, ",".join('"%s"' % p for p in pats)))
    text = "\n".join(lines) + "\n\n"
    for state, nodes in trees:
        text += "{*}[%d]\n{\n" % state
        for node_id, _, key, no, yes, flags in nodes:
            no_s = '"%s_s%d_%d"' % (prefix, state, no) if flags & NO_LEAF else str(no)
            yes_s = '"%s_s%d_%d"' % (prefix, state, yes) if flags & YES_LEAF else str(yes)
            text += " %d %s %s %s\n" % (node_id, names[key], no_s, yes_s)
        text += "}\n\n"
    return text.encode("ascii")


def pdf_bytes(per_tree):
    out = struct.pack("<%di" % len(per_tree), *[len(t) for t in per_tree])
    return out + np.concatenate([t.reshape(-1) for t in per_tree]).astype("<f4").tobytes()


def build(base):
    with open(base + ".qs", "rb") as f:
        names, patterns = read_qs(f.read())
    with open(base + ".dt", "rb") as f:
        trees = read_dt(f.read(), names, patterns)
    with open(base + ".am", "rb") as f:
        am = read_am(f.read(), [len(t) for t in trees])
    with open(base + ".cfg", "rb") as f:
        cfg = f.read()
    rate, period, alpha = cfg_numbers(cfg)
    windows = read_windows(cfg)
    if [len(w) for w in windows] != [1, 3, 3]:
        raise VoiceError("expected windows of widths 1, 3, 3, found %s" % windows)
    dur_len, dur = am[0]
    mcp_len, mcp = am[1]
    lf0_len, lf0 = am[2]
    if dur_len != 5 or lf0_len != 3 or mcp_len % 3:
        raise VoiceError("unexpected stream lengths %d, %d, %d" % (dur_len, mcp_len, lf0_len))
    n = mcp_len // 3

    def mcp_pdf(p):  # means, then precisions -> variances
        return np.concatenate([p[:mcp_len], 1.0 / np.maximum(p[mcp_len:], 1e-30)])

    def lf0_pdf(p):  # (mean, precision) per window, weight -> means, variances, weight
        return np.array([p[0], p[2], p[4]] + [1.0 / max(p[i], 1e-30) for i in (1, 3, 5)] +
                        [p[6]])

    sections = [
        ("DURATION_PDF", pdf_bytes(dur)),
        ("DURATION_TREE", tree_text(trees[0], "dur")),
    ]
    wins = [("%d %s\n" % (len(w), " ".join(repr(float(c)) for c in w))).encode() for w in windows]
    sections.append(("STREAM_WIN[MCP]", wins))
    sections.append(("STREAM_WIN[LF0]", wins))
    sections.append(("STREAM_PDF[MCP]", pdf_bytes([np.array([mcp_pdf(p) for p in t])
                                                   for t in mcp])))
    sections.append(("STREAM_PDF[LF0]", pdf_bytes([np.array([lf0_pdf(p) for p in t])
                                                   for t in lf0])))
    sections.append(("STREAM_TREE[MCP]", tree_text(trees[1], "mgc")))
    sections.append(("STREAM_TREE[LF0]", tree_text(trees[2], "lf0")))
    data, position = b"", []
    for key, value in sections:
        parts = value if isinstance(value, list) else [value]
        ranges = []
        for part in parts:
            ranges.append("%d-%d" % (len(data), len(data) + len(part) - 1))
            data += part
        position.append("%s:%s" % (key, ",".join(ranges)))
    header = "\n".join([
        "[GLOBAL]", "HTS_VOICE_VERSION:1.0", "SAMPLING_FREQUENCY:%d" % rate,
        "FRAME_PERIOD:%d" % period, "NUM_STATES:5", "NUM_STREAMS:2", "STREAM_TYPE:MCP,LF0",
        "FULLCONTEXT_FORMAT:HTS_TTS_ENG", "FULLCONTEXT_VERSION:1.0", "GV_OFF_CONTEXT:",
        "COMMENT:written from the engine voice %s" % base.rsplit("/", 1)[-1],
        "[STREAM]", "VECTOR_LENGTH[MCP]:%d" % n, "VECTOR_LENGTH[LF0]:1", "IS_MSD[MCP]:0",
        "IS_MSD[LF0]:1", "NUM_WINDOWS[MCP]:3", "NUM_WINDOWS[LF0]:3", "USE_GV[MCP]:0",
        "USE_GV[LF0]:0", "OPTION[MCP]:ALPHA=%.2f" % alpha, "OPTION[LF0]:",
        "[POSITION]"] + position + ["[DATA]", ""])
    return header.encode("ascii") + data, n, rate, period


def plain(path):
    """The packaged voice with only MCP and LF0 and no global variance."""
    with open(path, "rb") as f:
        raw = f.read()
    at = raw.find(b"[DATA]\n")
    if at < 0:
        raise VoiceError("no [DATA] section")
    lines = []
    for line in raw[:at].decode("ascii").splitlines():
        key, _, value = line.partition(":")
        if "[" in key and not key.startswith("[") and not key.endswith(("[MCP]", "[LF0]")):
            continue  # the other streams' keys
        if key.startswith("GV_") and key != "GV_OFF_CONTEXT":
            continue
        if key == "NUM_STREAMS":
            line = "NUM_STREAMS:2"
        elif key == "STREAM_TYPE":
            if value.split(",")[:2] != ["MCP", "LF0"]:
                raise VoiceError("streams %s: expected MCP, LF0 first" % value)
            line = "STREAM_TYPE:MCP,LF0"
        elif key.startswith("USE_GV"):
            line = key + ":0"
        lines.append(line)
    n = 0
    for line in lines:
        if line.startswith("VECTOR_LENGTH[MCP]:"):
            n = int(line.split(":")[1])
    return ("\n".join(lines) + "\n").encode("ascii") + raw[at:], n


def main():
    if len(sys.argv) != 3 and not (len(sys.argv) == 4 and sys.argv[1] == "--plain"):
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        return 2
    try:
        if sys.argv[1] == "--plain":
            del sys.argv[1]
            voice, n = plain(sys.argv[1])
            rate = period = 0
        else:
            voice, n, rate, period = build(sys.argv[1])
    except (VoiceError, OSError, ValueError, IndexError, StopIteration) as e:
        print("engine_voice_to_htsvoice: %s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "wb") as f:
        f.write(voice)
    import os
    os.replace(tmp, sys.argv[2])
    if rate:
        print("%s: %d coefficients, %d Hz, %d-sample frames, no global variance"
              % (sys.argv[2], n, rate, period))
    else:
        print("%s: %d coefficients, mel-cepstrum and log F0 only, no global variance"
              % (sys.argv[2], n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
