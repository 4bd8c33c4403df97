// Writes declination_table.cpp, the 13 x 13 main-field (c) and secular-variation (cd) tables of the
// declination model at epoch 2005.0 with the Schmidt semi-normalisation folded in.
//
//   gen_declination_table <table.f0i> <package version>   prints the table source on stdout
//
// The coefficients of degree 1 to 3 are the model's own (kModelRows below). Degrees 4 to 12 come
// from the IGRF coefficient table of the Debian package casacore-data-igrf (public domain,
// U.S. government work): its data file table.f0i holds, for each 5-year epoch from 1900, the
// array COEF (g10, g11, h11, g20, g21, h21, g22, h22, ... up to degree 13, nT) followed by dCOEF
// (nT/year), each stored as int32 1 (rank), int32 195 (length) and 195 little-endian doubles.
// The generator takes the 2005 epoch and reports on stderr where the package's degree 1 to 3
// rows differ from the model's. gen_declination_table.sh fetches the package and runs it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kMaxDegree = 12;
constexpr int kTableDegree = 13;   // degrees held by the package's arrays
constexpr int kArrayLength = 195;  // sum of 2n + 1 for n = 1 to 13
constexpr int kFirstEpoch = 1900;
constexpr int kEpochStep = 5;
constexpr int kEpoch = 2005;

struct Row {
  int n, m;
  double g, h, gd, hd;
};

// Degree 1 to 3 of the model at epoch 2005.0, taken as given.
constexpr Row kModelRows[] = {
    {1, 0, -29556.8, 0.0, 8.0, 0.0},     {1, 1, -1671.7, 5079.8, 10.6, -20.9},
    {2, 0, -2340.6, 0.0, -15.1, 0.0},    {2, 1, 3046.9, -2594.7, -7.8, -23.2},
    {2, 2, 1657.0, -516.7, -0.8, -14.6}, {3, 0, 1335.4, 0.0, 0.4, 0.0},
    {3, 1, -2305.1, -199.9, -2.6, 5.0},  {3, 2, 1246.7, 269.3, -1.2, -7.0},
    {3, 3, 674.0, -524.2, -6.5, -0.6},
};

// Schmidt semi-normalisation factors S(n, m).
void Schmidt(double s[kMaxDegree + 1][kMaxDegree + 1]) {
  std::memset(s, 0, sizeof(double) * (kMaxDegree + 1) * (kMaxDegree + 1));
  s[0][0] = 1;
  for (int n = 1; n <= kMaxDegree; ++n) {
    s[n][0] = s[n - 1][0] * (2.0 * n - 1) / n;
    for (int m = 1; m <= n; ++m) {
      const double j = m == 1 ? 2 : 1;
      s[n][m] = s[n][m - 1] * std::sqrt((n - m + 1) * j / (n + m));
    }
  }
}

// The package's arrays in file order: COEF, dCOEF of 1900, COEF, dCOEF of 1905, ...
std::vector<std::vector<double>> ReadArrays(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  auto i32 = [&](size_t o) {
    return static_cast<int32_t>(d[o] | d[o + 1] << 8 | d[o + 2] << 16 |
                                static_cast<uint32_t>(d[o + 3]) << 24);
  };
  auto f64 = [&](size_t o) {
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k) bits = bits << 8 | d[o + k];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  };
  std::vector<std::vector<double>> arrays;
  size_t o = 0;
  while (o + 8 + kArrayLength * 8 <= d.size()) {
    if (i32(o) == 1 && i32(o + 4) == kArrayLength) {
      std::vector<double> a(kArrayLength);
      for (int k = 0; k < kArrayLength; ++k) a[k] = f64(o + 8 + 8 * k);
      arrays.push_back(a);
      o += 8 + kArrayLength * 8;
    } else {
      o += 4;
    }
  }
  return arrays;
}

