// Every reader of the track and avoided-road files against damaged copies of sound files: one
// flipped bit at every byte, and odd values in every head field under a fresh check code.
#include <cstring>

#include "le_codec.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::Bytes;
using kqnav::udfx::ReadBack;

constexpr int32_t kOddValues[] = {-1,      0, 1, 2001, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                                  69999999};

// ReadTrack stores the bytes as x.dat and runs the track readers on that same file, so a test only
// builds bytes and says whether they must be refused. One test makes hundreds of calls on one
// fixture, which is why each call ends by releasing what it loaded.
class ReaderTest : public UserEnv {
 protected:
  // Every track reader on the file; the results of a sound file, or all 0.
  void ReadTrack(const Bytes& b, bool mustFail, const std::string& what) {
    ASSERT_TRUE(kqnav::udfx::Write(Trc("x.dat"), b));
    TRACKHEAD h{};
    GPSINFO fix{};
    const int check = Track_CheckOut("x");
    const int info = Track_GetTrackInfo("x", &h);
    const int detail = Track_Detail("x", &h);
    const int show = Track_LoadTrack("x", 0);
    const int replay = Track_LoadTrack("x", 1);
    int steps = 0;
    while (Track_GetGpsReplay(&fix) == 1) ++steps;
    EXPECT_LE(steps, kTrackMaxFix) << what;
    Track_EndTrackReplay();
    Track_UnloadTrack(nullptr);
    if (mustFail) {
      EXPECT_EQ(check + info + detail + show + replay, 0) << what;
      EXPECT_EQ(ReadBack(Trc("x.dat")), b) << what << ": left as it was";
    } else {
      // Whether a changed field is still acceptable depends on the field and the value, so only
      // agreement between the check and the head reader is asked for.
      EXPECT_EQ(check, info) << what;
    }
  }
};

TEST_F(ReaderTest, TrackReadersRefuseEveryFlippedBit) {
  TRACKHEAD h{};
  std::strcpy(h.szName, "x");
  const Bytes good = kqnav::udfx::TrackFile(h, kqnav::udfx::Line(3, kLon, kLat, 0, 300));
  ReadTrack(good, false, "sound");
  // The index picks byte i and moves the bit along with it: i = 10 gives bit 82, number 2 of byte
  // 10.
  for (std::size_t i = 0; i < good.size(); ++i)
    ReadTrack(kqnav::udfx::FlipBit(good, i * 8 + i % 8), true, "byte " + std::to_string(i));
}

TEST_F(ReaderTest, TrackReadersCheckEveryHeadFieldUnderAFreshCheckCode) {
  TRACKHEAD h{};
  std::strcpy(h.szName, "x");
  const Bytes good = kqnav::udfx::TrackFile(h, kqnav::udfx::Line(3, kLon, kLat, 0, 300));
  // Resealed makes a fresh check code, so the code no longer betrays the change and the readers'
  // own tests of the fields are on trial. The steps cover the head and the first two of the three
  // records.
  for (std::size_t off = 0; off + 4 <= kTrackOffFix + 2 * kTrackFixSize; off += 4) {
    for (int32_t v : kOddValues)
      ReadTrack(kqnav::udfx::Resealed(good, off, v), false, "offset " + std::to_string(off));
  }
  ReadTrack(kqnav::udfx::Resealed(good, kTrackOffHead + kHeadOffPointNum, 4), true,
            "count above the records");
}

TEST_F(ReaderTest, OldTrackLayoutSurvivesEveryFlippedBit) {
  const Bytes old = kqnav::udfx::OldTrackFile("x", "100714083005", "100714083007", 1,
                                              kqnav::udfx::Line(3, kLon, kLat, 0, 300));
  for (std::size_t i = 0; i < old.size(); ++i) {
    ASSERT_TRUE(kqnav::udfx::Write(Trc("x.dat"), kqnav::udfx::FlipBit(old, i * 8 + i % 8)));
    TRACKHEAD h{};
    // A converted file (the old layout has no check code) is a sound one.
    if (Track_CheckOut("x") == 1) {
      // The check has rewritten the file by now. 568 bytes are 372 + 3 x 64 + 4, so a flip that
      // altered the count must not have passed.
      EXPECT_EQ(Track_GetTrackInfo("x", &h), 1) << i;
      EXPECT_EQ(ReadBack(Trc("x.dat")).size(), 568u) << i;
    }
  }
}

TEST_F(ReaderTest, AvoidedRoadStartUpReplacesEveryDamagedFile) {
  AVOIDINFO daily = kqnav::udfx::Road(9, 6);
  daily.lEtime.hour = 9;
  const Bytes good =
      kqnav::udfx::AvoidFile({kqnav::udfx::Road(1, 5), kqnav::udfx::Road(2, 0), daily});
  // Start-up differs from the track readers here: it succeeds on a damaged file, keeps no road and
  // leaves a 120-byte file in its place.
  for (std::size_t i = 0; i < good.size(); ++i) {
    ASSERT_TRUE(kqnav::udfx::Write(Trc(kAvoidFileName), kqnav::udfx::FlipBit(good, i * 8 + i % 8)));
    EXPECT_EQ(Avoid_InitAvoidInfo(), 1) << i;
    EXPECT_EQ(kqnav::avoid::Ring().iCount, 0) << i;
    EXPECT_EQ(ReadBack(Trc(kAvoidFileName)).size(), 120u) << i;
  }
  for (int32_t v : kOddValues) {
    ASSERT_TRUE(
        kqnav::udfx::Write(Trc(kAvoidFileName), kqnav::udfx::Resealed(good, kAvoidOffCount, v)));
    Avoid_InitAvoidInfo();
    EXPECT_LE(kqnav::avoid::Ring().iCount, v == 3 ? 3 : 0) << v;
  }
  // Texts from the file end inside their fields.
  Bytes named = good;
  // A hundred letters leave the name without a terminating zero; the length of 99 below shows that
  // the hundredth byte is given up for one.
  std::memset(named.data() + kAvoidOffRecords + kAvdOffName, 'n', 100);
  ASSERT_TRUE(kqnav::udfx::Write(Trc(kAvoidFileName), kqnav::udfx::Reseal(named)));
  ASSERT_EQ(Avoid_InitAvoidInfo(), 1);
  AVOIDINFO* out = nullptr;
  ASSERT_EQ(Avoid_GetAllAvoidInfo(&out, 0), 3);
  EXPECT_EQ(std::strlen(out[0].szRoadName), 99u);
}

}  // namespace
}  // namespace kqnav::testing
