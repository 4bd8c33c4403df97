// Area buffers: the admin-code check, whole-area, road-block and mesh loads, memory estimates,
// and place files with counts or offsets out of bounds.
#include <cstdio>
#include <cstring>

#include "le_codec.h"
#include "poi_env.h"

namespace {

using poitest::PoiLib;
namespace pf = kqnav::poifixture;

// The two mesh records at an offset of a place file, as the mesh index locates them.
std::vector<POIMESHINFO> MeshPair(const std::string& file, uint32_t off) {
  // A mesh load takes a pointer to two consecutive records, the mesh itself and the one after it,
  // so both are read here even when only the first is of interest.
  const std::vector<uint8_t> b = kq::testing::ReadFile(file);
  std::vector<POIMESHINFO> r(2);
  for (int k = 0; k < 2; ++k) {
    // A record is 25 little-endian words of 4 bytes, so the second one starts 100 bytes after the
    // first. In the tests word 2 is the mesh's place count and word 5 the file offset of its
    // names.
    for (int w = 0; w < 25; ++w) {
      const std::size_t at = off + 100u * k + 4u * w;
      // Words past the end of the file read as 0, so a file cut short still yields two full
      // records.
      r[k].alWord[w] = at + 4 <= b.size() ? kqnav::DecodeI32(&b[at]) : 0;
    }
  }
  return r;
}

// Returns the half-open range from..to of the file as raw bytes. There is no bounds check: the
// caller must keep from <= to <= file size.
std::vector<uint8_t> Bytes(const std::string& file, uint32_t from, uint32_t to) {
  const std::vector<uint8_t> b = kq::testing::ReadFile(file);
  return std::vector<uint8_t>(b.begin() + from, b.begin() + to);
}

// The result tells the cases apart: 100 means the city or district was made current, 10000 that
// there was nothing to do for a province or an unchanged code, and 0 that the call failed.
TEST_F(PoiLib, AdminCodeCheckLoadsOnlyWhenTheCityChanges) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  POIPARAMS& p = g_stPoiParams;
  // A leftover keyword is planted so that the checks below can see the change of area clear both
  // its text and its length.
  std::strcpy(p.szPrevKey, "bei");
  p.iPrevKeyLen = 3;

  EXPECT_EQ(KQPF_CheckAdminCode(110000, 1), 10000);
  EXPECT_EQ(p.pusIndex, nullptr) << "a province loads nothing";
  EXPECT_EQ(p.lCurAdmin, 110000);
  EXPECT_EQ(p.iPrevKeyLen, 0);
  EXPECT_EQ(p.szPrevKey[0], '\0');

  EXPECT_EQ(KQPF_CheckAdminCode(110100, 1), 100);
  EXPECT_EQ(p.lCurAdmin, 110100);
  EXPECT_EQ(p.siCurProv, 0);
  EXPECT_EQ(p.siCurCity, 0);
  EXPECT_EQ(p.iCurDistrict, 0);
  // The buffers are sized by the city itself: five places, two meshes and 16 bytes of names, which
  // are the 6 bytes of the first mesh and the 10 of the second.
  ASSERT_EQ(p.iIndexCap, 5);
  EXPECT_EQ(p.iMeshCap, 2);
  EXPECT_EQ(p.iDataBufSize, 16);
  const pf::CityLayout& city = City(110100);
  EXPECT_EQ(std::vector<uint8_t>(p.pDataBuf, p.pDataBuf + 16),
            Bytes(city.file, p.stAreaHead.ulNameOff, p.stAreaHead.ulNameEnd));
  // The low five bits of an index word hold the length of the place's name.
  EXPECT_EQ(p.pusIndex[0] & 0x1F, 2) << "first place's name length";
  EXPECT_EQ(p.pstMeshList[1].alWord[2], 3) << "second mesh holds three places";
  const uint16_t* index = p.pusIndex;

