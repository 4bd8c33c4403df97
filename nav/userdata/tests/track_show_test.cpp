// Shown tracks: slots and eviction, loading, display objects, replay, colour and show flag.
#include <cstring>

#include "le_codec.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::Bytes;
using kqnav::udfx::ReadBack;

// What the tests compare of a display object: its cType and point count, so an expected list can
// be written as {{2, 11}, {1, 90}}.
struct Piece {
  int type;
  int count;
};

// When the call returns 0 the loop does not run, so objs may stay null and the result is an empty
// vector.
std::vector<Piece> Pieces() {
  TRACKOBJECT* objs = nullptr;
  const int n = Track_GetTrack(&objs);
  std::vector<Piece> out;
  for (int i = 0; i < n; ++i) out.push_back(Piece{objs[i].cType, objs[i].nCount});
  return out;
}

// EXPECT_EQ on the vectors needs this operator, and gtest finds PrintTo below through the
// namespace of Piece, so a mismatch prints types and counts.
bool operator==(const Piece& a, const Piece& b) { return a.type == b.type && a.count == b.count; }
void PrintTo(const Piece& p, std::ostream* os) {
  *os << "{type " << p.type << ", " << p.count << " points}";
}

TEST_F(UserEnv, ASixthTrackEvictsSlotZeroAndASeventhSlotOne) {
  for (int i = 0; i < 7; ++i)
    WriteTrack("t" + std::to_string(i), kqnav::udfx::Line(3, kLon + 1000 * i, kLat, 0, 300));
  // With five slots in use, t0 to t4 fill slots 0 to 4, then t5 takes slot 0 from t0 and t6 takes
  // slot 1 from t1.
  for (int i = 0; i < 7; ++i)
    ASSERT_EQ(Track_LoadTrack(("t" + std::to_string(i)).c_str(), 0), 1) << i;
  const TRACKSHOW* s = kqnav::track::ShowSlots();
  EXPECT_STREQ(s[0].szName, "t5");
  EXPECT_STREQ(s[1].szName, "t6");
  EXPECT_STREQ(s[2].szName, "t2");
  EXPECT_EQ(s[5].pPoint, nullptr);
  EXPECT_EQ(kqnav::track::CurrentSlot(), 1);

  // Loading a shown track again re-selects it and centres the view on its fifth point.
  WriteTrack("long", kqnav::udfx::Line(8, kLon, kLat, 0, 300));
  ASSERT_EQ(Track_LoadTrack("long", 0), 1);
  const int slot = kqnav::track::CurrentSlot();
  EXPECT_EQ(slot, 2) << "the next slot to evict";
  // Cleared so that the centre checked below has to come from a later load. t3 has 3 points and
  // reaches kLat + 600, so it cannot supply the expected kLat + 1200.
  g_MainMap.lCenterLat = 0;
  ASSERT_EQ(Track_LoadTrack("t3", 0), 1);
  EXPECT_EQ(kqnav::track::CurrentSlot(), 3);
  ASSERT_EQ(Track_LoadTrack("long", 0), 1);
  EXPECT_EQ(kqnav::track::CurrentSlot(), slot);
  EXPECT_EQ(g_MainMap.lCenterLat, kLat + 4 * 300);

  EXPECT_EQ(Track_UnloadTrack("t6"), 1);
  // Cleared so that the code read below is the one set by the second unload, which no longer finds
  // t6.
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Track_UnloadTrack("t6"), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x800002Au);
  EXPECT_EQ(Track_UnloadTrack(nullptr), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s[i].pPoint, nullptr);
}

