// One input through the key-set, font-metrics, text-model or record reader,
// chosen by its first byte (0 key set, 1 metrics block, 2 text model source,
// 3 record file); the rest is the data. Shared by the libFuzzer target and
// the damaged-input test. Seeds come from TextRecordSeeds.
#ifndef VAYLO_FUZZ_TEXT_RECORDS_HARNESS_H
#define VAYLO_FUZZ_TEXT_RECORDS_HARNESS_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "CApplet.h"
#include "CFont.h"
#include "CGameRecords.h"
#include "CInputStream.h"
#include "CRenderText2d.h"
#include "CResource.h"
#include "CTextParser.h"
#include "JNILink.h"
#include "pack_harness.h"

namespace text_records_harness {

const wchar_t* const kRecordNames[3] = {L"hs.dat", L"prefs.dat", L"savegame.dat"};
// RunRecord indexes the first three with its selector; temp.dat is listed only so that the exit
// handler removes it too.
const char* const kRecordFiles[4] = {"hs.dat", "prefs.dat", "savegame.dat", "temp.dat"};

// The data folder the records are read from, made once and removed at exit.
inline const std::string& DataFolder() {
  // The string is never destroyed, because the exit handler still builds paths from it. If mkdtemp
  // fails, the empty name is kept for the whole run and RunRecord returns early.
  static const std::string& path = *new std::string([] {
    const char* tmp = getenv("TMPDIR");
    std::string name =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/vaylo_records_XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return std::string();
    atexit([] {
      for (const char* file : kRecordFiles) unlink((DataFolder() + "/" + file).c_str());
      // rmdir needs an empty folder, so the files go first.
      rmdir(DataFolder().c_str());
    });
    return name;
  }());
  return path;
}

inline void RunKeyset(const uint8_t* data, size_t size) {
  CKeysetResource keys;
  CArrayInputStream in;
  in.Open(data, static_cast<uint32_t>(size));
  if (keys.Load(in, 0x69E5D35C)) {
    volatile uint32_t sum = 0;
    // The bound is inclusive on purpose: with 3 keys it asks for indexes 0 to 3, the last one
    // being out of range. The volatile sum keeps the reads from being optimised away.
    for (uint32_t i = 0; i <= keys.GetCount(); ++i) sum = sum + keys.GetKey(i);
  }
}

inline void RunMetrics(const uint8_t* data, size_t size) {
  CGraphicFont font;
  // The result is ignored, so measuring and line breaking also run on a font whose metrics were
  // rejected.
  font.ParseFontMetrics(data, static_cast<uint32_t>(size));
  int fit = 0;
  font.MeasureTextWidth(L"Hello, world-wide @ text\tend", -1, 60, &fit);
  for (wchar_t c = 0; c < 0x80; ++c) font.GetWidth(c);
  CTextParser parser;
  parser.m_pFont = &font;
  parser.m_pText = L"Break this text - into lines\n\nof some@width and more words";
  parser.m_width = 40;
  parser.Parse();
  // Asks for one line past the last as well.
  for (int i = 0; i <= parser.GetNumLines(); ++i) parser.GetNumCharsForLine(i);
}

// [kind][offset u16][span u16][source bytes...]
inline void RunTextModel(const uint8_t* data, size_t size) {
  // Exactly 5 bytes is valid and gives an empty source stream.
  if (size < 5) return;
  static const uint32_t kKinds[4] = {ICRenderText2d::kMimeNarrow, ICRenderText2d::kMimeUtf8,
                                     ICRenderText2d::kMimeWide, ICRenderText2d::kMimeStrChar};
  CGraphicFont font;
  CArrayInputStream in;
  in.Open(data + 5, static_cast<uint32_t>(size - 5));
  ICRenderText2d::Param params[] = {
      {ICRenderText2d::PointerToFont, reinterpret_cast<uintptr_t>(&font)},
      {ICRenderText2d::PointerToSourceFormatStream, reinterpret_cast<uintptr_t>(&in)},
      {ICRenderText2d::MimeKeyOfSourceFormatStream, kKinds[data[0] % 4]},
      {ICRenderText2d::Offset, static_cast<uintptr_t>(data[1] | data[2] << 8)},
      {ICRenderText2d::Span, static_cast<uintptr_t>(data[3] | data[4] << 8)},
      {0, 0}};
  CRenderText2d text;
  if (text.Initialize(params) && text.m_pModel != nullptr) {
    // Reads the character just past the model's length, so the model must have room for
    // m_modelLength + 1 characters.
    volatile wchar_t last = static_cast<const wchar_t*>(text.m_pModel)[text.m_modelLength];
    (void)last;
  }
}

// [which record][file bytes...]
inline void RunRecord(const uint8_t* data, size_t size) {
  if (size < 1 || DataFolder().empty()) return;
  const int which = data[0] % 3;
  const std::string path = DataFolder() + "/" + kRecordFiles[which];
  // Removes the previous input's file, so a failed fopen cannot leave old data to be read.
  unlink(path.c_str());
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
  }
  JNILink_initStoreDirPath(DataFolder().c_str(), static_cast<int>(DataFolder().size()));
  CApp* saved = CApplet::m_pApp;
  // A fresh application for each input gives it an empty singleton table, so no singleton is
  // carried over through that table.
  CApp* app = new pack_harness::HarnessApp();
  CApplet::m_pApp = app;
  if (which == 0) {
    CHighscoreMgr* hs = CHighscoreMgr::GetInstance();
    hs->Read();
    for (int place = 0; place < CHighscoreMgr::kPlaces; ++place) {
      const wchar_t* name = hs->GetName(0, place);
      // wcslen walks to the terminator, so a name that lacks one is read past its end; a null name
      // counts as empty.
      volatile size_t n = name != nullptr ? wcslen(name) : 0;
      (void)n;
    }
  } else if (which == 1) {
    COptionsMgr::GetInstance()->Read();
  } else {
    CSaveGameMgr::GetInstance()->Read();
  }
  // The CApp destructor deletes the singletons left in its table. It runs while m_pApp still
  // points to this application and the store path is still set; both are put back afterwards.
  delete app;
  CApplet::m_pApp = saved;
  JNILink_initStoreDirPath(nullptr, 0);
}

inline void Run(const uint8_t* data, size_t size) {
  if (size == 0) return;
  // Each reader receives the data without this byte and may take a selector of its own: an input
  // starting 7, 4 runs RunRecord (7 % 4 = 3) on prefs.dat (4 % 3 = 1).
  switch (data[0] % 4) {
    case 0:
      RunKeyset(data + 1, size - 1);
      break;
    case 1:
      RunMetrics(data + 1, size - 1);
      break;
    case 2:
      RunTextModel(data + 1, size - 1);
      break;
    default:
      RunRecord(data + 1, size - 1);
      break;
  }
}

}  // namespace text_records_harness

#endif  // VAYLO_FUZZ_TEXT_RECORDS_HARNESS_H