  // The planted value and the saved pointer must both survive the next two calls. A district of
  // the loaded city, such as 110105, only moves the current code and district and reuses the data
  // already in memory.
  p.pusIndex[0] = 0xFFFF;  // a reload would overwrite it
  EXPECT_EQ(KQPF_CheckAdminCode(110100, 1), 10000);
  EXPECT_EQ(KQPF_CheckAdminCode(110105, 1), 100);
  EXPECT_EQ(p.iCurDistrict, 2);
  EXPECT_EQ(p.lCurAdmin, 110105);
  EXPECT_EQ(p.pusIndex, index);
  EXPECT_EQ(p.pusIndex[0], 0xFFFF);

  // A failed call leaves no area current: code, province and district fall back to 0 although the
  // city's data had been loaded before.
  EXPECT_EQ(KQPF_CheckAdminCode(110199, 1), 0) << "district not in the area list";
  EXPECT_EQ(p.lCurAdmin, 0);
  EXPECT_EQ(p.siCurProv, 0);
  EXPECT_EQ(p.iCurDistrict, 0);
  EXPECT_EQ(KQPF_CheckAdminCode(9999, 1), 0);
  EXPECT_EQ(KQPF_CheckAdminCode(130100, 1), 0);

  EXPECT_EQ(KQPF_CheckAdminCode(120100, 1), 100);
  EXPECT_EQ(p.siCurProv, 1);
  EXPECT_EQ(p.iIndexCap, 2);
  EXPECT_EQ(KQPF_CheckAdminCode(120000, 1), 10000);
  EXPECT_EQ(p.pusIndex, nullptr) << "a province code frees the area buffers";
}

// The second argument picks what is loaded: 1 the whole area, 2 the road block, 3 the area head
// alone, and 0 nothing, although the code still becomes current.
TEST_F(PoiLib, KindZeroMakesCurrentWithoutLoading) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  EXPECT_EQ(KQPF_CheckAdminCode(110100, 0), 100);
  EXPECT_EQ(g_stPoiParams.lCurAdmin, 110100);
  EXPECT_EQ(g_stPoiParams.pusIndex, nullptr);
}

TEST_F(PoiLib, RoadBlockSizesItsBuffers) {
  ASSERT_TRUE(Write(pf::SampleLibrary(0)));
  const pf::CityLayout& city = City(110100);
  // Only the length field changes, not the bytes behind it. The odd length forces the loader to
  // pad: 5 bytes of names are rounded up to 8, which is where the crossings must start in the
  // buffer.
  Patch32(city.file, city.roadOff + 4, 5);  // 5 bytes of road names
  ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
  POIPARAMS& p = g_stPoiParams;
  EXPECT_EQ(KQPF_CheckAdminCode(110100, 2), 100);
  EXPECT_EQ(p.iRoadNum, 2);
  EXPECT_EQ(p.iCrossNum, 2);
  EXPECT_EQ(p.iCrossOff, 8);
  // 8 bytes of padded names plus 2 crossings of 12 bytes make 32.
  EXPECT_EQ(p.iDataBufSize, 32);
  // Three words for each of the two roads.
  EXPECT_EQ(p.iIndexCap, 6);
  EXPECT_EQ(p.iMeshCap, 16);
  // Info words first, then crossing counts, then street-point counts.
  const uint16_t want[] = {2 | 2 << 10, 2 | 1 << 10, 1, 1, 2, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.pusIndex[i], want[i]) << i;
  // In the file the crossings follow without padding: a 16-byte head, 12 bytes of words (2 roads
  // with 3 words of 2 bytes), then the 5 name bytes. The 24 bytes from there must land at offset 8
  // of the buffer.
  const std::vector<uint8_t> cross =
      Bytes(city.file, city.roadOff + 16 + 12 + 5, city.roadOff + 16 + 12 + 5 + 24);
  EXPECT_EQ(std::vector<uint8_t>(p.pDataBuf + 8, p.pDataBuf + 32), cross);
}

// A result of 100 for the road block does not promise any roads; callers have to look at iRoadNum.
TEST_F(PoiLib, CityWithoutRoadsIsFoundWithNoRoads) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  EXPECT_EQ(KQPF_CheckAdminCode(120100, 2), 100);
  EXPECT_EQ(g_stPoiParams.iRoadNum, 0);
  EXPECT_EQ(g_stPoiParams.lCurAdmin, 120100);
}

