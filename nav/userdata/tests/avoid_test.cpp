// Avoided roads: the ring and its file, windows, listings for route planning and the map, the
// re-plan roads, the older file version and damaged files.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "le_codec.h"
#include "userdata_env.h"

namespace kqnav::testing {
namespace {

using kqnav::udfx::Bytes;
using kqnav::udfx::ReadBack;
using kqnav::udfx::Road;

// Drives the avoided-road calls end to end and checks return values, error codes, listings and the
// bytes on disk. The calls share state: the ring, its file, the re-plan list, the latest GPS time
// and the global error code, so the order of steps inside a test matters. Listing is itself a step
// with side effects, because it can purge expired roads and use up next-route ones. Start-up tests
// plant a file first, call Avoid_InitAvoidInfo and then look at both the ring and what became of
// the file.
class AvoidTest : public UserEnv {
 protected:
  std::string File() const { return Trc(kAvoidFileName); }
  // The road count as stored in the file, read from bytes 112 to 115. A missing or short file
  // gives -1, which keeps it apart from a sound file with no roads.
  int32_t FileCount() const {
    const Bytes b = ReadBack(File());
    return b.size() >= 116 ? kqnav::DecodeI32(b.data() + 112) : -1;
  }
  // Link ids in listing order; flag 0 is the map's listing, 1 the one for route planning. Calling
  // it twice is not the same as calling it once: with flag 1 next-route roads are gone afterwards.
  std::vector<int32_t> List(int flag) {
    AVOIDINFO* out = nullptr;
    const int n = Avoid_GetAllAvoidInfo(&out, flag);
    std::vector<int32_t> links;
    for (int i = 0; i < n; ++i) links.push_back(out[i].lChinaRoadID);
    return links;
  }
  // A kind 6 road, active between two times of day. The date fields stay 0, as only hour and
  // minute bound the window.
  static AVOIDINFO Daily(int32_t link, uint8_t sh, uint8_t sm, uint8_t eh, uint8_t em) {
    AVOIDINFO a = Road(link, 6);
    a.lStime = AVOIDTIME{0, 0, 0, sh, sm, 0};
    a.lEtime = AVOIDTIME{0, 0, 0, eh, em, 0};
    return a;
  }
  // A kind 7 road, active from one date to another.
  static AVOIDINFO Dates(int32_t link, AVOIDTIME s, AVOIDTIME e) {
    AVOIDINFO a = Road(link, 7);
    a.lStime = s;
    a.lEtime = e;
    return a;
  }
};

// Each record takes 140 bytes on top of the 120 of an empty file, so 20 roads make 2920. The
// refusal has its own result, 2, while a failed write gives 0.
TEST_F(AvoidTest, TheTwentyFirstRoadIsRefusedAndNothingIsDropped) {
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(Avoid_AddAvoidInfo(Road(i, 5)), 1) << i;
  EXPECT_EQ(FileCount(), 20);
  EXPECT_EQ(ReadBack(File()).size(), 120u + 20 * 140);
  // Cleared first, so that the code checked below can only come from the refused add.
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Avoid_AddAvoidInfo(Road(21, 5)), 2);
  EXPECT_EQ(g_ul32ErrorCode, 0x800002Eu);
  EXPECT_EQ(FileCount(), 20);
  const std::vector<int32_t> links = List(0);
  ASSERT_EQ(links.size(), 20u);
  EXPECT_EQ(links.front(), 1);
  EXPECT_EQ(links.back(), 20);
  // A listed road is changed in place.
  AVOIDINFO changed = Road(7, 5, "renamed");
  EXPECT_EQ(Avoid_ChgAvoidInfo(changed), 1);
  AVOIDINFO* out = nullptr;
  ASSERT_EQ(Avoid_GetAllAvoidInfo(&out, 0), 20);
  // The listing keeps the order of adding, so link 7 is at index 6.
  EXPECT_STREQ(out[6].szRoadName, "renamed");
}

// The cases pin the edges. A daily window within one day leaves out both ends: 08-09 is off at
// 08:00 and 09:00 but on at 08:01. One that passes midnight takes both in: 22-06 is on at 22:00
// and 06:00, off at 21:59 and 06:01. A date window counts whole days, so an end of {10, 8, 1} with
// hour 0 still holds at 23:00 that day.
TEST_F(AvoidTest, WindowsAreTestedAgainstTheLatestGpsTime) {
  struct Case {
    const char* what;
    AVOIDINFO road;
    TIMEINFO now;
    int active;
  } cases[] = {
      {"08-09 at 08:00", Daily(1, 8, 0, 9, 0), {10, 7, 14, 8, 0, 0}, 0},
      {"08-09 at 09:00", Daily(1, 8, 0, 9, 0), {10, 7, 14, 9, 0, 0}, 0},
      {"08-09 at 08:01", Daily(1, 8, 0, 9, 0), {10, 7, 14, 8, 1, 0}, 1},
      {"08-09 at 08:59", Daily(1, 8, 0, 9, 0), {10, 7, 14, 8, 59, 59}, 1},
      {"22-06 at 22:00", Daily(1, 22, 0, 6, 0), {10, 7, 14, 22, 0, 0}, 1},
      {"22-06 at 06:00", Daily(1, 22, 0, 6, 0), {10, 7, 14, 6, 0, 0}, 1},
      {"22-06 at 06:01", Daily(1, 22, 0, 6, 0), {10, 7, 14, 6, 1, 0}, 0},
      {"22-06 at 21:59", Daily(1, 22, 0, 6, 0), {10, 7, 14, 21, 59, 0}, 0},
      {"dates on the first day",
       Dates(1, {10, 7, 14, 0, 0, 0}, {10, 8, 1, 0, 0, 0}),
       {10, 7, 14, 23, 0, 0},
       1},
      {"dates on the last day",
       Dates(1, {10, 7, 14, 0, 0, 0}, {10, 8, 1, 0, 0, 0}),
       {10, 8, 1, 23, 0, 0},
       1},
      {"dates a day after",
       Dates(1, {10, 7, 14, 0, 0, 0}, {10, 8, 1, 0, 0, 0}),
       {10, 8, 2, 0, 0, 0},
       0},
      {"dates a day before",
       Dates(1, {10, 7, 14, 0, 0, 0}, {10, 8, 1, 0, 0, 0}),
       {10, 7, 13, 0, 0, 0},
       0},
      {"always", Road(1, 5), {10, 7, 14, 3, 0, 0}, 1},
      {"next route", Road(1, 0), {10, 7, 14, 3, 0, 0}, 1},
      {"no GPS time yet", Daily(1, 8, 0, 9, 0), {0, 0, 0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    // Avoid_IsValid takes no time of its own, so the clock must be set before each check.
    ASSERT_EQ(Track_SetGpsTime(c.now), 1);
    EXPECT_EQ(Avoid_IsValid(c.road), c.active) << c.what;
  }
  // Equal bounds hold just that one value; they do not wrap round to mean the whole range.
  EXPECT_EQ(Avoid_IsBetween(5, 5, 5), 1);
  EXPECT_EQ(Avoid_IsBetween(6, 5, 5), 0);
}

TEST_F(AvoidTest, ListingsUseUpNextRouteRoadsAndPurgeOnlyExpiredOnes) {
  ASSERT_EQ(Avoid_AddAvoidInfo(Road(1, 0)), 1);
  ASSERT_EQ(Avoid_AddAvoidInfo(Daily(2, 8, 0, 9, 0)), 1);
  ASSERT_EQ(Avoid_AddAvoidInfo(Dates(3, {10, 7, 1, 0, 0, 0}, {10, 7, 10, 0, 0, 0})), 1);  // over
  ASSERT_EQ(Avoid_AddAvoidInfo(Dates(4, {10, 8, 1, 0, 0, 0}, {10, 8, 10, 0, 0, 0})), 1);  // to come
  ASSERT_EQ(Avoid_AddAvoidInfo(Road(5, 5)), 1);
  // This listing must come before the GPS time is set: with a time known, road 3 would be purged
  // and road 4 left out.
  EXPECT_EQ(List(0), (std::vector<int32_t>{1, 2, 3, 4, 5}))
      << "every road is active before a GPS time";
  ASSERT_EQ(Track_SetGpsTime(TIMEINFO{10, 7, 14, 12, 0, 0}), 1);
  // The map sees the daily road outside its hours; the expired road is purged, the one to come
  // stays.
  EXPECT_EQ(List(0), (std::vector<int32_t>{1, 2, 5}));
  EXPECT_EQ(FileCount(), 4);
  EXPECT_EQ(List(0), (std::vector<int32_t>{1, 2, 5}));
  // Route planning gets the next-route road once.
  EXPECT_EQ(List(1), (std::vector<int32_t>{1, 5}));
  // Road 1 was used up by the listing before, and daily road 2 is left out because 12:00 is
  // outside 08-09. Both losses differ: road 1 is also gone from the file, which leaves 2, 4 and 5.
  EXPECT_EQ(List(1), (std::vector<int32_t>{5}));
  EXPECT_EQ(FileCount(), 3);
  ASSERT_EQ(Track_SetGpsTime(TIMEINFO{10, 8, 5, 12, 0, 0}), 1);
  EXPECT_EQ(List(0), (std::vector<int32_t>{2, 4, 5}));
}

TEST_F(AvoidTest, RouteListingHandsOutUpToFortyRecordsAndClearsTheReplanRoads) {
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(Avoid_AddAvoidInfo(Road(i, 5)), 1);
  for (int i = 0; i < 19; ++i) ASSERT_EQ(Avoid_AddReplanAvoid(Road(100 + i, 0)), 1);
  // A road already listed counts as success but takes no second place, so the count stays at 19
  // and one more road still fits.
  EXPECT_EQ(Avoid_AddReplanAvoid(Road(101, 0)), 1) << "listed already";
  EXPECT_EQ(kqnav::avoid::RePlan().iCount, 19);
  ASSERT_EQ(Avoid_AddReplanAvoid(Road(119, 0)), 1);
  EXPECT_EQ(Avoid_AddReplanAvoid(Road(200, 0)), 0) << "the re-plan list holds 20";
  EXPECT_EQ(Avoid_AddReplanAvoid(Road(300, 5)), 0) << "only next-route roads";
  EXPECT_EQ(List(0).size(), 20u) << "the map sees no re-plan roads";
  const std::vector<int32_t> route = List(1);
  ASSERT_EQ(route.size(), 40u);
  // User roads come first and re-plan roads after them, so 20 plus 20 records put link 100 at
  // index 20 and link 119 at index 39.
  EXPECT_EQ(route[20], 100);
  EXPECT_EQ(route[39], 119);
  EXPECT_EQ(kqnav::avoid::RePlan().iCount, 0);
  EXPECT_EQ(List(1).size(), 20u);

  // With an empty user list a route listing still hands out the re-plan roads.
  ASSERT_EQ(Avoid_DelAllAvoidInfo(), 1);
  ASSERT_EQ(Avoid_AddReplanAvoid(Road(100, 0)), 1);
  // A marker address that is compared but never dereferenced. It shows that an empty listing
  // leaves the caller's pointer unwritten, so callers must go by the returned count.
  AVOIDINFO* untouched = reinterpret_cast<AVOIDINFO*>(0x1);
  EXPECT_EQ(Avoid_GetAllAvoidInfo(&untouched, 0), 0);
  EXPECT_EQ(untouched, reinterpret_cast<AVOIDINFO*>(0x1));
  EXPECT_EQ(List(1), (std::vector<int32_t>{100}));
  EXPECT_EQ(List(1), (std::vector<int32_t>{}));
}

TEST_F(AvoidTest, DeleteAddWithoutLinkAndDeleteAll) {
  ASSERT_EQ(Avoid_AddAvoidInfo(Road(1, 5)), 1);
  ASSERT_EQ(Avoid_AddAvoidInfo(Road(2, 5)), 1);
  ASSERT_EQ(Avoid_AddAvoidInfo(Road(3, 5)), 1);
  EXPECT_EQ(Avoid_DelAvoidInfo(Road(2, 5)), 1);
  EXPECT_EQ(List(0), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(kqnav::avoid::Ring().iCount, 2) << "read back from the file";
  EXPECT_EQ(Avoid_DelAvoidInfo(Road(2, 5)), 0);
  // A road the route data does not know could not be stored: refused.
  AVOIDINFO unknown = Road(9, 5);
  // Link 0 together with mesh -1 marks the road as unknown; the refusal must also leave the two
  // stored roads as they are.
  unknown.lChinaRoadID = 0;
  unknown.lMeshNo = -1;
  EXPECT_EQ(Avoid_AddAvoidInfo(unknown), 0);
  EXPECT_EQ(kqnav::avoid::Ring().iCount, 2);
  EXPECT_EQ(Avoid_DelAllAvoidInfo(), 1);
  const Bytes empty = ReadBack(File());
  ASSERT_EQ(empty.size(), 120u);
  EXPECT_EQ(kqnav::DecodeI32(empty.data() + 108), 0);
  EXPECT_EQ(kqnav::DecodeI32(empty.data() + 112), 0);
  EXPECT_EQ(Avoid_CheckOut(), 1);
}

// The older layout is 116 bytes of head plus 140 a record, so three roads take 536. Conversion
// adds a 4-byte check code, giving 540, and keeps the roads in order.
TEST_F(AvoidTest, StartUpLoadsConvertsOrReplacesTheFile) {
  // Older version: 3 records, no check code.
  const Bytes old = kqnav::udfx::AvoidFile({Road(1, 5), Road(2, 6), Road(3, 0)}, false);
  ASSERT_EQ(old.size(), 536u);
  ASSERT_TRUE(kqnav::udfx::Write(File(), old));
  EXPECT_EQ(Avoid_InitAvoidInfo(), 1);
  EXPECT_EQ(ReadBack(File()).size(), 540u);
  EXPECT_STREQ(reinterpret_cast<const char*>(ReadBack(File()).data() + 4), "V 2.00");
  EXPECT_EQ(kqnav::avoid::Ring().iCount, 3);
  EXPECT_EQ(List(0), (std::vector<int32_t>{1, 2, 3}));

  // Here `count` is the ring's size after start-up, and `kept` says whether the file must stay
  // byte for byte. The file with 21 roads is the odd one: the list comes up empty, yet the file is
  // neither replaced nor moved aside.
  struct Case {
    const char* what;
    Bytes bytes;
    int result;
    int32_t count;
    bool kept;
  } cases[] = {
      {"check code wrong",
       [] {
         Bytes b = kqnav::udfx::AvoidFile({Road(1, 5)});
         b.back() ^= 4;
         return b;
       }(),
       1, 0, false},
      {"short", Bytes(100, 0), 1, 0, false},
      {"count against the length",
       kqnav::udfx::Resealed(kqnav::udfx::AvoidFile({Road(1, 5)}), 112, 2), 1, 0, false},
      {"old version cut", Bytes(old.begin(), old.end() - 1), 1, 0, false},
      {"more than 20 roads",
       [] {
         std::vector<AVOIDINFO> many;
         for (int i = 1; i <= 21; ++i) many.push_back(Road(i, 5));
         return kqnav::udfx::AvoidFile(many);
       }(),
       1, 0, true},
      {"sound", kqnav::udfx::AvoidFile({Road(4, 5), Road(5, 5)}), 1, 2, true},
  };
  for (const Case& c : cases) {
    // Removes the copy set aside by the case before, so that the one compared below comes from
    // this case.
    std::remove((File() + ".damaged").c_str());
    ASSERT_TRUE(kqnav::udfx::Write(File(), c.bytes));
    EXPECT_EQ(Avoid_InitAvoidInfo(), c.result) << c.what;
    EXPECT_EQ(kqnav::avoid::Ring().iCount, c.count) << c.what;
    if (c.kept) {
      EXPECT_EQ(ReadBack(File()), c.bytes) << c.what;
    } else {
      EXPECT_EQ(ReadBack(File()).size(), 120u) << c.what << ": replaced by an empty list";
      EXPECT_EQ(ReadBack(File() + ".damaged"), c.bytes)
          << c.what << ": the damaged file kept aside";
    }
  }
  // No file: an empty list and no file made.
  std::remove(File().c_str());
  EXPECT_EQ(Avoid_InitAvoidInfo(), 1);
  EXPECT_EQ(kq::userfile::Probe(File().c_str()), kq::userfile::Status::kMissing);
}

// A link or folder under the file's name: the start-up goes on with an empty list and a file error,
// and leaves the entry as it is; the next change replaces the entry, never writing through it.
TEST_F(AvoidTest, StartUpLeavesAnEntryThatIsNotARegularFileAlone) {
  const std::string victim = File() + "-target";
  const Bytes sound = kqnav::udfx::AvoidFile({Road(4, 5)});
  ASSERT_TRUE(kqnav::udfx::Write(victim, sound));
  struct Row {
    const char* what;
    std::function<int()> make;
  } rows[] = {
      {"a link to a sound file", [&] { return symlink(victim.c_str(), File().c_str()); }},
      {"a folder", [&] { return mkdir(File().c_str(), 0700); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Clears the entry of the row before, since symlink and mkdir fail on an existing name.
    // Removing a link leaves its target in place.
    std::remove(File().c_str());
    ASSERT_EQ(r.make(), 0);
    g_ul32ErrorCode = 0;
    EXPECT_EQ(Avoid_InitAvoidInfo(), 1);
    EXPECT_EQ(kqnav::avoid::Ring().iCount, 0);
    EXPECT_EQ(g_ul32ErrorCode, 0x8020001u);
    // The probe reports the link itself, not the sound file it points to; otherwise the first row
    // would give kOk.
    EXPECT_NE(kq::userfile::Probe(File().c_str()), kq::userfile::Status::kOk) << "left as it was";
    EXPECT_EQ(ReadBack(victim), sound);
  }
  std::remove(File().c_str());
  ASSERT_EQ(symlink(victim.c_str(), File().c_str()), 0);
  ASSERT_EQ(Avoid_InitAvoidInfo(), 1);
  ASSERT_EQ(Avoid_AddAvoidInfo(Road(7, 5)), 1);
  // A link does not probe as kOk, so this result proves that a regular file now stands in its
  // place, while the old target still holds only road 4.
  EXPECT_EQ(kq::userfile::Probe(File().c_str()), kq::userfile::Status::kOk);
  EXPECT_EQ(ReadBack(victim), sound);
}

// The write stops before the new file takes the old one's name. The add must then report failure,
// and a fresh start-up must find road 1 alone.
TEST_F(AvoidTest, CrashBeforeTheRenameLeavesThePreviousFile) {
  ASSERT_EQ(Avoid_AddAvoidInfo(Road(1, 5)), 1);
  const Bytes before = ReadBack(File());
  kq::userfile::SimulateCrashBeforeRename(true);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Avoid_AddAvoidInfo(Road(2, 5)), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x8020001u);
  // Switched off before the start-up below, so that the reload runs under normal conditions.
  kq::userfile::SimulateCrashBeforeRename(false);
  EXPECT_EQ(ReadBack(File()), before);
  EXPECT_EQ(Avoid_InitAvoidInfo(), 1);
  EXPECT_EQ(List(0), (std::vector<int32_t>{1}));
}

}  // namespace
}  // namespace kqnav::testing
