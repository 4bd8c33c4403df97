// Message files and editing through the engine with C++ fakes of the Java-side services: the
// segment layout, save and load round trips, the reader's checks, strokes and the coding budget,
// object limits, and the background and template properties.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_message.h"
#include "message_fakes.h"
#include "zqv_fixture.h"

namespace {

using namespace zqvtest;

// Positions of message segments in a file: (length field, sequence).
std::vector<std::pair<int, int>> Segments(const Bytes& f) {
  // Walks the FF E2 segments that follow the fixed prefix and stops at the first other marker, so
  // the picture tables at the end of a file are not counted. A file with nothing behind the prefix
  // gives an empty list.
  std::vector<std::pair<int, int>> out;
  size_t pos = kZqvExifPrefixSize;
  while (pos + 4 < f.size() && f[pos] == 0xFF && f[pos + 1] == 0xE2) {
    const int len = f[pos + 2] << 8 | f[pos + 3];
    // Offset 8 is the sequence byte: two marker bytes, two length bytes and four more come before
    // it.
    out.emplace_back(len, f[pos + 8]);
    // The length field counts its own two bytes but not the marker, hence the extra 2. A one-byte
    // payload has length 8 and takes 10 bytes in the file.
    pos += 2 + len;
  }
  return out;
}

// The length field holds at most 0xFFFF and 7 of that is overhead, so a segment carries up to
// 65528 payload bytes. One byte more opens a second segment with length 8 and sequence 1, and an
// empty block writes no segment at all.
TEST(MessageFileWriter, BlocksSplitIntoSegmentsAtTheLengthLimit) {
  kq::testing::TempDir dir;
  const struct {
    uint32_t length;
    std::vector<std::pair<int, int>> segments;
  } rows[] = {
      {0, {}},
      {1, {{8, 0}}},
      {65528, {{0xFFFF, 0}}},
      {65529, {{0xFFFF, 0}, {8, 1}}},
  };
  for (const auto& row : rows) {
    const std::string path = dir.file("seg.bin");
    QORPF_FILE f{};
    ASSERT_NE(QorPF_FileOpen(path.c_str(), "wb", &f), nullptr);
    QorPF_FileWrite(g_ZQVHand_Writing_Exif_Header, kZqvExifPrefixSize, &f);
    Bytes data(row.length, 0x5A);
    // The writer takes the sequence number by pointer and leaves it at the next free one, so later
    // blocks can go on counting. From 0 it therefore ends up equal to the number of segments
    // written.
    uint8_t seq = 0;
    EXPECT_EQ(qorZQV_WriteZQVDataInFile(data.data(), row.length, &seq, &f), 1);
    QorPF_FileClose(&f);
    const Bytes file = kq::testing::ReadFile(path);
    EXPECT_EQ(Segments(file), row.segments) << row.length;
    EXPECT_EQ(seq, row.segments.size());
    // Each segment costs 9 bytes beyond its data: the two marker bytes plus the 7 that the length
    // field counts. For 65529 bytes that is 18 in all.
    EXPECT_EQ(file.size(), kZqvExifPrefixSize + row.length + 9 * row.segments.size());
  }
}

TEST(MessageFile, SavedMessageHasTheLayoutAndLoadsIntoAFreshContextEqual) {
  Message m;
  m.Stroke({{10, 10}, {40, 30}, {60, 90}, {100, 120}, {130, 20}, {150, 150}, {10, 200}});
  m.Stroke({{200, 10}, {20, 220}, {120, 120}, {5, 5}, {30, 60}, {90, 90}, {230, 230}});
  const std::string path = m.dir.file("msg.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;
  // The two strokes modified the message, and a successful save clears that state.
  EXPECT_EQ(QorZQV_IsMsgModified(m.ctx), 0);

  const Bytes file = kq::testing::ReadFile(path);
  ASSERT_GT(file.size(), kZqvExifPrefixSize);
  EXPECT_TRUE(
      std::equal(file.begin(), file.begin() + kZqvExifPrefixSize, g_ZQVHand_Writing_Exif_Header));
  const auto segs = Segments(file);
  ASSERT_EQ(segs.size(), 2u);  // no background, user image or memo: header and coded objects
  // The header block is 48 bytes and the length field adds 7, so the first segment reads 55 with
  // sequence 0.
  EXPECT_EQ(segs[0], std::make_pair(48 + 7, 0));
  EXPECT_EQ(segs[1].second, 1);
  const Bytes tables = zqvfix::Tables(zqvfix::MinimalJpeg());
  // Compared from the back, so the test needs no offset for where the coded objects end. The file
  // must finish with exactly the picture's table bytes.
  EXPECT_TRUE(std::equal(tables.rbegin(), tables.rend(), file.rbegin()));
  // These three tests return 0 for yes and a nonzero code for no, the reverse of the save and load
  // calls, which return 1 on success.
  EXPECT_EQ(QorZQV_IsZQVJPEGExifFile(nullptr, &info), 0);
  EXPECT_EQ(QorZQV_IsZQVJPEGFile(nullptr, &info), 0);
  EXPECT_EQ(QorZQV_IsZQVClipFile(nullptr, &info), 0);

  ZQV_CONTEXT* other = QorZQV_Open(nullptr);
  const ZQV_RECT r{0, 240, 0, 240};
  ASSERT_EQ(QorZQV_TotalLoadEncodingFile(other, App(), &info, &r), 1) << other->m_nErrorCode;
  Message view;  // for its object walk only
  // Message has the object walk but builds its own context, so the loaded one is swapped in for
  // the comparison. The second swap puts both back, and `other` is again the loaded context when
  // it is closed.
  std::swap(view.ctx, other);
  const auto a = m.Objects(), b = view.Objects();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->m_eType, b[i]->m_eType);
    EXPECT_EQ(a[i]->m_TPoint.m_nPointNum, b[i]->m_TPoint.m_nPointNum);
  }
  // A context filled by the encoding load accepts new strokes. The viewer below, filled by the
  // decoding call from the same file, refuses them with error 5.
  EXPECT_EQ(QorZQV_EncodeStrokeStart(view.ctx, App()), 1);
  std::swap(view.ctx, other);
  QorZQV_Close(other, App());