TEST_F(PoiLib, CitiesOfEqualSizesShareTheBuffers) {
  pf::Library lib = pf::SampleLibrary(0);
  // With the same places in both cities every buffer size matches, so moving from one to the other
  // must keep all four addresses.
  lib.provinces[1].children[0].places = lib.provinces[0].children[1].places;
  ASSERT_GT(Open(lib), 0);
  POIPARAMS& p = g_stPoiParams;
  ASSERT_EQ(KQPF_CheckAdminCode(110200, 1), 100);
  const void* bufs[] = {p.pDataBuf, p.pusIndex, p.pucMark, p.pstMeshList};
  ASSERT_EQ(KQPF_CheckAdminCode(120100, 1), 100);
  const void* again[] = {p.pDataBuf, p.pusIndex, p.pucMark, p.pstMeshList};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bufs[i], again[i]) << i;
  EXPECT_EQ(p.lCurAdmin, 120100);
  EXPECT_EQ(p.siCurProv, 1);
}

TEST_F(PoiLib, SmallMemoryMeshLoads) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  POIPARAMS& p = g_stPoiParams;
  // These are the largest values of any single mesh, here the second one with 3 places and 10
  // bytes of names. They set the buffer sizes for mesh loads.
  ASSERT_EQ(p.iMeshDataSize, 10);
  ASSERT_EQ(p.iMeshPoiNum, 3);
  ASSERT_EQ(KQPF_CheckAdminCode(110100, 3), 100);
  EXPECT_EQ(p.pusIndex, nullptr) << "the area head only";
  EXPECT_EQ(p.stAreaHead.iPoiCount, 5);
  const pf::CityLayout& city = City(110100);
  ASSERT_EQ(city.meshOffs.size(), 2u);

  std::vector<POIMESHINFO> m = MeshPair(city.file, city.meshOffs[0]);
  ASSERT_EQ(KQPF_LoadMeshPoiBuf(m.data()), 1);
  EXPECT_EQ(p.iIndexCap, 3);
  EXPECT_EQ(p.iMeshCap, 16);
  EXPECT_EQ(p.pstMeshList[1].alWord[3], 2) << "the next record continues the city";
  const uint32_t name0 = static_cast<uint32_t>(m[0].alWord[5]);
  // The first mesh's names end where those of the next record begin, so 6 of the 10 bytes are
  // filled and the byte after them must be 0.
  EXPECT_EQ(std::vector<uint8_t>(p.pDataBuf, p.pDataBuf + 6), Bytes(city.file, name0, name0 + 6));
  EXPECT_EQ(p.pDataBuf[6], 0);

  // The last mesh takes its names up to the end of the name block.
  m = MeshPair(city.file, city.meshOffs[1]);
  ASSERT_EQ(KQPF_LoadMeshPoiBuf(m.data()), 1);
  const uint32_t name1 = static_cast<uint32_t>(m[0].alWord[5]);
  EXPECT_EQ(p.stAreaHead.ulNameEnd - name1, 10u);
  EXPECT_EQ(std::vector<uint8_t>(p.pDataBuf, p.pDataBuf + 10),
            Bytes(city.file, name1, p.stAreaHead.ulNameEnd));
  EXPECT_EQ(p.pusIndex[2] & 0x1F, 2);

  // A mesh of more places than the mesh buffers hold is refused; the library stays ready.
  m[0].alWord[2] = 4;
  g_ul32ErrorCode = 0;
  EXPECT_EQ(KQPF_LoadMeshPoiBuf(m.data()), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x6020006u);
  EXPECT_EQ(p.iLibState, 1);
  // A mesh without places and a null pointer both give 0 rather than an empty success.
  m[0].alWord[2] = 0;
  EXPECT_EQ(KQPF_LoadMeshPoiBuf(m.data()), 0);
  EXPECT_EQ(KQPF_LoadMeshPoiBuf(nullptr), 0);
}