TEST_F(UserEnv, MaximumOfShownTracksIsOneToTwenty) {
  struct Case {
    int32_t n;
    int result;
  } cases[] = {{21, 0}, {0, 0}, {-1, 0}, {20, 1}, {1, 1}, {5, 1}};
  // The cases share one module state: a refused value must leave the maximum set before it in
  // force.
  for (const Case& c : cases) {
    const int before = Track_GetMaxTrackNum();
    EXPECT_EQ(Track_SetMaxTrackNum(c.n), c.result) << c.n;
    EXPECT_EQ(Track_GetMaxTrackNum(), c.result == 1 ? c.n : before) << c.n;
  }
  // A lowered maximum still evicts within the usable slots.
  ASSERT_EQ(Track_SetMaxTrackNum(2), 1);
  // Four tracks for two slots: the third and fourth load have to evict, and the slot chosen must
  // stay 0 or 1.
  for (int i = 0; i < 4; ++i) {
    WriteTrack("m" + std::to_string(i), kqnav::udfx::Line(2, kLon, kLat + 1000 * i, 0, 300));
    ASSERT_EQ(Track_LoadTrack(("m" + std::to_string(i)).c_str(), 0), 1);
    EXPECT_LT(kqnav::track::CurrentSlot(), 2);
  }
}

TEST_F(UserEnv, AnInvalidRecordEndsTheLoadWithThePointsBeforeIt) {
  auto fixes = kqnav::udfx::Line(10, kLon, kLat, 0, 300);
  // The seventh record gets a latitude the loader refuses, which leaves points 0 to 5.
  fixes[6].Gps.lLat = 61000000;
  WriteTrack("bad", fixes);
  // The call reports failure, yet slot 0 keeps the six points and the name, so a result of 0 does
  // not mean an empty slot.
  EXPECT_EQ(Track_LoadTrack("bad", 0), 0);
  const TRACKSHOW& s = kqnav::track::ShowSlots()[0];
  EXPECT_EQ(s.lPointNum, 6);
  EXPECT_STREQ(s.szName, "bad");
}

TEST_F(UserEnv, ReplaySplitsTheShownTrackAtTheReplayPosition) {
  WriteTrack("drive", kqnav::udfx::Line(100, kLon, kLat, 0, 100));
  ASSERT_EQ(Track_LoadTrack("drive", 0), 1);
  ViewAt(kLon, kLat + 5000);
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{1, 100}}));

  ASSERT_EQ(Track_LoadTrack("drive", 1), 1);
  EXPECT_NE(g_kqNEGlobal.ulFlags & KQFLAG_REPLAY, 0u);
  GPSINFO fix{};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Track_GetGpsReplay(&fix), 1);
  // Ten calls hand out points 0 to 9, so the last fix lies nine steps of 100 north of the start.
  EXPECT_EQ(fix.lLat, kLat + 9 * 100);
  // The two pieces share the point at the split: 0 to 10 are 11 points and 10 to 99 are 90,
  // together 101 for 100 fixes.
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{2, 11}, {1, 90}}));
  for (int i = 10; i < 98; ++i) ASSERT_EQ(Track_GetGpsReplay(&fix), 1);
  // Near the end the counts are 99 and 1, so no point is counted twice here, and the remainder
  // comes as type 0 instead of 1.
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{2, 99}, {0, 1}}));
  for (int i = 98; i < 100; ++i) ASSERT_EQ(Track_GetGpsReplay(&fix), 1);
  // The hundredth call still delivers a fix. The next one finds none and ends the replay, which
  // clears the flag and brings back the single piece.
  EXPECT_EQ(Track_GetGpsReplay(&fix), 0);
  EXPECT_EQ(g_kqNEGlobal.ulFlags & KQFLAG_REPLAY, 0u);
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{1, 100}}));

  // Display off: nothing new, the previous list stays.
  g_kqNEGlobal.ulFlags &= ~0x20u;
  TRACKOBJECT* objs = nullptr;
  EXPECT_EQ(Track_GetTrack(&objs), 0);
  EXPECT_EQ(objs, nullptr);
  EXPECT_EQ(Track_EndTrackReplay(), 1);
}