  // Opened for viewing only, editing refuses to start.
  ZQV_CONTEXT* viewer = QorZQV_Open(nullptr);
  ASSERT_EQ(QorZQV_TotalDecodingJPEGFile(viewer, App(), &info, &r), 1) << viewer->m_nErrorCode;
  EXPECT_EQ(QorZQV_EncodeStrokeStart(viewer, App()), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(viewer), 5u);
  QorZQV_Close(viewer, App());
}

TEST(MessageFile, BothCodingMethodsRoundTripEveryObjectKind) {
  for (int method : {0, 1}) {
    Message m(method);
    m.Stroke({{10, 10}, {40, 30}, {60, 90}, {100, 120}});
    ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_DIAGRAM), 1);
    ASSERT_EQ(QorZQV_SetCurObjectColor(m.ctx, App(), 10, 20, 30), 1);
    // Rectangles give both ends of one axis and then both ends of the other, here 100 to 160 and
    // 100 to 140.
    const ZQV_RECT dr{100, 160, 100, 140};
    ASSERT_EQ(QorZQV_EncodeNewDiagram(m.ctx, App(), &dr, 4, 0, 0), 1) << m.ctx->m_nErrorCode;
    ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_TEXT), 1);
    // Text and font name are 16-bit units without a terminator, so the call gets their lengths, 2
    // and 1, separately.
    const uint16_t text[] = {'h', 'i'}, font[] = {'s'};
    const ZQV_RECT tr{30, 50, 40, 50};
    ASSERT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &tr, 1, text, 2, font, 1, 0, 0), 1)
        << m.ctx->m_nErrorCode;
    // Index 5 needs no memo file to save. Index 13 does, as the tests below show.
    QorZQV_SetBGMIndex(m.ctx, 5);
    const std::string path = m.dir.file("m.jpg");
    const CodingFileInfo info = Info(path);
    ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;

    Message loaded(method);
    const ZQV_RECT r{0, 240, 0, 240};
    ASSERT_EQ(QorZQV_TotalLoadEncodingFile(loaded.ctx, App(), &info, &r), 1)
        << loaded.ctx->m_nErrorCode;
    EXPECT_EQ(loaded.ctx->m_THeader.m_TCoding.m_cCompressMethod, method);
    EXPECT_EQ(QorZQV_GetBGMIndex(loaded.ctx), 5);
    const auto a = m.Objects(), b = loaded.Objects();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i]->m_eType, b[i]->m_eType) << i;
      EXPECT_EQ(a[i]->m_cStyle, b[i]->m_cStyle) << i;
      EXPECT_EQ(a[i]->m_nColorR, b[i]->m_nColorR) << i;
      EXPECT_EQ(a[i]->m_TPoint.m_nPointNum, b[i]->m_TPoint.m_nPointNum) << i;
      for (int k = 0; k < a[i]->m_TPoint.m_nPointNum; ++k) {
        EXPECT_EQ(a[i]->m_TPoint.m_pX[k], b[i]->m_TPoint.m_pX[k]);
        EXPECT_EQ(a[i]->m_TPoint.m_pY[k], b[i]->m_TPoint.m_pY[k]);
      }
      EXPECT_EQ(a[i]->m_TText.m_nTextLength, b[i]->m_TText.m_nTextLength) << i;
    }
  }
}

// Each optional part of a message gets its own block, so this save has to produce six segments
// where a plain message has two. The second message then has to rebuild the background, the image
// file and the memo file from those blocks alone.
TEST(MessageFile, BackgroundUserImageAndVoiceMemoTravelInTheirBlocks) {
  Message m;
  Bytes raw(240 * 240 * 3, 70);
  ASSERT_EQ(QorZQV_SetBackgroundRawImage(m.ctx, App(), raw.data(), 240, 240, 24, 1), 1)
      << m.ctx->m_nErrorCode;
  EXPECT_EQ(QorZQV_GetBackgroundStyle(m.ctx), 4);
  ASSERT_NE(m.ctx->m_TPageData.m_TDrawing.m_pBackgroundBuf, nullptr);
  EXPECT_EQ(m.ctx->m_TPageData.m_TDrawing.m_pBackgroundBuf[0], 70);
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_STAMP), 1);
  const ZQV_RECT r{10, 130, 10, 130};
  // The service fake uses this number for the picture it supplies, which is why the image file
  // read back below is 64 bytes of 9. It is shared by all messages, so it goes back to 0 right
  // after the stamp.
  Services::pictureId = 9;
  ASSERT_EQ(QorZQV_EncodeNewStamp(m.ctx, App(), &r, 1, 2, 0, 0, 0), 1) << m.ctx->m_nErrorCode;
  Services::pictureId = 0;
  QorZQV_SetBGMIndex(m.ctx, 13);
  // The name is the message's temporary file key followed by a fixed ending, put together from the
  // key for the loaded message below. A name with another key would not be found and the save
  // would fail.
  const std::string memo = m.dir.file("7EmbededZQVAudioMemo.3gp");
  ASSERT_TRUE(kq::testing::WriteFile(memo, Bytes(300, 0x33)));
  const std::string path = m.dir.file("m.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;
  // Header, objects, background, image length, image, memo.
  EXPECT_EQ(Segments(kq::testing::ReadFile(path)).size(), 6u);

  // Loaded by another message, whose temporary files are written from the blocks.
  Message loaded;
  const ZQV_RECT full{0, 240, 0, 240};
  ASSERT_EQ(QorZQV_TotalLoadEncodingFile(loaded.ctx, App(), &info, &full), 1)
      << loaded.ctx->m_nErrorCode;
  char image[600];
  ASSERT_EQ(qorZQV_MakeUserImageTempFileName(loaded.ctx, 1, image, sizeof image), 1);
  const std::string loadedMemo = loaded.dir.file(
      std::to_string(QorZQV_GetTempFileNameKey(loaded.ctx)) + "EmbededZQVAudioMemo.3gp");
  EXPECT_EQ(QorZQV_GetBackgroundStyle(loaded.ctx), 4);
  // The pixels set above were all 70, so 90 cannot be a copy of them: the buffer was filled by the
  // load.
  EXPECT_EQ(loaded.ctx->m_TPageData.m_TDrawing.m_pBackgroundBuf[0], 90);
  EXPECT_EQ(kq::testing::ReadFile(image), Bytes(64, 9));
  EXPECT_EQ(kq::testing::ReadFile(loadedMemo), Bytes(300, 0x33));
  EXPECT_EQ(QorZQV_GetBGMIndex(loaded.ctx), 13);
  ASSERT_EQ(loaded.Objects().size(), 1u);
  // The image number is stored in compacted form, and the first image in use gets 0.
  EXPECT_EQ(loaded.Objects()[0]->m_cAdditionalID, 0);
}