TEST_F(PoiLib, OversizedOrMisplacedAreasAreRefusedAlone) {
  struct Case {
    const char* name;
    uint32_t headField;  // offset in the area head of 1201
    uint32_t value;
  };
  // The cases come in pairs around the limits of 500000 places and 0x500000 (5242880) name bytes.
  // 600000 places and 6000000 bytes break a limit outright, while 400000 places and a name end at
  // 100000 pass it and must be caught against the file. 7000 meshes exceed the limit of 6000.
  const Case cases[] = {
      {"600000 places", 4, 600000},
      {"index words beyond the file", 4, 400000},
      {"name block of 6 MB", 20, 6000000},
      {"name block beyond the file", 20, 100000},
      {"names ending before they start", 16, 0xFFFFFFF0},
      {"7000 meshes", 0, 7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write(pf::SampleLibrary(0)));
    const pf::CityLayout& city = City(120100);
    // The mesh count is a 16-bit field, so a 32-bit patch would also overwrite the two bytes after
    // it.
    if (c.headField == 0) {
      std::vector<uint8_t> b = kq::testing::ReadFile(city.file);
      kqnav::EncodeU16(&b[city.headOff], static_cast<uint16_t>(c.value));
      ASSERT_TRUE(kq::testing::WriteFile(city.file, b));
    } else {
      Patch32(city.file, city.headOff + c.headField, c.value);
    }
    ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
    g_ul32ErrorCode = 0;
    const int r = KQPF_CheckAdminCode(120100, 1);
    EXPECT_EQ(r, 0);
    // Names that end before they start must fail too, but the error word is left open for that
    // case.
    if (c.headField != 16) {
      EXPECT_EQ(g_ul32ErrorCode, 0x6020006u);
    }
    EXPECT_EQ(g_stPoiParams.iLibState, 1);
    EXPECT_EQ(g_stPoiParams.lCurAdmin, 0);
    EXPECT_EQ(KQPF_CheckAdminCode(110100, 1), 100) << "other cities still load";
    // The library is released before the next pass rewrites its files, and the recorded layout is
    // emptied with it.
    KQPF_RelLibPOI();
    layout_.clear();
  }
}

TEST_F(PoiLib, OversizedRoadBlockIsRefused) {
  ASSERT_TRUE(Write(pf::SampleLibrary(0)));
  const pf::CityLayout& city = City(110100);
  // 1000000 crossings of 12 bytes would need 12000000 bytes, far above the 0x500000 allowed for
  // the data buffer.
  Patch32(city.file, city.roadOff + 8, 1000000);  // crossings
  ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(KQPF_CheckAdminCode(110100, 2), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x6020006u);
  EXPECT_EQ(g_stPoiParams.iLibState, 1);
  EXPECT_EQ(g_stPoiParams.iRoadNum, 0);
}

TEST_F(PoiLib, PerCityFilesOpenWhenTheCityChanges) {
  ASSERT_TRUE(Write(pf::SampleLibrary(3)));
  // The file goes missing before the library is opened, yet opening succeeds, because a city's
  // file is opened only when that city becomes current.
  ASSERT_EQ(std::remove((root_ + "TIAN1201/allpoi.pdt").c_str()), 0);
  ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
  POIPARAMS& p = g_stPoiParams;
  EXPECT_EQ(p.fpPdtFile, nullptr);
  EXPECT_EQ(KQPF_GetAreaDataFlag(120100), 0);
  EXPECT_EQ(KQPF_CheckAdminCode(110100, 1), 100);
  EXPECT_NE(p.fpPdtFile, nullptr);
  EXPECT_EQ(p.iIndexCap, 5);
  g_ul32ErrorCode = 0;
  // The failed switch has already closed the previous city's file, so no file stays open and no
  // city is current. The next valid code recovers from there.
  EXPECT_EQ(KQPF_CheckAdminCode(120100, 1), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x6020001u);
  EXPECT_EQ(p.fpPdtFile, nullptr);
  EXPECT_EQ(p.lCurAdmin, 0);
  EXPECT_EQ(KQPF_CheckAdminCode(110200, 1), 100);
}

TEST_F(PoiLib, PerProvinceFilesServeEveryCityOfTheProvince) {
  ASSERT_GT(Open(pf::SampleLibrary(2)), 0);
  EXPECT_EQ(KQPF_CheckAdminCode(110200, 1), 100);
  EXPECT_EQ(g_stPoiParams.iIndexCap, 1);
  EXPECT_EQ(KQPF_CheckAdminCode(120100, 1), 100);
  EXPECT_EQ(g_stPoiParams.iIndexCap, 2);
}