// Index of g(n, m) in a package array; h(n, m) follows it for m >= 1.
int IndexOf(int n, int m) {
  int k = 0;
  for (int d = 1; d < n; ++d) k += 2 * d + 1;
  return m == 0 ? k : k + 2 * m - 1;
}

void PrintTable(const char* name, const double t[kMaxDegree + 1][kMaxDegree + 1]) {
  std::printf("const double %s[13][13] = {\n", name);
  for (int m = 0; m <= kMaxDegree; ++m) {
    std::printf("    {");
    for (int n = 0; n <= kMaxDegree; ++n) std::printf("%s%.17g", n ? ", " : "", t[m][n]);
    std::printf("},\n");
  }
  std::printf("};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <table.f0i> <package version>\n", argv[0]);
    return 2;
  }
  const auto arrays = ReadArrays(argv[1]);
  const size_t record = (kEpoch - kFirstEpoch) / kEpochStep;
  if (arrays.size() % 2 != 0 || arrays.size() < 2 * (record + 1)) {
    std::fprintf(stderr, "unexpected layout: %zu coefficient arrays\n", arrays.size());
    return 1;
  }
  const std::vector<double>& coef = arrays[2 * record];
  const std::vector<double>& dcoef = arrays[2 * record + 1];
  if (std::fabs(coef[0] - kModelRows[0].g) >
      20) {  // g10 of the epoch: a sanity check of the layout
    std::fprintf(stderr, "epoch %d does not look like 2005: g10 = %g\n", kEpoch, coef[0]);
    return 1;
  }
  (void)kTableDegree;

  std::vector<Row> rows;
  for (int n = 1; n <= kMaxDegree; ++n)
    for (int m = 0; m <= n; ++m) {
      const int k = IndexOf(n, m);
      rows.push_back({n, m, coef[k], m ? coef[k + 1] : 0.0, dcoef[k], m ? dcoef[k + 1] : 0.0});
    }
  for (const Row& r : kModelRows) {
    for (Row& p : rows) {
      if (p.n != r.n || p.m != r.m) continue;
      if (p.g != r.g || p.h != r.h || p.gd != r.gd || p.hd != r.hd)
        std::fprintf(stderr,
                     "n %d m %d: package g %.2f h %.2f gd %.3f hd %.3f, model g %.1f h %.1f gd "
                     "%.1f hd %.1f\n",
                     r.n, r.m, p.g, p.h, p.gd, p.hd, r.g, r.h, r.gd, r.hd);
      p = r;
    }
  }

  double s[kMaxDegree + 1][kMaxDegree + 1];
  Schmidt(s);
  double c[kMaxDegree + 1][kMaxDegree + 1] = {};
  double cd[kMaxDegree + 1][kMaxDegree + 1] = {};
  for (const Row& r : rows) {
    c[r.m][r.n] = s[r.n][r.m] * r.g;
    cd[r.m][r.n] = s[r.n][r.m] * r.gd;
    if (r.m >= 1) {
      c[r.n][r.m - 1] = s[r.n][r.m] * r.h;
      cd[r.n][r.m - 1] = s[r.n][r.m] * r.hd;
    }
  }

  std::printf(
      "// Generated by tools/gen_declination_table.sh (tools/gen_declination_table.cpp). Do not "
      "edit.\n"
      "// Main field and secular variation at epoch 2005.0 with the Schmidt factors folded in, "
      "indexed\n"
      "// [m][n] (g, gd) and [n][m - 1] (h, hd). Degrees 1 to 3 are the model's own rows; degrees "
      "4 to 12\n"
      "// are the 2005 epoch of the IGRF table of the Debian package casacore-data-igrf %s "
      "(public\n"
      "// domain, U.S. government work; secular variation over 2005-2010).\n"
      "#include \"declination_table.h\"\n\n",
      argv[2]);
  PrintTable("kDeclinationC", c);
  std::printf("\n");
  PrintTable("kDeclinationCd", cd);
  return 0;
}
