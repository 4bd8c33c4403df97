/*
 * Sets up the engine tests and runs searches in them. PointFrom makes records at exact distances,
 * CamDb writes them into its folder and keeps the engine open while it lives, and Search queries
 * that engine. The QEV calls take no handle, so a Search depends on a CamDb being alive.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "camalert/safe_data.h"
#include "camalert/safe_search.h"
#include "fixture_writer.h"

namespace camtest {

SafeData PointFrom(int lon, int lat, double bearing, int metres, uint8_t kind, uint8_t speed,
                   int16_t angle) {
  int x = 0, y = 0;
  // A miss is recorded without stopping the test; the point then sits at 0, 0.
  EXPECT_TRUE(camalert::fixture::PointAt(lon, lat, bearing, metres, &x, &y))
      << "no point " << metres << " m at " << bearing;
  return SafeData{kind, speed, angle, x, y};
}

CamDb::CamDb(const std::vector<SafeData>& points, const std::string& version) {
  EXPECT_TRUE(camalert::fixture::WriteSafeDataFile(m_dir.file("safedata.pat"), points, version));
  m_init = QEV_Initialize(dir().c_str());
}

// The body runs before m_dir is destroyed, so the engine closes first.
CamDb::~CamDb() { QEV_Final(); }

Fix Search(int lon, int lat, int course, double speed, int mode) {
  static char store[kSentenceCount][kSentenceSize];
  char* bufs[kSentenceCount];
  for (int i = 0; i < kSentenceCount; ++i) bufs[i] = store[i];
  int nearby = 0;
  SafeData* marks = nullptr;
  MarkSafeData* list = nullptr;
  Fix fix;
  fix.count = QEV_SearchInDataWithString(lon, lat, static_cast<int16_t>(course), speed, &nearby,
                                         mode, bufs, &marks, &list);
  // Every slot is copied, not just the first count, since the next call reuses the static buffers.
  for (int i = 0; i < kSentenceCount; ++i) fix.sentences.emplace_back(store[i]);
  return fix;
}

std::string Gbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string in = utf8;
  std::string out(in.size() * 2 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1));
  iconv_close(cd);
  // ol is the space left over: a 3-byte character gets 10 bytes, leaves 8 and keeps 2.
  out.resize(out.size() - ol);
  return out;
}

}  // namespace camtest
