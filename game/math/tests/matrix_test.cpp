// Matrices: products, rotations, counted operations with automatic
// orthonormalisation, look-at bases and the stored form.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "CMatrix2d.h"
#include "CMatrix3d.h"
#include "CMatrix4d.h"
#include "CMatrix4dh.h"

namespace matrix_test {

using F = CMathFixed;
constexpr int kOne = F::One;

// Copies the first N stored elements so that whole matrices compare and print as vectors. N is
// given by hand and must not exceed the matrix's element count.
template <class M, size_t N>
std::vector<int> Elements(const M& m) {
  return std::vector<int>(m.m, m.m + N);
}
// Truncates to raw units, so exact comparisons need values that 16.16 holds exactly, such as the
// halves and quarters used below.
std::vector<int> Units(std::initializer_list<double> values) {
  std::vector<int> v;
  for (double d : values) v.push_back(static_cast<int>(d * kOne));
  return v;
}
// Within `tol` raw units, element by element.
template <class M, size_t N>
void ExpectNear(const M& m, std::initializer_list<double> want, int tol, const char* name) {
  size_t i = 0;
  for (double d : want) {
    EXPECT_NEAR(m.m[i], d * kOne, tol) << name << " element " << i;
    ++i;
  }
}

TEST(Matrix2d, ProductScaleAndRotation) {
  const CMatrix2d a(1 * kOne, 2 * kOne, 3 * kOne, 4 * kOne, 0);
  const CMatrix2d b(5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne, 0);
  // Elements are stored column by column: the first one is 1 x 5 + 3 x 6 = 23. The extra
  // parentheses keep the comma of the template arguments from splitting the macro's arguments.
  EXPECT_EQ((Elements<CMatrix2d, 4>(a * b)), Units({23, 34, 31, 46}));
  CMatrix2d c = a;
  c *= b;
  EXPECT_EQ((Elements<CMatrix2d, 4>(c)), Units({23, 34, 31, 46}));

  CMatrix2d s(1 * kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5);
  // Scales the columns, the first by 2 and the second by 3. It also turns automatic
  // orthonormalisation off, which would otherwise undo the scale.
  s.Scale(2 * kOne, 3 * kOne);
  EXPECT_EQ((Elements<CMatrix2d, 4>(s)), Units({2, 4, 9, 12}));
  EXPECT_EQ(s.m_autoOrthonormalize, 0);

  CMatrix2d r;
  // The first column becomes (0, 1): a positive quarter turn takes +x to +y.
  r.LoadIdentity().Rotate(F::Degrees_90);
  EXPECT_EQ((Elements<CMatrix2d, 4>(r)), Units({0, 1, -1, 0}));

  // Works on rows, which in storage are elements 0, 2 and 1, 3. Row (3, 1) keeps its direction and
  // becomes (0.949, 0.316). Row (1, 2) loses its part along the first, leaving (-0.5, 1.5), and is
  // then normalised. The tolerance allows for the coarse fixed-point root.
  CMatrix2d o(3 * kOne, 1 * kOne, 1 * kOne, 2 * kOne, 0);
  ExpectNear<CMatrix2d, 4>(o.Orthonormalize(), {0.949, -0.318, 0.316, 0.950}, 40,
                           "orthonormalised");
}

TEST(Matrix3d, ProductTransposeAndRotations) {
  const CMatrix3d a(1 * kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne,
                    9 * kOne, 0);
  const CMatrix3d b(11 * kOne, 12 * kOne, 13 * kOne, 14 * kOne, 15 * kOne, 16 * kOne, 17 * kOne,
                    18 * kOne, 19 * kOne, 0);
  // Column-major as well: the first element is 1 x 11 + 4 x 12 + 7 x 13 = 150.
  const auto want = Units({150, 186, 222, 186, 231, 276, 222, 276, 330});
  EXPECT_EQ((Elements<CMatrix3d, 9>(a * b)), want);
  CMatrix3d c = a;
  c *= b;
  EXPECT_EQ((Elements<CMatrix3d, 9>(c)), want);

  CMatrix3d t = a;
  EXPECT_EQ((Elements<CMatrix3d, 9>(t.Transpose())), Units({1, 4, 7, 2, 5, 8, 3, 6, 9}));

  CMatrix3d z;
  // The three quarter turns are right-handed: about z, x goes to y; about x, y goes to z; about y,
  // z goes to x. Each image can be read off the matching column.
  z.LoadIdentity().RotateZ(F::Degrees_90);
  EXPECT_EQ((Elements<CMatrix3d, 9>(z)), Units({0, 1, 0, -1, 0, 0, 0, 0, 1}));
  CMatrix3d x;
  x.LoadIdentity().RotateX(F::Degrees_90);
  EXPECT_EQ((Elements<CMatrix3d, 9>(x)), Units({1, 0, 0, 0, 0, 1, 0, -1, 0}));
  CMatrix3d y;
  y.LoadIdentity().RotateY(F::Degrees_90);
  EXPECT_EQ((Elements<CMatrix3d, 9>(y)), Units({0, 0, -1, 0, 1, 0, 1, 0, 0}));

  CMatrix3d axis;
  // Turning about the z axis given as a vector must agree with RotateZ. Two raw units are allowed
  // for the extra rounding on the general path.
  axis.LoadIdentity().Rotate(F::Degrees_15 * 2, 0, 0, kOne);
  CMatrix3d ref;
  ref.LoadIdentity().RotateZ(F::Degrees_15 * 2);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(axis.m[i], ref.m[i], 2) << i;
  ExpectNear<CMatrix3d, 9>(axis, {0.866, 0.5, 0, -0.5, 0.866, 0, 0, 0, 1}, 40, "axis rotation");

  CMatrix3d tr = a;
  tr.m_autoOrthonormalize = 1;
  // A 3x3 matrix has no translation part, so the elements stay as they are. The call still clears
  // the orthonormalise flag.
  tr.Translate(kOne, kOne, kOne);
  EXPECT_EQ((Elements<CMatrix3d, 9>(tr)), (Elements<CMatrix3d, 9>(a)));
  EXPECT_EQ(tr.m_autoOrthonormalize, 0);
}

TEST(CountedOperations, OrthonormaliseAtTheInterval) {
  // Interval 3: the third counted operation orthonormalises, count back to 0.
  CMatrix3d m(2 * kOne, 0, 0, 0, 2 * kOne, 0, 0, 0, 2 * kOne, 3);
  // A nonzero interval in the constructor switches the automatic mode on.
  EXPECT_EQ(m.m_autoOrthonormalize, 1);
  // Turning by 0 leaves the elements alone but still counts, so any change to the scale of 2 comes
  // from orthonormalisation.
  m.RotateZ(0);
  m.RotateZ(0);
  EXPECT_EQ(m.m_operationCount, 2);
  EXPECT_EQ(m.m[0], 2 * kOne);  // not yet
  m.RotateZ(0);
  EXPECT_EQ(m.m_operationCount, 0);
  EXPECT_EQ((Elements<CMatrix3d, 9>(m)), Units({1, 0, 0, 0, 1, 0, 0, 0, 1}));

  // Interval 0: never, and the count saturates.
  CMatrix2d n(2 * kOne, 0, 0, 2 * kOne, 0);
  EXPECT_EQ(n.m_autoOrthonormalize, 0);
  // 65541 operations, more than 16 bits can count. A wrapping counter would end at 5 instead of
  // 0xFFFF.
  for (int i = 0; i < 0x10005; ++i) n.Rotate(0);
  EXPECT_EQ(n.m_operationCount, 0xFFFF);
  EXPECT_EQ(n.m[0], 2 * kOne);

  // The axis form counts twice: with interval 2 it orthonormalises once, at the end.
  CMatrix3d a(2 * kOne, 0, 0, 0, 2 * kOne, 0, 0, 0, 2 * kOne, 2);
  a.Rotate(0, 0, 0, kOne);
  EXPECT_EQ(a.m_operationCount, 0);
  EXPECT_EQ(a.m[0], kOne);

  // 4x4: interval 3, count 2: orthonormalises in its product and ends at 1.
  CMatrix4dh h(2 * kOne, 0, 0, 0, 2 * kOne, 0, 0, 0, 2 * kOne, 0, 0, 0, 3);
  h.RotateZ(0).RotateZ(0);
  // The two turns before this one bring the count to 2. The first count in this call reaches the
  // interval and resets it, and the second leaves it at 1.
  h.Rotate(F::Degrees_90, 0, 0, kOne);
  EXPECT_EQ(h.m_operationCount, 1);
  // Without the orthonormalisation this would still carry the scale of 2.
  EXPECT_EQ(h.m[1], kOne);  // unit length again: x axis turned onto +y

  // Scaling switches it off.
  CMatrix2d s(kOne, 0, 0, kOne, 1);
  // An interval of 1 would normalise on the next counted operation, so a scale that survives the
  // turn shows that the mode is off.
  s.Scale(2 * kOne, 2 * kOne).Rotate(0);
  EXPECT_EQ(s.m[0], 2 * kOne);
}

TEST(LookAt, Bases) {
  CMatrix3d k;
  // The direction, normalised, is row 1: (0.267, 0.535, 0.802). The right row is (y, -x, 0)
  // normalised, which is 0.894 for exact arithmetic; the 0.901 expected here comes from the coarse
  // root of a short vector.
  k.LookAtRHUpK(kOne, 2 * kOne, 3 * kOne);
  // Rows right, forward, up: element (i, j) is m[3j + i].
  ExpectNear<CMatrix3d, 9>(k, {0.901, 0.267, -0.361, -0.450, 0.535, -0.723, 0, 0.802, 0.600}, 40,
                           "UpK");

  CMatrix3d near;
  // This close to vertical, (y, -x, 0) is too short to give a reliable right row, so +x is used
  // instead. The up row is then right x forward, (0, -1, 0.01), and the direction stays in row 1
  // unchanged.
  near.LookAtRHUpK(0, 655, kOne);  // within the tolerance of straight up
  EXPECT_EQ((Elements<CMatrix3d, 9>(near)),
            (std::vector<int>{kOne, 0, 0, 0, 655, -kOne, 0, kOne, 655}));

  CMatrix3d idK, idJ;
  // The identity shows which axis each form treats as forward: +y for UpK and +z for UpJ.
  idK.LookAtRHUpK(0, kOne, 0);
  idJ.LookAtRHUpJ(0, 0, kOne);
  EXPECT_EQ((Elements<CMatrix3d, 9>(idK)), Units({1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ((Elements<CMatrix3d, 9>(idJ)), Units({1, 0, 0, 0, 1, 0, 0, 0, 1}));

  CMatrix3d zk, zj;
  // A zero direction has no length to normalise, so the forward and right rows stay zero and just
  // the up axis remains, k in element 8 or j in element 4.
  zk.LookAtRHUpK(0, 0, 0);
  zj.LookAtRHUpJ(0, 0, 0);
  EXPECT_EQ((Elements<CMatrix3d, 9>(zk)), Units({0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ((Elements<CMatrix3d, 9>(zj)), Units({0, 0, 0, 0, 1, 0, 0, 0, 0}));

  CMatrix4dh h(2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 200, 300, 0);
  // A stray value in the bottom row, which the look-at must overwrite with 0. The translation 100,
  // 200, 300 has to survive.
  h.m[3] = 77;
  h.LookAtRHUpK(0, kOne, 0);
  EXPECT_EQ((Elements<CMatrix4dh, 16>(h)),
            (std::vector<int>{kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 100, 200, 300, kOne}));
}

// Any direction, either branch: rows of about unit length, perpendicular,
// right-handed (row 0 x row 1 = row 2), and the direction in its row. A row
// normalised from a short vector may come out up to about 1 percent long (the
// root's 8 fraction bits), hence the tolerances.
TEST(LookAt, BasesAreRotationsAroundTheDirection) {
  // Includes directions straight along and close to each up axis, such as (0, -1, 0) for UpJ and
  // (655, 0, -1.0) for UpK, so that both branches of each form run.
  const CVector3d dirs[] = {{kOne, 2 * kOne, 3 * kOne},
                            {-3 * kOne, kOne, -2 * kOne},
                            {0, -kOne, 0},
                            {655, 0, -kOne},
                            {kOne, 655, 0},
                            {-100, kOne, 300},
                            {5 * kOne, 0, 0}};
  // Elements are stored by column, so a row takes every third one.
  auto row = [](const CMatrix3d& m, int i) { return CVector3d(m.m[i], m.m[i + 3], m.m[i + 6]); };
  for (const CVector3d& d : dirs) {
    CVector3d unit = d;
    unit.Normalize();
    CMatrix3d k, j;
    k.LookAtRHUpK(d.x, d.y, d.z);
    j.LookAtRHUpJ(d.x, d.y, d.z);
    struct Case {
      const char* name;
      const CMatrix3d& m;
      // UpK keeps the direction in row 1 and UpJ in row 2.
      int forwardRow;
    } cases[] = {{"UpK", k, 1}, {"UpJ", j, 2}};
    for (const Case& c : cases) {
      // Exact equality: the direction row must be the plain normalised vector, with no further
      // rounding.
      EXPECT_EQ(row(c.m, c.forwardRow), unit) << c.name << " " << d.x << " " << d.y << " " << d.z;
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(row(c.m, i).LengthSquared(), kOne, 1400) << c.name << " row " << i;
      EXPECT_NEAR(row(c.m, 0).Dot(row(c.m, 1)), 0, 400) << c.name;
      // The sign of the cross product tells a rotation from a mirror image, which the length and
      // right-angle checks would both accept.
      const CVector3d r2 = Cross(row(c.m, 0), row(c.m, 1)), want = row(c.m, 2);
      EXPECT_NEAR(r2.x, want.x, 1400) << c.name;
      EXPECT_NEAR(r2.y, want.y, 1400) << c.name;
      EXPECT_NEAR(r2.z, want.z, 1400) << c.name;
    }
  }
}

// Stored form of a 4x4 matrix: sixteen elements followed by two bookkeeping words, left at 0 here
// so that the matrices start with the automatic mode off and no operations counted.
std::array<int, 18> Storage(double first, double step) {
  std::array<int, 18> s{};
  for (int i = 0; i < 16; ++i) s[i] = static_cast<int>((first + i * step) * kOne);
  return s;
}

TEST(Matrix4d, FullProductAndTranspose) {
  // The first element is 0.5 x 0.75 + 2.5 x 1 + 4.5 x 1.25 + 6.5 x 1.5 = 18.25. All four rows take
  // part, unlike in the affine product of CMatrix4dh.
  const auto sa = Storage(0.5, 0.5), sb = Storage(0.75, 0.25);
  const CMatrix4d a(sa.data()), b(sb.data());
  const CMatrix4d p = a * b;
  CMatrix4d q = a;
  q *= b;
  EXPECT_EQ((Elements<CMatrix4d, 16>(p)), (Elements<CMatrix4d, 16>(q)));
  const auto e = Elements<CMatrix4d, 16>(p);
  EXPECT_EQ(std::vector<int>(e.begin(), e.begin() + 4), Units({18.25, 20.5, 22.75, 25.0}));
  EXPECT_EQ(std::vector<int>(e.begin() + 12, e.end()), Units({60.25, 68.5, 76.75, 85.0}));

  CMatrix4d t = a;
  t.Transpose();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t.m[4 * j + i], a.m[4 * i + j]);
}

TEST(Matrix4dh, ConstructionAndAffineProduct) {
  // Takes three values for each column and fills the bottom row with 0, 0, 0, 1.
  const CMatrix4dh c(1 * kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne,
                     9 * kOne, 10 * kOne, 11 * kOne, 12 * kOne, 7);
  EXPECT_EQ((Elements<CMatrix4dh, 16>(c)),
            Units({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1}));
  EXPECT_EQ(c.m_operationCount, 0);
  EXPECT_EQ(c.m_autoOrthonormalize, 1);

  // Neither matrix has an affine bottom row, which shows how the product treats it. The bottom row
  // of b is ignored: the first element is 1 x 0 + 5 x 0.5 + 9 x 1 = 11.5, and the last column adds
  // a's translation once, 6 + 32.5 + 63 + 13 = 114.5.
  const auto sa = Storage(1, 1), sb = Storage(0, 0.5);
  const CMatrix4dh a(sa.data()), b(sb.data());
  EXPECT_EQ((Elements<CMatrix4dh, 16>(a * b)),
            Units({11.5, 13, 14.5, 0, 41.5, 49, 56.5, 0, 71.5, 85, 98.5, 0, 114.5, 135, 155.5, 1}));
  CMatrix4dh m = a;
  // Same upper three rows as a * b, but the bottom row of the left operand is kept (4, 8, 12, 16),
  // where the binary form writes 0, 0, 0, 1.
  m *= b;
  EXPECT_EQ((Elements<CMatrix4dh, 16>(m)), Units({11.5, 13, 14.5, 4, 41.5, 49, 56.5, 8, 71.5, 85,
                                                  98.5, 12, 114.5, 135, 155.5, 16}));

  CMatrix4dh r(sa.data());
  // The turn multiplies from the right, so it mixes columns: the first becomes the old second and
  // the second the negated old first. The bottom row and the translation are not touched.
  r.RotateZ(F::Degrees_90);
  EXPECT_EQ((Elements<CMatrix4dh, 16>(r)),
            Units({5, 6, 7, 4, -1, -2, -3, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(Matrix4dh, TranslationIdentityAndColumns) {
  const auto sa = Storage(1, 1);
  CMatrix4dh t(sa.data());
  t.m_autoOrthonormalize = 1;
  // Adds raw units directly to elements 12 to 14 without passing them through the 3x3 part, which
  // is not the identity here. It also clears the orthonormalise flag.
  t.Translate(100, 200, 300);
  auto want = Elements<CMatrix4dh, 16>(CMatrix4dh(sa.data()));
  want[12] += 100;
  want[13] += 200;
  want[14] += 300;
  EXPECT_EQ((Elements<CMatrix4dh, 16>(t)), want);
  EXPECT_EQ(t.m_autoOrthonormalize, 0);

  CMatrix4dh i(sa.data());
  // Also clears the bottom elements of the first three columns, while the last column keeps 13,
  // 14, 15, 16.
  i.LoadIdentity3x3();
  EXPECT_EQ((Elements<CMatrix4dh, 16>(i)),
            Units({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 13, 14, 15, 16}));

  CMatrix4dh s(sa.data());
  CMatrix4dh src;
  src.LoadIdentity();
  // The bookkeeping is copied along with the first three columns; the last column of the target is
  // what stays.
  src.m_orthonormalizeInterval = 9;
  s.SetIgnoreColumn3(src);
  EXPECT_EQ((Elements<CMatrix4dh, 16>(s)),
            Units({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 13, 14, 15, 16}));
  EXPECT_EQ(s.m_orthonormalizeInterval, 9);

  // The fourth components are deliberately not those of an affine matrix. They are ignored, and
  // the bottom row is written as 0, 0, 0, 1.0.
  const CVector4dh cols[] = {{kOne, 0, 0, 1}, {0, kOne, 0, 1}, {0, 0, kOne, 1}, {5, 6, 7, 0}};
  EXPECT_EQ((Elements<CMatrix4dh, 16>(CMatrix4dh(cols, 0))),
            (std::vector<int>{kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 5, 6, 7, kOne}));
}

TEST(StoredForm, BookkeepingWordsAndBlocks) {
  std::array<int, 18> s = Storage(1, 1);
  s[16] = 0x1234501;                     // only the low byte is the flag
  s[17] = static_cast<int>(0x00070002);  // count 2, interval 7
  // The last word packs two 16-bit halves: the low half is the operation count and the high half
  // is the interval.
  const CMatrix4dh h(s.data());
  EXPECT_EQ(h.m_autoOrthonormalize, 1);
  EXPECT_EQ(h.m_operationCount, 2);
  EXPECT_EQ(h.m_orthonormalizeInterval, 7);

  // Takes the upper-left 3x3 block, skipping every fourth element, and carries the bookkeeping
  // over so that the counting goes on from 2.
  const CMatrix3d block(h);
  EXPECT_EQ((Elements<CMatrix3d, 9>(block)), Units({1, 2, 3, 5, 6, 7, 9, 10, 11}));
  EXPECT_EQ(block.m_operationCount, 2);
  EXPECT_EQ(block.m_orthonormalizeInterval, 7);

  // The 2x2 form has the same layout with four elements, here in raw units. Its flag comes from
  // the stored word and not from the interval, so it stays 0 although the interval is 3.
  const int s2[] = {1, 2, 3, 4, 0, static_cast<int>(0x00030001)};
  const CMatrix2d m2(s2);
  EXPECT_EQ((Elements<CMatrix2d, 4>(m2)), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(m2.m_autoOrthonormalize, 0);
  EXPECT_EQ(m2.m_operationCount, 1);
  EXPECT_EQ(m2.m_orthonormalizeInterval, 3);
}

}  // namespace matrix_test