// Every truncation and single-bit flip of a saved message through the loader and the prefix
// test: each either loads or fails cleanly (the sanitizer build checks the memory side).
TEST(MessageFile, TruncatedAndBitFlippedFilesFailCleanly) {
  Message m;
  m.Stroke({{10, 10}, {40, 30}, {60, 90}, {100, 120}});
  const std::string path = m.dir.file("m.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1);
  const Bytes good = kq::testing::ReadFile(path);
  const std::string damaged = m.dir.file("d.jpg");
  const CodingFileInfo dinfo = Info(damaged);
  const ZQV_RECT r{0, 240, 0, 240};
  // The load result is deliberately not checked, because some damage still leaves a loadable file.
  // What must hold is that the context can be closed after either outcome and that the prefix test
  // answers 0 or 3, nothing else.
  auto load = [&](const Bytes& bytes) {
    ASSERT_TRUE(kq::testing::WriteFile(damaged, bytes));
    ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
    QorZQV_TotalLoadEncodingFile(ctx, App(), &dinfo, &r);
    QorZQV_Close(ctx, App());
    const int prefix = QorZQV_IsZQVJPEGExifFile(nullptr, &dinfo);
    EXPECT_TRUE(prefix == 0 || prefix == 3);
  };
  // Truncation lengths start at 0, so the empty file is covered, and rise in steps of 7 to keep
  // the run short.
  for (size_t n = 0; n < good.size(); n += 7) load(Bytes(good.begin(), good.begin() + n));
  // 13 shares no factor with 8, so the flips move through all eight bit positions: 0, 5, 2, 7, 4,
  // 1, 6, 3 and round again.
  for (size_t bit = 0; bit < good.size() * 8; bit += 13) {
    Bytes b = good;
    // Bit 13, for example, is byte 1 with mask 0x20.
    b[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    load(b);
  }
}

TEST(MessageFile, PrefixTestReadsOnlyWhatItMust) {
  kq::testing::TempDir dir;
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("short.jpg"), Bytes(100, 0xFF)));
  ASSERT_TRUE(kq::testing::WriteFile(dir.file("prefix.jpg"), zqvfix::Prefix()));
  // The paths stay in local strings that outlive the file infos built from them.
  const std::string s = dir.file("short.jpg"), p = dir.file("prefix.jpg"),
                    missing = dir.file("none");
  CodingFileInfo shortInfo = Info(s), prefixInfo = Info(p), typeOne = Info(missing, 1),
                 noName{0, nullptr};
  EXPECT_EQ(QorZQV_IsZQVJPEGExifFile(nullptr, &shortInfo), 3);
  EXPECT_EQ(QorZQV_IsZQVJPEGExifFile(nullptr, &prefixInfo), 3);  // must be longer than the prefix
  // An info of type 1 is refused with the same code 3 as a file with the wrong contents, while a
  // null name or a null info gives 26.
  EXPECT_EQ(QorZQV_IsZQVJPEGExifFile(nullptr, &typeOne), 3);
  EXPECT_EQ(QorZQV_IsZQVJPEGExifFile(nullptr, &noName), 26);
  EXPECT_EQ(QorZQV_IsZQVJPEGExifFile(nullptr, nullptr), 26);
}

// Calls the append step directly on a picture that already exists. The failure comes after writing
// has begun, so the old bytes survive only if the new file is built elsewhere and put in place at
// the end.
TEST(MessageFile, AFailedWriteLeavesThePictureWhole) {
  Message m;
  m.Stroke({{10, 10}, {40, 30}, {60, 90}, {100, 120}});
  const std::string path = m.dir.file("msg.jpg");
  const Bytes old = zqvfix::MinimalJpeg({1, 2, 3});
  ASSERT_TRUE(kq::testing::WriteFile(path, old));
  // The voice memo is due but its file is missing: the writer stops after it began.
  QorZQV_SetBGMIndex(m.ctx, 13);
  // The append writes what this call has coded, so it must come first.
  qorZQV_ZQVData_Encoding_All(m.ctx);
  EXPECT_EQ(qorZQV_AppendZQVDataInJPEG(m.ctx, App(), path.c_str(), 1), 0);
  EXPECT_EQ(kq::testing::ReadFile(path), old);
  for (const auto& e : std::filesystem::directory_iterator(m.dir.file("")))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// Pictures the application's JPEG service may leave behind when it fails or misbehaves.
int PictureHalfWrittenThenFailed(void*, const char* path, const uint8_t*, int, int, int, int, int) {
  // Leaves ten bytes of rubbish in the file and then reports failure with a nonzero code; 0 is
  // this service's success value.
  kq::testing::WriteFile(path, Bytes(10, 0xAB));
  return 16;
}
int PictureWithoutTables(void*, const char* path, const uint8_t*, int, int, int, int, int) {
  // Reports success for a picture that is only a start and an end marker, so the engine has to
  // notice by itself that there are no tables to append.
  return kq::testing::WriteFile(path, Bytes{0xFF, 0xD8, 0xFF, 0xD9}) ? 0 : 1;
}

TEST(MessageFile, AFailedSaveLeavesTheEarlierFileWhole) {
  // The rows break the save at different points. Captureless lambdas convert to the plain function
  // pointer, so each row can change either the callbacks or the message it is given.
  const struct {
    const char* what;
    void (*breakIt)(Message&);
  } rows[] = {
      {"the picture service fails after writing some of it",
       [](Message&) {
         QorZQV_SetCallback_SaveJPEGFileWithLimitSizeVoid(PictureHalfWrittenThenFailed);
       }},
      {"the picture has no tables",
       [](Message&) { QorZQV_SetCallback_SaveJPEGFileWithLimitSizeVoid(PictureWithoutTables); }},
      {"the voice memo is missing", [](Message& m) { QorZQV_SetBGMIndex(m.ctx, 13); }},
  };
  for (const auto& row : rows) {
    Message m;
    // The output has a folder of its own, apart from the message's temporary files, so that the
    // listing at the end can demand exactly one name.
    kq::testing::TempDir out;
    const std::string path = out.file("msg.jpg");
    const CodingFileInfo info = Info(path);
    m.Stroke({{10, 10}, {40, 30}, {60, 90}});
    ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;
    const Bytes first = kq::testing::ReadFile(path);

    // The second stroke makes the message differ from the file on disk. Otherwise a save that
    // wrongly replaced the file could go unnoticed.
    m.Stroke({{100, 100}, {140, 130}});
    row.breakIt(m);
    EXPECT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 0) << row.what;
    EXPECT_NE(QorZQV_GetErrorCode(m.ctx), 0u) << row.what;
    EXPECT_EQ(kq::testing::ReadFile(path), first) << row.what;
    EXPECT_EQ(QorZQV_IsZQVJPEGFile(nullptr, &info), 0) << row.what;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out.path()))
      names.push_back(e.path().filename().string());
    // An exact list catches both a lost message file and any leftover, whatever its name.
    EXPECT_EQ(names, std::vector<std::string>{"msg.jpg"}) << row.what;
    // The callbacks are set without a context and would stay broken for the next row, whose first
    // save has to succeed.
    Services::Install();
  }
}