TEST_F(PoiLib, UserLibraryLoadsIntoBuffersAtItsMaxima) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  pf::Library user = pf::SampleLibrary(0);
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  USERPARAMS& u = g_stUserParams;
  EXPECT_EQ(PUSER_CheckAdminCode(110000, 1), 10000);
  EXPECT_EQ(PUSER_CheckAdminCode(120100, 1), 100);
  // City 120100 has only two places, but the buffers already have room for the largest area: 16
  // name bytes, 5 places and 2 meshes. That is why later switches never move them.
  EXPECT_EQ(u.iDataBufSize, 16);
  EXPECT_EQ(u.iIndexCap, 5);
  EXPECT_EQ(u.iMeshCap, 2);
  EXPECT_EQ(u.stAreaHead.iPoiCount, 2);
  const unsigned char* buf = u.pDataBuf;
  EXPECT_EQ(PUSER_CheckAdminCode(110100, 1), 100);
  EXPECT_EQ(u.pDataBuf, buf) << "allocated once";
  EXPECT_EQ(PUSER_CheckAdminCode(110000, 1), 10000);
  EXPECT_EQ(u.pDataBuf, buf) << "a province keeps the user buffers";
  EXPECT_EQ(PUSER_GetMemBufSize(), 700 + 14 * 10 + 26 * 2 + 12 * 10 + 16 + 3 * 5 + 100 * 2 +
                                       198656 + 12288 + 4800 + 112 * 7);

  // An area above the library's maxima is refused; the user library stays ready.
  PUSER_RelLibPOI();
  // The declared maximum is now below the five places of 110100 but still covers the two of
  // 120100.
  user.maxPoiNum = 3;
  ASSERT_TRUE(pf::WriteUserLibrary(user_, user));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  g_ul32ErrorCode = 0;
  EXPECT_EQ(PUSER_CheckAdminCode(110100, 1), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x6020006u);
  EXPECT_EQ(u.iLibState, 1);
  EXPECT_EQ(PUSER_CheckAdminCode(120100, 1), 100);
}

TEST_F(PoiLib, UserMeshLoad) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  std::vector<pf::CityLayout> lay;
  ASSERT_TRUE(pf::WriteUserLibrary(user_, pf::SampleLibrary(0), &lay));
  ASSERT_GT(PUSER_InitLibPOI(user_.c_str()), 0);
  // The user mesh load works straight after opening, with no area made current first.
  std::vector<POIMESHINFO> m = MeshPair(lay[0].file, lay[0].meshOffs[1]);
  EXPECT_EQ(PUSER_LoadMeshPoiBuf(m.data()), 1);
  EXPECT_EQ(g_stUserParams.pstMeshList[0].alWord[2], 3);
  m[0].alWord[2] = 6;  // more than the user library's index capacity
  EXPECT_EQ(PUSER_LoadMeshPoiBuf(m.data()), 0);
  EXPECT_EQ(g_stUserParams.iLibState, 1);
}

TEST_F(PoiLib, MemoryEstimateFollowsTheBuffers) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  const POIPARAMS& p = g_stPoiParams;
  // The sizes are read through the reference at each call, so the same formula serves before and
  // after the city is loaded.
  auto expected = [&] {
    return 768 + 14 * 10 + 26 * 2 + 12 * 10 + p.iDataBufSize + 3 * p.iIndexCap + 100 * p.iMeshCap +
           198656 + 12288 + 4800 + 2640 + 112 * 7 + 132 * 3 + 8192;
  };
  EXPECT_EQ(KQPF_GetMemBufSize(), expected());
  ASSERT_EQ(KQPF_CheckAdminCode(110100, 1), 100);
  EXPECT_EQ(KQPF_GetMemBufSize(), expected());
  // The same sum in plain numbers, so a wrong size field cannot hide by changing both sides: 16
  // name bytes, 3 for each of 5 places and 100 for each of 2 meshes.
  EXPECT_EQ(KQPF_GetMemBufSize(),
            768 + 140 + 52 + 120 + 16 + 15 + 200 + 198656 + 12288 + 4800 + 2640 + 784 + 396 + 8192);
  KQPF_RelLibPOI();
  EXPECT_EQ(KQPF_GetMemBufSize(), 0);
}

