#!/usr/bin/env python3
"""Writes dsp_tables.cpp: the vocoder's filters, the compressor's gain curves and the tables of
the fixed-point exponential, logarithm and power functions. Plain Python 3, no input files.

    python3 tts/core/backend/dsp_tables.py > tts/core/backend/dsp_tables.cpp
"""
import cmath
import math


def i0(x):
    s, t = 1.0, 1.0
    for k in range(1, 60):
        t *= (x / 2 / k) ** 2
        s += t
    return s


def kaiser_lowpass(wc, beta=2.5, taps=33):
    """Kaiser-windowed sinc, unit DC gain in Q14 (the FIR routine doubles), truncated."""
    c = taps // 2
    h = []
    for n in range(taps):
        m = n - c
        w = i0(beta * math.sqrt(max(0.0, 1 - (m / c) ** 2))) / i0(beta)
        h.append(w * (wc / math.pi if m == 0 else math.sin(wc * m) / (math.pi * m)))
    s = 16384 / sum(h)
    return [int(x * s) for x in h]


def band_filters():
    l1 = kaiser_lowpass(math.pi / 8)   # 1 kHz at 16 kHz
    l2 = kaiser_lowpass(math.pi / 4)   # 2 kHz
    l4 = kaiser_lowpass(math.pi / 2)   # 4 kHz
    b0 = l1
    b1 = [a - b for a, b in zip(l2, l1)]
    b2 = [a - b for a, b in zip(l4, l2)]
    b3 = [-v if n % 2 else v for n, v in enumerate(b2)]  # 2-4 kHz mirrored to 4-6 kHz
    b4 = [(16384 if n == 16 else 0) - (b0[n] + b1[n] + b2[n] + b3[n]) for n in range(33)]
    return [b0, b1, b2, b3, b4]


def dispersion_filter():
    """Triangle pulse (rise over 23 samples, fall over 10) with its spectrum flattened to unit
    magnitude over 65 bins, in Q14 truncated: an all-pass-like FIR of unit energy."""
    n_taps = 65
    t = [0.0] * n_taps
    for n in range(24):
        t[n] = n / 23
    for n in range(23, 34):
        t[n] = 1 - (n - 23) / 10
    spec = [sum(t[n] * cmath.exp(-2j * math.pi * k * n / n_taps) for n in range(n_taps))
            for k in range(n_taps)]
    flat = [x / abs(x) for x in spec]
    h = [sum(flat[k] * cmath.exp(2j * math.pi * k * n / n_taps) for k in range(n_taps)).real
         / n_taps
         for n in range(n_taps)]
    return [int(x * 16384) for x in h]


def pade():
    """Orders 0-4: the plain Pade coefficients of exp; order 5: the MLSA set."""
    rows = [[1.0]]
    for L in range(1, 5):
        rows.append([math.factorial(2 * L - k) * math.factorial(L) /
                     (math.factorial(2 * L) * math.factorial(k)
                      * math.factorial(L - k)) for k in range(L + 1)])
    rows.append([1.0, 0.4999391, 0.1107098, 0.01369984, 0.0009564853, 0.00003041721])
    return [round(v * (1 << 30)) for r in rows for v in r]


CURVE9 = [2298] * 51 + [2276, 2254, 2233, 2212, 2192, 2172, 2137, 2100, 2065, 2030, 1997, 1965,
                        1933]
CURVE16 = [5144] * 23 + [5071, 4965, 4864, 4685, 4511, 4350, 4200, 4060, 3929, 3806, 3691, 3583,
                         3480, 3384, 3292, 3205, 3123, 3045, 2971, 2900, 2833, 2768, 2707, 2648,
                         2592, 2538, 2486, 2436, 2388, 2342, 2298, 2256, 2215, 2175, 2137, 2100,
                         2065, 2030, 1997, 1965, 1933]


def curves():
    out = []
    # Limiters: min(2048, K / i), K = 2048 x 63 x 10^(end dB / 20) truncated, end -9 .. -1 dB.
    for c in range(9):
        k = int(2048 * 63 * 10 ** ((c - 9) / 20))
        out.append([2048] + [min(2048, int(k / i + 0.5)) for i in range(1, 64)])
    # Lifting curves: plateau +1 .. +9 dB, tail K / i with K for -0.5 dB at index 63, joined by a
    # quadratic soft knee in the dB domain that starts half an entry before the knee index.
    knees = [51, 45, 40, 36, 32, 29, 26, 23, 20]
    k = 2048 * 63 * 10 ** (-0.5 / 20)
    for c in range(9, 18):
        plateau = round(2048 * 10 ** ((c - 8) / 20))
        knee = knees[c - 9]
        db = lambda i: 20 * math.log10(i / 63)
        t = db(k / plateau)        # where plateau and tail meet
        a = db(knee - 0.5)         # knee start
        w = 2 * (t - a)            # knee width, symmetric about t
        pdb = 20 * math.log10(plateau)
        row = []
        for i in range(64):
            if i == 0 or db(i) <= a:
                g = pdb
            elif db(i) < t + w / 2:
                g = pdb - (db(i) - a) ** 2 / (2 * w)
            else:
                g = 20 * math.log10(k / i)
            row.append(min(plateau, int(10 ** (g / 20) + 0.5)))
        out.append(row)
    derived9, derived16 = out[9], out[16]
    out[9], out[16] = CURVE9, CURVE16
    return out, derived9, derived16