TEST(MessageFile, MessagesWithoutObjectsLoadWithBothCodingMethods) {
  for (int method : {0, 1}) {
    Message m(method);
    // Blue is 230, unlike the other two components, so the check after loading would show a
    // swapped or missing colour.
    ASSERT_EQ(QorZQV_SetBackgroundColor(m.ctx, App(), 10, 120, 230, 0), 1);
    const std::string path = m.dir.file("empty.jpg");
    const CodingFileInfo info = Info(path);
    ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << method;
    // Without compression no object codes no byte: the header is the whole payload.
    EXPECT_EQ(Segments(kq::testing::ReadFile(path)).size(), method == 0 ? 1u : 2u) << method;
    EXPECT_EQ(QorZQV_IsZQVJPEGFile(nullptr, &info), 0) << method;
    EXPECT_EQ(QorZQV_IsZQVClipFile(nullptr, &info), 0) << method;

    ZQV_CONTEXT* back = QorZQV_Open(nullptr);
    const ZQV_RECT r{0, 240, 0, 240};
    EXPECT_EQ(QorZQV_TotalLoadEncodingFile(back, App(), &info, &r), 1)
        << method << " " << back->m_nErrorCode;
    EXPECT_EQ(QorZQV_GetTotalObjectNum(back), 0) << method;
    EXPECT_EQ(QorZQV_GetBackgroundColorB(back), 230) << method;
    // The viewing load runs on the context that the editing load has just filled, so a second load
    // into a used context has to work as well.
    EXPECT_EQ(QorZQV_TotalDecodingJPEGFile(back, App(), &info, &r), 1) << method;
    QorZQV_Close(back, App());
  }
}

TEST(MessageFile, SaveOverBudgetFailsAndWritesNothing) {
  Message m(1);
  m.Stroke({{10, 10}, {40, 30}, {60, 90}, {100, 120}});
  // The budget is set directly and after the stroke, so drawing succeeds and it is the save that
  // runs into the limit, with error 9.
  m.ctx->m_TPageData.m_TCoding.m_nCodingByteBudget = 2;
  const std::string path = m.dir.file("msg.jpg");
  const CodingFileInfo info = Info(path);
  EXPECT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 9u);
  // ReadFile gives no bytes for a file that was not created, so empty here means that nothing was
  // written.
  EXPECT_TRUE(kq::testing::ReadFile(path).empty());
  const CodingFileInfo typeOne = Info(path, 1);
  m.ctx->m_TPageData.m_TCoding.m_nCodingByteBudget = 9000;
  // With room in the budget the same message codes successfully. An info of type 1 codes without
  // writing, so the size is known while the path stays empty.
  EXPECT_EQ(QorZQV_TotalEndEncoding(m.ctx, App(), &typeOne), 1);
  EXPECT_GT(QorZQV_GetFinalCodeByteSize(m.ctx), 0);
  EXPECT_TRUE(kq::testing::ReadFile(path).empty());
}

// A message file with a header of the given settings and a coded block of `code` bytes.
Bytes FileWith(void (*edit)(ZQV_HEADER&), const Bytes& code, const Bytes& tail = {}) {
  ZQV_HEADER h{};
  qorZQV_InitPageHeader(&h);
  h.m_cPageNum = 1;
  // The bit count matches the code by default: 20 bytes give 160 bits.
  h.m_TCoding.m_nCodeBitSize = static_cast<uint32_t>(code.size() * 8);
  // The edit runs after the valid settings, so a caller can spoil one field and leave the rest
  // correct. Without an edit the header is valid.
  if (edit) edit(h);
  std::vector<Bytes> blocks{zqvfix::HeaderBytes(h), code};
  // An empty tail adds no block, so a header that promises a background or an image then has no
  // bytes to back it.
  if (!tail.empty()) blocks.push_back(tail);
  return zqvfix::MessageFile(blocks);
}

// Runs the reader on bytes in memory and returns its result. The page has to exist and decoding
// has to be started before the extraction, in the order used here.
int Extract(const Bytes& file, uint32_t* errorCode = nullptr) {
  Services::Install();
  ZQV_CONTEXT* ctx = QorZQV_Open(nullptr);
  qorZQV_CreatePage(ctx, nullptr);
  const ZQV_RECT r{0, 240, 0, 240};
  qorZQV_StartDecoding(ctx, &r);
  const int ok = qorZQV_ExtractZQVDataInJPEGMemory(ctx, App(), file.data(),
                                                   static_cast<uint32_t>(file.size()));
  // Copied out before the close, since the context is gone afterwards.
  if (errorCode) *errorCode = ctx->m_nErrorCode;
  QorZQV_Close(ctx, nullptr);
  return ok;
}

