#!/usr/bin/python3
"""The distinct-voices measurement refuses voices that are not told apart: a Korean folder whose
m01 voice is written from the f01 model, as it is or with its pitch moved, is refused on the
measure that does not separate them, and only on that one.

Usage: distinct_voices_test.py BUILD/tts/tools KOREAN_VOICE_DIR
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean
TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, TOOLS)
import voice_model  # noqa: E402

BIN, VOICE = None, None


def measure(voice):
    r = subprocess.run([sys.executable, os.path.join(TOOLS, "voice_measure.py"), "distinct",
                        "--language", "ko", "--bin", BIN, "--voice", voice, "--variants",
                        "f01,m01", "--held-out", "5", "--min-semitones", "2", "--min-timbre", "1"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return r.returncode, r.stderr


class AlikeVoices(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="distinct_voices.")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def folder_with_m01_from_f01(self, semitones):
        """The built Korean folder, its m01 voice written from the f01 model with every log F0
        mean moved by `semitones`."""
        voice = os.path.join(self.dir, "voice%+g" % semitones)
        shutil.copytree(VOICE, voice)
        model = voice_model.load(os.path.join(TOOLS, "models", "ko_KR.model"))
        for pdfs in model["pdfs"][2]:
            pdfs[:, 0] += semitones / 12.0 * math.log(2.0)
        for ext, data in voice_model.engine_files(model, 8.0).items():
            with open(os.path.join(voice, "znt_ko_KR_m01." + ext), "wb") as f:
                f.write(data)
        return voice

    def test_refused_on_the_measure_that_does_not_separate_them(self):
        # (pitch moved, refused for pitch, refused for timbre)
        for semitones, pitch_fault, timbre_fault in ((0.0, True, True), (-4.0, False, True)):
            with self.subTest(semitones=semitones):
                code, err = measure(self.folder_with_m01_from_f01(semitones))
                self.assertEqual(code, 1, err)
                self.assertEqual("f01 and m01: pitch" in err, pitch_fault, err)
                self.assertEqual("f01 and m01: timbre" in err, timbre_fault, err)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        sys.exit(2)
    BIN, VOICE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