def fmt(values, per_line=12, width=8):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + " ".join(("%d," % v).rjust(width) for v in values[i:i + per_line]))
    return "\n".join(lines)


def main():
    exp1 = [round(math.exp(k / 128) * 2 ** 18) for k in range(129)]
    exp2 = [round(math.exp(-k / 16) * 2 ** 18) for k in range(17)]
    logt = [round(math.log(0.5 + k / 256) * 2 ** 31) for k in range(129)]
    tabpow = [round(2 ** (k / 32) * 16384) for k in range(32)] + [32767]
    bands = band_filters()
    disp = dispersion_filter()
    cv, d9, d16 = curves()
    print("""// Generated by dsp_tables.py (same folder); edit the generator, not this file.
//
// Fixed-point function tables:
//   Exp_table1  e^(k/128) x 2^18, k = 0..128, rounded.   Exp_table2  e^(-k/16) x 2^18, rounded.
//   Exp_table3  e^i = 2^shift x mantissa / 32768, i = 1..6.   Exp_table4  e^-i x 32768, i = 1..8.
//   LogTable    ln(0.5 + k/256) x 2^31, k = 0..128, rounded.   \
tabpow  2^(k/32) x 16384, then 32767.
// Vocoder filters (Q15 words at half gain: the FIR routine doubles):
//   Band filters: 33-tap Kaiser-windowed sincs (beta 2.5), each normalised to unit DC gain and
//   truncated: lowpass L1 (1 kHz), L2 (2 kHz), L4 (4 kHz). Band 0 = L1, band 1 = L2 - L1,
//   band 2 = L4 - L2, band 3 = band 2 with odd taps negated (4-6 kHz), band 4 = unit impulse
//   minus bands 0-3 (6-8 kHz), so the five sum exactly to a unit impulse at tap 16.
//   Dispersion filter: a triangle pulse rising over 23 samples and falling over 10, its 65-bin
//   spectrum flattened to unit magnitude (phase kept), in Q14 truncated: unit energy, peak at 23.
//   Pade coefficients (Q30): orders 0-4 are the plain Pade coefficients of exp (unused: the
//   vocoder always runs order 5); order 5 is the MLSA filter's published set.
// Compressor curves (gain x 2048 per envelope step of 1/63 full scale):
//   Curves 0-8: min(2048, K / i), K = 2048 x 63 x 10^(dB/20) truncated, dB = -9 .. -1.
//   Curves 9-17: plateau 2048 x 10^(dB/20), dB = +1 .. +9; tail K / i with K for -0.5 dB at 63;
//   between them a quadratic soft knee in dB, symmetric about the meeting point, starting half an
//   entry before the knee index. Curves 9 and 16 are the reference curves, kept as given; the
//   knee formula gives for them:
//     9:  %s
//     16: %s
#include "fixed_point.h"
#include "vocoder.h"
#include "output_compressor_detail.h"
""" % (" ".join(map(str, d9[49:58])) + " (indices 49-57)",
       " ".join(map(str, d16[22:28])) + " (indices 22-27)"))
    print("extern \"C\" {\n")
    print("const Word32 Exp_table1[129] = {\n%s\n};\n" % fmt(exp1, 8, 10))
    print("const Word32 Exp_table2[17] = {\n%s\n};\n" % fmt(exp2, 8, 10))
    print("const Word16 Exp_table3[12] = {2, 22268, 3, 30266, 5, 20567, 6, 27954, 8, 18997, 9, "
          "25819};\n")
    print("const Word16 Exp_table4[8] = {12055, 4435, 1631, 600, 221, 81, 30, 11};\n")
    print("const Word32 LogTable[129] = {\n%s\n};\n" % fmt(logt, 6, 13))
    print("const Word16 tabpow[33] = {\n%s\n};\n" % fmt(tabpow, 11, 7))
    print("const int32_t gPadeCoefficients[21] = {\n%s\n};\n" % fmt(pade(), 6, 12))
    print("const int16_t gBandFilters[5][33] = {")
    for b in bands:
        print("  {\n%s\n  }," % fmt(b, 11, 7))
    print("};\n")
    print("const int16_t gDispersionFilter[65] = {\n%s\n};\n" % fmt(disp, 11, 7))
    print("const int16_t gEnvBasedDRCCurve_PeakComp[18 * 64] = {")
    for i, c in enumerate(cv):
        print("  // %d\n%s" % (i, fmt(c, 16, 6)))
    print("};\n")
    print("}  // extern \"C\"")


if __name__ == "__main__":
    main()