TEST(MessageFileReader, RefusesDamagedFilesAndSkipsForeignSegments) {
  const Bytes code(20, 3);
  const Bytes good = FileWith(nullptr, code);
  EXPECT_EQ(Extract(good), 1);

  // A foreign APP2 segment between message segments is skipped; the sequence goes on.
  Bytes foreign = zqvfix::Prefix();
  // Both message blocks share this counter and the foreign segment does not touch it, so the
  // blocks carry 0 and 1 although a segment stands between them.
  uint8_t seq = 0;
  ZQV_HEADER h{};
  qorZQV_InitPageHeader(&h);
  h.m_cPageNum = 1;
  h.m_TCoding.m_nCodeBitSize = 160;
  zqvfix::Block(foreign, zqvfix::HeaderBytes(h), seq);
  // The contents include FF DB and FF E2, so a reader that searched for marker bytes instead of
  // stepping by the length field would go wrong here.
  zqvfix::Segment(foreign, 0xE2, {'I', 'C', 'C', 0, 9, 9, 0xFF, 0xDB, 0xFF, 0xE2});
  zqvfix::Block(foreign, code, seq);
  const Bytes tables = zqvfix::Tables(zqvfix::MinimalJpeg());
  foreign.insert(foreign.end(), tables.begin(), tables.end());
  EXPECT_EQ(Extract(foreign), 1);

  // Each row spoils one thing in an otherwise valid file. The two bit counts test different
  // limits: 4000 bits are 500 bytes where 20 are present, and 288008 bits are 36,001 bytes.
  const struct {
    const char* what;
    Bytes file;
  } bad[] = {
      {"page count 0", FileWith([](ZQV_HEADER& x) { x.m_cPageNum = 0; }, code)},
      {"page count 4", FileWith([](ZQV_HEADER& x) { x.m_cPageNum = 4; }, code)},
      {"201 user images", FileWith([](ZQV_HEADER& x) { x.m_cUserImageNum = 201; }, code)},
      {"coded bits beyond the payload",
       FileWith([](ZQV_HEADER& x) { x.m_TCoding.m_nCodeBitSize = 4000; }, code)},
      {"coded bits over the buffer",
       FileWith([](ZQV_HEADER& x) { x.m_TCoding.m_nCodeBitSize = 288008; }, code)},
      {"background past the payload", FileWith(
                                          [](ZQV_HEADER& x) {
                                            // Style 4 makes the header announce a background, here
                                            // of 1000 bytes, but no block follows the code.
                                            x.m_TBackground.m_cBackgroundStyle = 4,
                                            x.m_nBackgroundJpegSize = 1000;
                                          },
                                          code)},
      {"user image past the payload",
       FileWith([](ZQV_HEADER& x) { x.m_cUserImageNum = 1; }, code, {0xFF, 0, 0, 0})},
      {"wrong magic", FileWith([](ZQV_HEADER& x) { x.m_szMagic[0] = 'X'; }, code)},
      {"version 1", FileWith([](ZQV_HEADER& x) { x.m_cAppVersion = 1; }, code)},
      {"nothing", zqvfix::Prefix()},
  };
  for (const auto& row : bad) EXPECT_EQ(Extract(row.file), 0) << row.what;

  // Segment fields: length below 7, foreign length below 2, a segment past the end.
  Bytes shortSeg = good;
  // The length field is at offsets 2 and 3. A value of 6 cannot cover the 7 bytes that a message
  // segment needs before any data.
  shortSeg[kZqvExifPrefixSize + 2] = 0, shortSeg[kZqvExifPrefixSize + 3] = 6;
  EXPECT_EQ(Extract(shortSeg), 0);
  Bytes stuck = zqvfix::Prefix();
  // A length of 1 is less than the field itself, so no valid step forward can be derived from it.
  // The good segments that follow must not rescue the file.
  stuck.insert(stuck.end(), {0xFF, 0xE2, 0x00, 0x01});
  stuck.insert(stuck.end(), good.begin() + kZqvExifPrefixSize, good.end());
  EXPECT_EQ(Extract(stuck), 0);
  // The first segment takes 57 bytes, 48 of header and 9 of overhead, so 30 bytes end in the
  // middle of it.
  Bytes cut(good.begin(), good.begin() + kZqvExifPrefixSize + 30);
  EXPECT_EQ(Extract(cut), 0);
  Bytes outOfOrder = good;
  // The first segment must carry sequence 0; with 1 the reader refuses the file even though the
  // data is intact.
  outOfOrder[kZqvExifPrefixSize + 8] = 1;
  EXPECT_EQ(Extract(outOfOrder), 0);
}

TEST(MessageFileReader, SequenceNumbersWrapAfter256Segments) {
  // 257 one-byte segments after the header: the 257th carries 0 again.
  ZQV_HEADER h{};
  qorZQV_InitPageHeader(&h);
  h.m_cPageNum = 1;
  // One byte per segment and 256 segments: the bit count must agree with the payload for the full
  // extraction at the end.
  h.m_TCoding.m_nCodeBitSize = 256 * 8;
  Bytes f = zqvfix::Prefix();
  uint8_t seq = 0;
  zqvfix::Block(f, zqvfix::HeaderBytes(h), seq);
  for (int i = 0; i < 256; ++i) zqvfix::Block(f, {static_cast<uint8_t>(i)}, seq);
  // The counter is one byte, so 257 segments leave it at 257 - 256 = 1.
  EXPECT_EQ(seq, 1);  // 257 segments written
  const Bytes t = zqvfix::Tables(zqvfix::MinimalJpeg());
  f.insert(f.end(), t.begin(), t.end());
  uint8_t* payload = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(QorZQV_ExtractZQVDataFromJpegBuffer(f.data(), static_cast<uint32_t>(f.size()), &payload,
                                                &size),
            1);
  // The payload is the blocks joined without their 9-byte overheads, 304 bytes here. Its last
  // byte, at index 303, comes from the segment whose number had wrapped.
  EXPECT_EQ(size, 48u + 256u);
  EXPECT_EQ(payload[48 + 255], 255);
  // The extraction allocates the payload and hands it to the caller, who releases it with the
  // engine's own function.
  QorPF_MemFreeRelease(payload);
  EXPECT_EQ(Extract(f), 1);
}