TEST_F(PoiLib, AreaBufferSizeLimits) {
  ASSERT_GT(Open(pf::SampleLibrary(0)), 0);
  POIPARAMS& p = g_stPoiParams;
  struct Case {
    int32_t data, index, mesh, result;
  };
  // Accepted are 0 to 0x500000 data bytes, 1 to 500000 index words and 1 to 6000 meshes. The
  // refused cases come last because a refusal here drops iLibState to 0, unlike a refused area
  // load, which leaves the library ready.
  const Case cases[] = {
      {0, 1, 1, 1}, {0x500000, 500000, 6000, 1}, {0x500001, 1, 1, 0}, {-1, 1, 1, 0},
      {0, 0, 1, 0}, {0, 500001, 1, 0},           {0, 1, 0, 0},        {0, 1, 6001, 0}};
  for (const Case& c : cases) {
    KQPF_AreaMemFree();
    p.iDataBufSize = c.data;
    p.iIndexCap = c.index;
    p.iMeshCap = c.mesh;
    EXPECT_EQ(KQPF_AreaMemMalloc(), c.result) << c.data << " " << c.index << " " << c.mesh;
    EXPECT_EQ(p.iLibState, c.result);
  }
}

// Every byte of the city's data flipped, and the file cut short at every length: the loads
// succeed or fail with an error word, and never read outside their buffers.
TEST_F(PoiLib, DamagedPlaceFilesFailCleanly) {
  ASSERT_TRUE(Write(pf::SampleLibrary(0)));
  const pf::CityLayout city = City(110100);
  const std::vector<uint8_t> good = kq::testing::ReadFile(city.file);
  // The head of the next city marks the end of the data of 110100.
  const uint32_t end = City(110200).headOff;
  // An ASSERT inside the lambda leaves only the lambda, so the loops below go on with the next
  // damaged file.
  auto exercise = [&](const std::vector<uint8_t>& b) {
    ASSERT_TRUE(kq::testing::WriteFile(city.file, b));
    ASSERT_GT(KQPF_InitLibPOI(root_.c_str()), 0);
    g_ul32ErrorCode = 0;
    const int r1 = KQPF_CheckAdminCode(110100, 1);
    if (r1 == 0) {
      EXPECT_EQ(g_stPoiParams.lCurAdmin, 0);
    }
    EXPECT_EQ(g_stPoiParams.iLibState, 1);
    // With 110100 still current the next call could answer 10000 without reading anything, so the
    // code is cleared to force a fresh load.
    g_stPoiParams.lCurAdmin = 0;
    KQPF_CheckAdminCode(110100, 2);
    EXPECT_EQ(g_stPoiParams.iLibState, 1);
    g_stPoiParams.lCurAdmin = 0;
    if (KQPF_CheckAdminCode(110100, 3) == 100) {
      // The offsets come from the undamaged layout, but the records are read from the damaged
      // file, so counts and name offsets can hold anything. The results are not checked, since
      // either outcome is allowed.
      for (uint32_t off : city.meshOffs) {
        std::vector<POIMESHINFO> m = MeshPair(city.file, off);
        KQPF_LoadMeshPoiBuf(m.data());
      }
    }
    KQPF_RelLibPOI();
  };
  for (uint32_t at = 112; at < end; ++at) {
    // The lowest and the highest bit give a small and a large error: a byte of 5 becomes 4 or 133.
    for (uint8_t mask : {0x01, 0x80}) {
      std::vector<uint8_t> b = good;
      b[at] ^= mask;
      exercise(b);
    }
  }
  // Length 0 is an empty place file; even then the library itself must open, and only the city
  // loads may fail.
  for (uint32_t len = 0; len < end; len += 3) {
    exercise(std::vector<uint8_t>(good.begin(), good.begin() + len));
  }
}

}  // namespace