TEST_F(UserEnv, ReplayStartFailuresLeaveNoReplayRunning) {
  WriteTrack("drive", kqnav::udfx::Line(3, kLon, kLat, 0, 100));
  Bytes b = ReadBack(Trc("drive.dat"));
  // Seven bytes cover the six characters and the terminator. Reseal keeps the check code right, so
  // the load is refused for its version and not as a damaged image.
  std::memcpy(b.data() + 4, "V 3.00", 7);
  ASSERT_TRUE(kqnav::udfx::Write(Trc("v3.dat"), kqnav::udfx::Reseal(b)));
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Track_LoadTrack("v3", 1), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x8020001u);
  EXPECT_EQ(g_kqNEGlobal.ulFlags & KQFLAG_REPLAY, 0u);
  GPSINFO fix{};
  EXPECT_EQ(Track_GetGpsReplay(&fix), 0);
  // A bad record ends the replay.
  auto fixes = kqnav::udfx::Line(3, kLon, kLat, 0, 100);
  fixes[1].Gps.lLon = 1;
  WriteTrack("badfix", fixes);
  // The start succeeds although the second record is bad: that record is met when its turn comes,
  // after one good fix.
  ASSERT_EQ(Track_LoadTrack("badfix", 1), 1);
  EXPECT_EQ(Track_GetGpsReplay(&fix), 1);
  EXPECT_EQ(Track_GetGpsReplay(&fix), 0);
  EXPECT_EQ(g_kqNEGlobal.ulFlags & KQFLAG_REPLAY, 0u);
}

TEST_F(UserEnv, RecordedAndHistoryTracksAreDrawnBesideTheShownOnes) {
  g_kqNEGlobal.ulFlags |= KQFLAG_RECORDING;
  ViewAt(kLon, kLat + 1000);
  auto fixes = kqnav::udfx::Line(3, kLon, kLat, 0, 450);
  ASSERT_EQ(Track_RecodeGPSData(fixes[0].Gps, 0, 0), 1);
  EXPECT_EQ(Pieces(), (std::vector<Piece>{{0, 1}})) << "a single point";
  ASSERT_EQ(Track_RecodeGPSData(fixes[1].Gps, 0, 0), 1);
  ASSERT_EQ(Track_RecodeGPSData(fixes[2].Gps, 0, 0), 1);
  Track_SetDefaultColor(7, 8);
  TRACKOBJECT* objs = nullptr;
  ASSERT_EQ(Track_GetTrack(&objs), 1);
  EXPECT_EQ(objs[0].cType, 0);
  EXPECT_EQ(objs[0].nCount, 3);
  EXPECT_EQ(objs[0].siColorIndex, 7);
  // ViewAt set level 5; at level 2 the same recorded points yield no object.
  g_kqNEGlobal.nScaleLevel = 2;
  EXPECT_EQ(Track_GetTrack(&objs), 0);
}

TEST_F(UserEnv, ColourAndShowFlagAreWrittenIntoTheFile) {
  WriteTrack("trip", kqnav::udfx::Line(3, kLon, kLat, 0, 100));
  ASSERT_EQ(Track_LoadTrack("trip", 0), 1);
  EXPECT_EQ(Track_SetColorIndex("trip", -2), 1);
  // The slot holds the low 16 bits of the colour, so -2 reads as 0xFFFE there, while the signed
  // field in the file gives -2 back.
  EXPECT_EQ(kqnav::track::ShowSlots()[0].lColorIndex, 0xFFFE);
  EXPECT_EQ(Track_SetTrackShow("trip", 1), 1);
  TRACKHEAD h{};
  ASSERT_EQ(Track_Detail("trip", &h), 1);
  EXPECT_EQ(h.siColorIndex, -2);
  EXPECT_EQ(h.siShow, 1);
  // A show value of 2 is accepted but stored as 0.
  EXPECT_EQ(Track_SetTrackShow("trip", 2), 1);
  ASSERT_EQ(Track_Detail("trip", &h), 1);
  EXPECT_EQ(h.siShow, 0);
  EXPECT_EQ(Track_SetColorIndex("missing", 1), 0);
  // A crash before the rename leaves the file as it was.
  kq::userfile::SimulateCrashBeforeRename(true);
  EXPECT_EQ(Track_SetTrackShow("trip", 1), 0);
  kq::userfile::SimulateCrashBeforeRename(false);
  ASSERT_EQ(Track_Detail("trip", &h), 1);
  EXPECT_EQ(h.siShow, 0);
}

}  // namespace
}  // namespace kqnav::testing