TEST(MessageFileWriter, PictureTablesAreFoundByWalkingSegments) {
  // FF DB and FF D9 inside an APP1 segment before the tables are not markers.
  const Bytes jpeg = zqvfix::MinimalJpeg({0xFF, 0xDB, 0x00, 0xFF, 0xD9, 0x00});
  uint32_t begin = 0, end = 0;
  ASSERT_EQ(qorZQV_FindPictureTables(jpeg.data(), static_cast<uint32_t>(jpeg.size()), &begin, &end),
            1);
  // `end` is one past the last table byte, so the two offsets form a normal half-open range.
  EXPECT_EQ(Bytes(jpeg.begin() + begin, jpeg.begin() + end), zqvfix::Tables(zqvfix::MinimalJpeg()));
  // The end marker comes before FF DB. The walk must stop there and report no tables instead of
  // reading on.
  Bytes eoiFirst{0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xDB, 0x00, 0x02};
  EXPECT_EQ(qorZQV_FindPictureTables(eoiFirst.data(), static_cast<uint32_t>(eoiFirst.size()),
                                     &begin, &end),
            0);
}

TEST(Strokes, SamplingSmoothingAndPointLimit) {
  const struct {
    int sampling;
    std::vector<int> kept;
  } rows[] = {{0, {0, 3, 6}}, {1, {0, 2, 4, 6}}, {2, {0, 1, 2, 3, 4, 5, 6}}};
  // Of seven points, sampling 0 keeps every third, 1 every second and 2 all of them. The x values
  // run from 10 upward, so a stored x of 13 identifies point 3.
  for (const auto& row : rows) {
    Message m;
    m.ctx->m_TOption.m_eSamplingOption = row.sampling;
    ASSERT_EQ(QorZQV_EncodeStrokeStart(m.ctx, App()), 1);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(QorZQV_EncodePointData(m.ctx, App(), 10 + i, 20), 1);
    ASSERT_EQ(m.ctx->m_TPageData.m_nPointNum, row.kept.size());
    for (size_t i = 0; i < row.kept.size(); ++i)
      EXPECT_EQ(m.ctx->m_TPageData.m_pPointX[i], 10 + row.kept[i]);
  }
  Message s;
  s.ctx->m_TOption.m_eSamplingOption = 2;
  s.ctx->m_TOption.m_eSmoothingOption = 1;
  ASSERT_EQ(QorZQV_EncodeStrokeStart(s.ctx, App()), 1);
  QorZQV_EncodePointData(s.ctx, App(), 10, 10);
  QorZQV_EncodePointData(s.ctx, App(), 20, 30);
  // Smoothing stores the midpoint between the previous point and the new one: (10 + 20) / 2 = 15
  // and (10 + 30) / 2 = 20.
  EXPECT_EQ(s.ctx->m_TPageData.m_pPointX[1], 15);
  EXPECT_EQ(s.ctx->m_TPageData.m_pPointY[1], 20);

  // A full stroke buffer (9,000 points cannot be coded within any budget, so it is filled here).
  Message big;
  big.ctx->m_TOption.m_eSamplingOption = 2;
  ASSERT_EQ(QorZQV_EncodeStrokeStart(big.ctx, App()), 1);
  // Only the count is forced; no points are stored behind it. The next point must be refused with
  // error 8 before anything is written, and the count must stay as it is.
  big.ctx->m_TPageData.m_nPointNum = 9000;
  EXPECT_EQ(QorZQV_EncodePointData(big.ctx, App(), 1, 1), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(big.ctx), 8u);
  EXPECT_EQ(big.ctx->m_TPageData.m_nPointNum, 9000u);
}

// The drawing is 240 wide, so x = 240 is the first column outside. Such a point is not an error:
// the call returns 1 and the stroke ends with what it has.
TEST(Strokes, APointOutsideTheDrawingEndsTheStroke) {
  Message m;
  m.ctx->m_TOption.m_eSamplingOption = 2;
  ASSERT_EQ(QorZQV_EncodeStrokeStart(m.ctx, App()), 1);
  EXPECT_EQ(QorZQV_EncodePointData(m.ctx, App(), 240, 5), 1);  // first point: flag cleared only
  EXPECT_EQ(m.ctx->m_bStrokeStarted, 0u);
  EXPECT_EQ(QorZQV_GetTotalObjectNum(m.ctx), 0);
  ASSERT_EQ(QorZQV_EncodeStrokeStart(m.ctx, App()), 1);
  // Five points at x = 10, 15, 20, 25 and 30. The outside point that follows completes the object
  // and is not added to it, so the count stays 5.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(QorZQV_EncodePointData(m.ctx, App(), 10 + 5 * i, 10), 1);
  EXPECT_EQ(QorZQV_EncodePointData(m.ctx, App(), 240, 5), 1);
  EXPECT_EQ(QorZQV_GetTotalObjectNum(m.ctx), 1);
  EXPECT_EQ(m.Objects()[0]->m_TPoint.m_nPointNum, 5);
}

TEST(Strokes, AStrokeThatOutgrowsTheBudgetIsTakenBack) {
  Message m(0);
  m.Stroke({{10, 10}, {20, 20}});
  // Leaves 12 bytes above what the first stroke needs, so the second one starts normally and runs
  // out after some points.
  m.ctx->m_TPageData.m_TCoding.m_nCodingByteBudget =
      static_cast<uint32_t>(QorZQV_GetFinalCodeByteSize(m.ctx)) + 12;
  ASSERT_EQ(QorZQV_EncodeStrokeStart(m.ctx, App()), 1);
  int x = 50;
  while (QorZQV_EncodePointData(m.ctx, App(), x, 100) == 1) {
    // Drawing each accepted point puts pixels on the foreground, which the engine then has to
    // erase when it takes the stroke back.
    ASSERT_EQ(QorZQV_DrawLastStrokePoint(m.ctx, App()), 1);
    x += 10;
    // Keeps x inside the drawing. A point outside would end the stroke in the ordinary way, and
    // the loop must end because of the budget.
    ASSERT_LT(x, 240);
  }
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 9u);
  EXPECT_EQ(m.ctx->m_bStrokeStarted, 0u);
  EXPECT_EQ(QorZQV_GetTotalObjectNum(m.ctx), 1);
  // (55, 100) lies on the stroke taken back and must be empty again, while (15, 15) on the first
  // stroke must still be drawn.
  EXPECT_TRUE(m.IsKey(55, 100));
  EXPECT_FALSE(m.IsKey(15, 15));
}

