// How the English module reads the numbers that applications write in digits: the words of one
// token, ahead of the library's own token-to-words step (which reads every other token).
#pragma once

extern "C" {
#include "flite.h"
}

// The words of `token` (an item of the "Token" relation). A digit string standing before a unit
// ("750 m", "2375 metres") or after a word that makes it a quantity ("about 2000") is a cardinal
// whatever its length; elsewhere one of up to three digits is a cardinal, one of four is read as
// the library reads years, and a longer one, or one with a leading zero, digit by digit (codes,
// telephone numbers). Handled here as well: thousands separators and decimals, negative numbers,
// ranges ("10-20"), percentages, units written after a number or glued to it ("50km/h", "750m"),
// numeric dates ("12/25/2026", "2026-12-25"), and the punctuation inside "December 25, 2026" and
// after "a.m." within a sentence, which is not a pause.
cst_val* qjx_us_tokentowords(cst_item* token);
