// Coefficient tables of the declination model (declination_table.cpp, generated).
#pragma once

extern const double kDeclinationC[13][13];   // main field, nT, Schmidt factors folded in
extern const double kDeclinationCd[13][13];  // secular variation, nT per year