TEST(Strokes, FreeSpaceFollowsTheCodedSize) {
  Message m;
  m.ctx->m_TPageData.m_TCoding.m_nCodingByteBudget = 9000;
  m.Stroke({{10, 10}, {20, 20}, {30, 30}});
  const int bytes = QorZQV_GetFinalCodeByteSize(m.ctx);
  // The used share is rounded down before it is subtracted: 50 coded bytes are 5000 / 9000 = 0, so
  // the free space still reads 100, and 90 bytes bring it to 99.
  EXPECT_EQ(QorZQV_GetFreeSpace(m.ctx), 100 - bytes * 100 / 9000);
  // 4,500 coded bytes against 9,000 leave half.
  m.ctx->m_TPageData.m_TCoding.m_nCodingByteBudget = static_cast<uint32_t>(bytes) * 2;
  // The budget was changed behind the engine's back, so the free space has to be recomputed before
  // it is read.
  ASSERT_EQ(qorZQV_UpdateAvailableCodingSize(m.ctx), 1);
  EXPECT_EQ(QorZQV_GetFreeSpace(m.ctx), 50);
}

TEST(NewObjects, TextLimitsAndLengths) {
  Message m;
  ASSERT_EQ(QorZQV_SetCurObjectType(m.ctx, App(), ZQV_OBJECT_TEXT), 1);
  // The array holds 130 units, so the call below with length 129 stays within it even if the text
  // is read.
  const uint16_t text[130] = {'a'};
  const uint16_t font[2] = {'f'};
  // Twenty texts are accepted, each moved by one so that no two share a rectangle. The next one
  // fails with error 11.
  for (int i = 0; i < 20; ++i) {
    const ZQV_RECT r{static_cast<int16_t>(i), static_cast<int16_t>(i + 20), 0, 10};
    ASSERT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &r, 1, text, 1, font, 1, 0, 0), 1)
        << i << " " << m.ctx->m_nErrorCode;
  }
  // A copy of the foreground, to show that the refused text has not been drawn either.
  const Bytes before(
      m.ctx->m_TPageData.m_TDrawing.m_pForeground,
      m.ctx->m_TPageData.m_TDrawing.m_pForeground + m.ctx->m_TPageData.m_TDrawing.m_nBufferSize);
  const ZQV_RECT far{100, 120, 100, 110};
  EXPECT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &far, 1, text, 1, font, 1, 0, 0), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 11u);
  EXPECT_EQ(QorZQV_GetTotalObjectNum(m.ctx), 20);
  EXPECT_TRUE(
      std::equal(before.begin(), before.end(), m.ctx->m_TPageData.m_TDrawing.m_pForeground));
  // A different code is planted first, so the 33 below must come from this call. It also shows
  // that the length is checked ahead of the count, since the message still holds twenty texts.
  m.ctx->m_nErrorCode = 9;
  EXPECT_EQ(QorZQV_EncodeNewText(m.ctx, App(), &far, 1, text, 129, font, 1, 0, 0), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 33u);

  // A message with a text is not a pen-only clip.
  const std::string path = m.dir.file("text.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(QorZQV_IsZQVClipFile(App(), &info), 38);
}

TEST(NewObjects, UserImageNumbersAreCompactedForCodingAndRestored) {
  Message m;
  // The objects are built by hand and added straight to the store, which gives them image numbers
  // with gaps without needing any picture files.
  for (int id : {3, 7}) {
    ZQV_OBJECT* o = QorZQV_ObjectData_Alloc(nullptr);
    o->m_eType = ZQV_OBJECT_STAMP;
    o->m_cStyle = 1;
    o->m_cAdditionalID = static_cast<uint8_t>(id);
    QorZQV_ObjectData_SetRect(o, 0, 60, 0, 60);
    ASSERT_EQ(QorZQV_DataMM_Add(m.ctx->m_TPageData.m_pDataMM, o), 1);
  }
  // Numbers are given out in object order, so 3 becomes 0 and 7 becomes 1. The reverse call has to
  // bring back 3 and 7 and leave the input flags at 0, or the message in memory would differ after
  // a save.
  ASSERT_EQ(qorZQV_UserImage_Indexing(m.ctx), 1);
  EXPECT_EQ(m.Objects()[0]->m_cAdditionalID, 0);
  EXPECT_EQ(m.Objects()[1]->m_cAdditionalID, 1);
  EXPECT_EQ(m.ctx->m_TPageData.m_TDrawing.m_cUserImageInUse, 2);
  ASSERT_EQ(qorZQV_UserImage_DeIndexing(m.ctx), 1);
  EXPECT_EQ(m.Objects()[0]->m_cAdditionalID, 3);
  EXPECT_EQ(m.Objects()[1]->m_cAdditionalID, 7);
  EXPECT_EQ(m.Objects()[0]->m_bObjectInputFlag, 0);
  EXPECT_EQ(m.Objects()[1]->m_bObjectInputFlag, 0);
}

TEST(MessageLifecycle, ClearingKeepsTheTemplateAndThePlaybackSettings) {
  Message m;
  EXPECT_EQ(QorZQV_IsEmpty(m.ctx), 1);
  EXPECT_EQ(QorZQV_GetCompressionRatio(m.ctx), 100);
  EXPECT_EQ(QorZQV_GetCompressionRatio(nullptr), -1);
  // The colour is part of the template for new objects and must survive the clearing, unlike the
  // background colour and music set below.
  ASSERT_EQ(QorZQV_SetCurObjectColor(m.ctx, App(), 1, 2, 3), 1);
  m.Stroke({{10, 10}, {40, 30}});
  EXPECT_EQ(QorZQV_IsEmpty(m.ctx), 0);
  QorZQV_SetBackgroundColor(m.ctx, App(), 9, 9, 9, 0);
  QorZQV_SetBGMIndex(m.ctx, 3);
  m.ctx->m_THeader.m_cAnimationMode = 2;
  m.ctx->m_THeader.m_cTurnPageOption = 5;
  ASSERT_EQ(QorZQV_ClearEncoding(m.ctx, App()), 1);
  EXPECT_EQ(QorZQV_GetTotalObjectNum(m.ctx), 0);
  EXPECT_EQ(QorZQV_GetCurObjectColorG(m.ctx), 2);
  EXPECT_EQ(QorZQV_GetBackgroundColorR(m.ctx), 0);
  EXPECT_EQ(QorZQV_GetBGAudioStyle(m.ctx), 0);
  EXPECT_EQ(m.ctx->m_THeader.m_cAnimationMode, 2);
  EXPECT_EQ(m.ctx->m_THeader.m_cTurnPageOption, 5);
  // (20, 15) lies on the cleared stroke, so the pixels must be gone as well as the object.
  EXPECT_TRUE(m.IsKey(20, 15));
  EXPECT_EQ(QorZQV_IsEnableUndo(m.ctx), 0);

  // Pages: the last page is the highest one holding an object.
  EXPECT_EQ(QorZQV_GetLastFrame(m.ctx), 0);
  // Moves to the third page directly, leaving the two before it blank. The last page then reads 2,
  // as pages count from 0, and the save has to record 3 pages.
  m.ctx->m_TPageData.m_TPages.m_cCurrentPage = 2;
  m.Stroke({{10, 10}, {40, 30}});
  EXPECT_EQ(QorZQV_GetLastFrame(m.ctx), 2);
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_pPageState[2], 2);
  EXPECT_EQ(QorZQV_GetLastFrame(nullptr), -1);
  // Three pages render one above the other into the saved picture.
  const std::string path = m.dir.file("pages.jpg");
  const CodingFileInfo info = Info(path);
  ASSERT_EQ(QorZQV_TotalSaveEncoding(m.ctx, App(), &info), 1) << m.ctx->m_nErrorCode;
  EXPECT_EQ(m.ctx->m_THeader.m_cPageNum, 3);
  // Saving renders each page in turn and must return to the page that was being edited.
  EXPECT_EQ(m.ctx->m_TPageData.m_TPages.m_cCurrentPage, 2);
}

// Index 12 is stored as music with style 1 and 13 as the voice memo with style 2. An index of 14
// is out of range and is stored as 0, which means no audio.
TEST(Properties, AudioColourAndBrightness) {
  Message m;
  const struct {
    int index, style, stored;
  } bgm[] = {{12, 1, 12}, {13, 2, 13}, {14, 0, 0}, {0, 0, 0}};
  for (const auto& row : bgm) {
    QorZQV_SetBGMIndex(m.ctx, row.index);
    EXPECT_EQ(QorZQV_GetBGAudioStyle(m.ctx), row.style) << row.index;
    EXPECT_EQ(QorZQV_GetBGMIndex(m.ctx), row.stored) << row.index;
  }
  const struct {
    int r, g, b;
    uint16_t word;
  } colours[] = {{255, 0, 0, 0xF800}, {128, 255, 128, 0x87F0}};
  for (const auto& c : colours) {
    ASSERT_EQ(QorZQV_SetCurObjectColor(m.ctx, App(), c.r, c.g, c.b), 1);
    // The 565 word keeps 5, 6 and 5 bits: 128, 255, 128 become 16, 63, 16, which is 0x8000 +
    // 0x07E0 + 0x0010 = 0x87F0. The getter below still returns the full 8-bit values.
    EXPECT_EQ(m.ctx->m_TPageData.m_TTemplate.m_nColor565, c.word);
    int r = 0, g = 0, b = 0;
    QorZQV_GetCurObjectColor(m.ctx, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(c.r, c.g, c.b));
  }
  int r = 0, g = 0, b = 0;
  // The three variables start at 0, so the values checked next were filled in by the call even
  // though it has no context.
  QorZQV_GetCurObjectColor(nullptr, &r, &g, &b);
  EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(128, 255, 128));

  const uint32_t n =
      m.ctx->m_TPageData.m_TDrawing.m_nWidth * m.ctx->m_TPageData.m_TDrawing.m_nHeight;
  Bytes image(n * 3, 0);
  image[0] = 250;
  image[1] = 10;
  ASSERT_EQ(qorZQV_SetBackgroundImage(m.ctx, image.data(), 240, 240, 24), 1);
  // The change is added to each byte and held within 0 to 255: 250 + 20 stops at 255, 10 becomes
  // 30 and 0 becomes 20.
  ASSERT_EQ(qorZQV_ModifyBackgroundImage(m.ctx, 20), 1);
  const uint8_t* bg = m.ctx->m_TPageData.m_TDrawing.m_pBackgroundBuf;
  EXPECT_EQ(bg[0], 255);
  EXPECT_EQ(bg[1], 30);
  EXPECT_EQ(bg[2], 20);
  ASSERT_EQ(qorZQV_ModifyBackgroundImage(m.ctx, -40), 1);
  // Read through the pointer taken before the call, so the change must happen in place. The result
  // would be negative and has to stop at 0 instead of wrapping to a large byte.
  EXPECT_EQ(bg[2], 0);

  // A 16-bit image offered to a 24-bit drawing is refused; so is one too large for 32 bits.
  m.ctx->m_nErrorCode = 0;
  Bytes words(240 * 240 * 2, 0);
  EXPECT_EQ(qorZQV_SetBackgroundImage(m.ctx, words.data(), 240, 240, 16), 0);
  EXPECT_EQ(QorZQV_GetErrorCode(m.ctx), 30u);
  EXPECT_EQ(qorZQV_SetBackgroundImageForSaving(words.data(), 0x10000, 1, 24, words.data(), 1, 1),
            0);
}

}  // namespace
