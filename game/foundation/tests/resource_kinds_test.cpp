// Resource kinds the game's factory makes from pack entries (sounds, palettes,
// the kinds without payload on this platform) and resource banks over key sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "BigResourcePack.h"
#include "CApplet.h"
#include "CDIB.h"
#include "CMedia.h"
#include "CMediaPlayer_Android.h"
#include "FakeJavaCallbacks.h"
#include "ICCore.h"
#include "ImageWriters.h"
#include "JNILink.h"
#include "CResBank.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "Color_Palette.h"
#include "PackWriter.h"
#include "PngChunkWriter.h"
#include "SoundWriter.h"
#include "kq/testing.h"

namespace resource_kinds_test {

namespace sample = packwriter::sample;
using packwriter::Bytes;

// Packs one entry for each resource kind under test into a temporary pack file, opens it through a
// manager, and checks what the manager makes of them. The mime key stored with an entry picks the
// class, and the handle index ties the entry to the constants below. The bank tests then load key
// sets through CResBank and follow the reference counts of the members from Create through
// HandleUpdate to Release. One test at the end of the sound path mixes the loaded tone and
// compares the bytes handed to Java. The factory table needs neither pack nor manager.
constexpr uint32_t kWav = 0x03000030;
constexpr uint32_t kPalette = 0x03000031;
constexpr uint32_t kShader = 0x03000032;
constexpr uint32_t kBankTrailingZeros = 0x05000040;  // raw, compressed raw, 0, 0
constexpr uint32_t kBankEmpty = 0x05000041;
constexpr uint32_t kBankMissingKey = 0x05000042;  // raw, a handle the pack lacks, compressed raw
constexpr uint32_t kMissing = 0x03000555;
constexpr uint32_t kBitmap = 0x03000033;

// Serialises keys as a 16-bit little-endian count followed by each key as four little-endian
// bytes. KeySet({}) is therefore the two bytes 00 00, and a set of four keys takes 2 + 4 * 4 = 18
// bytes. The count has no wider form, so a set must stay below 65536 keys.
Bytes KeySet(const std::vector<uint32_t>& keys) {
  Bytes out = {static_cast<uint8_t>(keys.size()), static_cast<uint8_t>(keys.size() >> 8)};
  for (uint32_t k : keys)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(k >> (8 * i)));
  return out;
}

// Called again in the tests to get the expected samples, so it must return the same tone each
// time.
std::vector<int16_t> KindsTone() { return sound_writer::Tone(441, 1000.0); }

// Extends the sample pack instead of replacing it, because the bank key sets refer to its raw and
// compressed raw entries.
packwriter::Pack KindsPack() {
  packwriter::Pack pack = packwriter::SamplePack();
  std::string wav = sound_writer::Wav(KindsTone());
  pack.entries.push_back(
      {BigPack::HandleIndex(kWav), 0xFD8A7754, Bytes(wav.begin(), wav.end()), 4, false, {}});
  pack.entries.push_back(
      {BigPack::HandleIndex(kPalette), 0x40546F85, pngchunk::SamplePalettes()[0], 4, false, {}});
  pack.entries.push_back({BigPack::HandleIndex(kShader), 0xD65E722E, Bytes(8, 1), 4, false, {}});
  imagewriters::Bmp bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.bits = 24;
  // Colours differ by column and by row: (1, 0) gives 0x204060 and (1, 1) gives 0x2040A0, so a
  // swapped row or column shows up in the loaded pixels.
  bmp.pixel = [](int x, int y) { return static_cast<uint32_t>(0x102030 * (x + 1) + 0x40 * y); };
  pack.entries.push_back({BigPack::HandleIndex(kBitmap), 0x107DD145, bmp.Build(), 4, false, {}});
  pack.entries.push_back({BigPack::HandleIndex(kBankTrailingZeros),
                          0x69E5D35C,
                          KeySet({sample::kRaw, sample::kRawCompressed, 0, 0}),
                          4,
                          false,
                          {}});
  pack.entries.push_back({BigPack::HandleIndex(kBankEmpty), 0x69E5D35C, KeySet({}), 4, false, {}});
  // The missing handle stands in the middle so the test can see both what was made before the
  // failure and that nothing after it was.
  pack.entries.push_back({BigPack::HandleIndex(kBankMissingKey),
                          0x69E5D35C,
                          KeySet({sample::kRaw, kMissing, sample::kRawCompressed}),
                          4,
                          false,
                          {}});
  return pack;
}

class ResourceKinds : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, but TearDown still runs, so TearDown
  // must cope with a manager that was never initialised.
  void SetUp() override {
    std::string path = dir.file("vaylo2.big");
    ASSERT_TRUE(packwriter::WriteFile(path, packwriter::BuildPack(KindsPack())));
    // Widens the path one char at a time, which is only right for ASCII paths.
    std::wstring wide(path.begin(), path.end());
    ASSERT_TRUE(reader.Open(wide.c_str()));
    ASSERT_EQ(manager.Init(&reader, CResourceManager::DefaultTableSize,
                           CResourceManager::DefaultNumOfElementsInInitialAlloc, 1),
              1);
    // CResBank is handed no manager, so the application's pointer is how the banks below reach
    // this one.
    scope.app->m_resourceManager = &manager;
  }
  void TearDown() override {
    // The application outlives the manager here, so its pointer is cleared before the manager's
    // contents go.
    scope.app->m_resourceManager = nullptr;
    manager.Destroy();
  }
  // Looking a resource up adds no reference, so this can be called between steps without changing
  // the counts. Zero means the manager does not hold the handle.
  uint32_t RefsOf(uint32_t handle) {
    CResource* r = nullptr;
    return manager.GetResource(handle, &r) ? r->m_refCount : 0;
  }

  // Members are destroyed from the bottom up: the manager goes before the reader it was given, and
  // the reader before the directory holding its file.
  AppScope scope;
  kq::testing::TempDir dir;
  CBigFileReader reader;
  CResourceManager_v1 manager;
};

TEST_F(ResourceKinds, PackSoundAndPaletteLoadAsTheirKinds) {
  CResource* r = nullptr;
  // A result of 3 means the resource was newly made and its payload loaded from the pack.
  ASSERT_EQ(manager.CreateResource(kWav, &r), 3);
  EXPECT_EQ(r->GetClassId(), CResourceMedia::kClassId);
  auto* media = static_cast<CMedia*>(r->GetData());
  std::vector<int16_t> tone = KindsTone();
  // Sizes must match before the memcmp, or it could read past the end of the tone. The factor 2
  // turns 16-bit samples into bytes.
  ASSERT_EQ(media->m_nSize, tone.size() * 2);
  EXPECT_EQ(memcmp(media->m_pData, tone.data(), media->m_nSize), 0);
  EXPECT_GE(r->GetSize(), media->m_nSize);

  ASSERT_EQ(manager.CreateResource(kPalette, &r), 3);
  EXPECT_EQ(r->GetClassId(), CResourcePalette::kClassId);
  auto* palette = static_cast<Color_Palette*>(r->GetData());
  ASSERT_EQ(palette->m_count, 6u);
  // The mask drops the top byte, so only the colour of the first entry, pure red, is checked.
  EXPECT_EQ(palette->m_pEntries[0] & 0xFFFFFF, 0xFF0000u);

  // No shader exists here: the pack entry makes nothing.
  EXPECT_EQ(manager.CreateResource(kShader, &r), 0);
  // r still pointed at the palette before the call, so null shows that a failed creation also
  // clears the caller's pointer.
  EXPECT_EQ(r, nullptr);
}

TEST_F(ResourceKinds, PackBitmapLoadsAsADib) {
  CResource* r = nullptr;
  ASSERT_EQ(manager.CreateResource(kBitmap, &r), 3);
  EXPECT_EQ(r->GetClassId(), CResourceDIB::kClassId);
  auto* dib = static_cast<CDIB*>(r->GetData());
  ASSERT_NE(dib->m_origin, nullptr);
  EXPECT_EQ(dib->m_info.width, 3);
  EXPECT_EQ(dib->m_info.height, 2);
  // Top row, second pixel: 0x204060 stored blue first.
  EXPECT_EQ(dib->m_origin[3], 0x60);
  // Green and red are equal in both rows for this column, so these bytes settle the channel order,
  // while the blue byte before them tells the top row from the bottom one, where it would be 0xA0.
  EXPECT_EQ(dib->m_origin[4], 0x40);
  EXPECT_EQ(dib->m_origin[5], 0x20);
}

// A sound made from the pack through the manager, played by the mixer.
TEST_F(ResourceKinds, PackSoundPlaysThroughTheMixer) {
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  // The period and the core pointer are statics that outlive the test, so both are saved here and
  // put back at the end.
  const int savedPeriod = CMediaPlayer_Android::sm_notificationPeriod;
  CMediaPlayer_Android::sm_notificationPeriod = 2048;
  ICCore* savedCore = CApplet::m_pCore;
  ICCore* core = ICCore::CreateInstance();
  ASSERT_NE(core, nullptr);
  CApplet::m_pCore = core;
  {
    auto* player = static_cast<CMediaPlayer_Android*>(ICMediaPlayer::GetInstance());
    ASSERT_NE(player, nullptr);
    player->SetSoundEnabled(1);
    player->SetVolume(10);
    player->HandleUpdate(0);
    CResource* r = nullptr;
    ASSERT_EQ(manager.CreateResource(kWav, &r), 3);
    ASSERT_NE(player->Play(static_cast<CMedia*>(r->GetData()), 0, 0), 0u);
    // The audio callback runs to its end inside this call, so the mixed buffer can be read from
    // the fake straight away.
    JNILink_requestAudioData();
    const std::vector<uint8_t>& pcm = FakeJavaCallbacks::calls().lastPcm;
    std::vector<int16_t> tone = KindsTone();
    ASSERT_GE(pcm.size(), tone.size() * 2);
    // The match is byte for byte, so volume 10 has to leave the samples unscaled.
    EXPECT_EQ(memcmp(pcm.data(), tone.data(), tone.size() * 2), 0);
    EXPECT_EQ(manager.ReleaseResource(kWav), 1);  // the sound ends with its media
    player->HandleUpdate(16);
    // An entry left in the list would still refer to the CMedia that went with the release.
    EXPECT_EQ(player->m_soundList.Count(), 0);
  }
  // The global pointer is put back before the delete, so it does not point at a destroyed core.
  CApplet::m_pCore = savedCore;
  delete core;
  CMediaPlayer_Android::sm_notificationPeriod = savedPeriod;
}

// Pairs mime keys with class ids directly at the factory. Several keys may lead to one class, and
// the last row, an unknown key, expects no object at all.
TEST(ResourceKindsTable, FactoryKeysAndPayloadlessKinds) {
  struct Case {
    uint32_t mime;
    uint32_t classId;
  } cases[] = {
      {0x107DD145, CResourceDIB::kClassId},      {0xB717945F, CResourceDIB::kClassId},
      {0x027B32F1, CResourceMedia::kClassId},    {0xFD94B3C1, CResourceMedia::kClassId},
      {0xA6EFB9A2, CResourcePalette::kClassId},  {0x40547DA2, CResourcePalette::kClassId},
      {0xD65E722E, CResourceShader::kClassId},   {0x69E5D35C, CResourceKeyset::kClassId},
      {0xF4E02223, CResourceBinary::kClassId},   {0x69E4C505, CResourceAggregate::kClassId},
      {0xF686AADC, CResourceStrWChar::kClassId}, {0x12345678, 0}};
  for (const Case& c : cases) {
    CResource* r = CResourceFactory::CreateResource(c.mime);
    // A null result is mapped to 0, so the unknown key goes through the same comparison as the
    // others.
    EXPECT_EQ(r != nullptr ? r->GetClassId() : 0u, c.classId) << std::hex << c.mime;
    delete r;
  }

  const uint8_t bytes[4] = {1, 2, 3, 4};
  CArrayInputStream in;
  for (uint32_t mime : {0x2C435E5Au, 0x2C435E5Cu, 0xD65E722Eu}) {
    CResourceShader shader;
    // Opened again for each key, so an earlier attempt that consumed bytes cannot influence the
    // next.
    in.Open(bytes, 4);
    EXPECT_EQ(shader.CreateInternal(0x40000001, &in, mime), 0);
    EXPECT_EQ(shader.CreateInternal(0x40000001, nullptr, mime), 0);
  }
  // The texture object is the reverse of the shader: it refuses a stream but accepts an empty
  // creation, after which it counts as loaded with a null payload and size 0.
  CResourceTextureObject object;
  in.Open(bytes, 4);
  EXPECT_EQ(object.CreateInternal(0x40000002, &in, 0), 0);
  EXPECT_EQ(object.m_bLoaded, 0);
  EXPECT_EQ(object.CreateInternal(0x40000002, nullptr, 0), 1);
  EXPECT_EQ(object.m_bLoaded, 1);
  EXPECT_EQ(object.GetData(), nullptr);
  EXPECT_EQ(object.GetSize(), 0u);

  // A damaged sound leaves no payload; an empty creation holds an empty one.
  CResourceMedia sound;
  // Four bytes are too few for even a RIFF header, so the sound cannot be parsed. The same object
  // is then created empty, which shows that a failure does not block a later attempt.
  in.Open(bytes, 4);
  EXPECT_EQ(sound.CreateInternal(0x40000003, &in, 0xFD8A7754), 0);
  EXPECT_EQ(sound.GetData(), nullptr);
  EXPECT_EQ(sound.CreateInternal(0x40000003, nullptr, 0xFD8A7754), 1);
  ASSERT_NE(sound.GetData(), nullptr);
  EXPECT_EQ(static_cast<CMedia*>(sound.GetData())->m_nSize, 0u);

  // Wrapped images count as loaded when given.
  CResourceTarga wrapped(nullptr, 7);
  // The wrapped pointer is null here, so the resource is not loaded, yet it keeps the handle it
  // was given.
  EXPECT_EQ(wrapped.m_bLoaded, 0);
  EXPECT_EQ(wrapped.m_handle, 7u);
}

TEST_F(ResourceKinds, BankWithTrailingZeroKeysFinishesAndGivesBackItsReferences) {
  CResource* own = nullptr;
  // With this reference in place the bank's share is visible as a count going from 1 to 2 and
  // back, and the resource outlives the bank.
  ASSERT_EQ(manager.CreateResource(sample::kRaw, &own), 3);  // a reference of our own
  {
    CResBank bank;
    EXPECT_EQ(bank.GetState(), CResBank::kIdle);
    EXPECT_EQ(bank.GetProgressPercent(), 100);
    bank.Release();  // idle: only clears
    EXPECT_EQ(RefsOf(sample::kRaw), 1u);

    // Create takes the key set and counts its keys, zeros included, so progress starts at 0 of 4.
    // The members are made by HandleUpdate.
    bank.Create(kBankTrailingZeros);
    EXPECT_EQ(bank.GetState(), CResBank::kLoading);
    EXPECT_EQ(bank.GetCount(), 4);
    EXPECT_EQ(bank.GetProgressPercent(), 0);
    bank.HandleUpdate(16);
    EXPECT_EQ(bank.GetState(), CResBank::kDone);
    // One update was enough for all four keys. The zero keys advance the index without making
    // anything, and do not fail the bank.
    EXPECT_EQ(bank.GetIdx(), 4);
    EXPECT_EQ(bank.GetProgressPercent(), 100);
    EXPECT_EQ(RefsOf(sample::kRaw), 2u);
    EXPECT_EQ(RefsOf(sample::kRawCompressed), 1u);
    // The bank also holds a reference to the key set itself, which Release has to give back along
    // with the members.
    EXPECT_EQ(RefsOf(kBankTrailingZeros), 1u);

    bank.Release();
    EXPECT_EQ(bank.GetState(), CResBank::kIdle);
    EXPECT_EQ(bank.m_bankId, 0u);
    EXPECT_EQ(RefsOf(sample::kRaw), 1u);
    EXPECT_EQ(RefsOf(sample::kRawCompressed), 0u);
    EXPECT_EQ(RefsOf(kBankTrailingZeros), 0u);

    // The destructor releases a bank still held.
    bank.Create(kBankTrailingZeros);
    // The bank is left loaded on purpose: leaving the block runs its destructor, and the counts
    // after it show the result.
    bank.HandleUpdate(16);
  }
  EXPECT_EQ(RefsOf(sample::kRaw), 1u);
  EXPECT_EQ(RefsOf(kBankTrailingZeros), 0u);
}

TEST_F(ResourceKinds, BanksThatFailOrHoldNoKeys) {
  CResBank bank;
  // A key set without keys is done at once.
  bank.Create(kBankEmpty);
  EXPECT_EQ(bank.GetState(), CResBank::kDone);
  EXPECT_EQ(bank.GetProgressPercent(), 100);
  // Updating a finished bank changes nothing.
  bank.HandleUpdate(16);
  EXPECT_EQ(bank.GetState(), CResBank::kDone);

  // A key that cannot be made fails the bank; what was made stays until Release.
  bank.Create(kBankMissingKey);
  EXPECT_EQ(RefsOf(kBankEmpty), 0u);  // the previous bank was given back
  bank.HandleUpdate(16);
  EXPECT_EQ(bank.GetState(), CResBank::kFailed);
  // The missing key has index 1 and the index has already moved past it. The third key is not
  // tried, hence its count of 0 below.
  EXPECT_EQ(bank.GetIdx(), 2);
  // A failed bank reports 100 as well, so progress tells a caller that work has ended, and only
  // the state tells how.
  EXPECT_EQ(bank.GetProgressPercent(), 100);
  EXPECT_EQ(RefsOf(sample::kRaw), 1u);
  EXPECT_EQ(RefsOf(sample::kRawCompressed), 0u);
  bank.Release();
  // Release after a failure gives back the members that were made and copes with the key that was
  // not.
  EXPECT_EQ(RefsOf(sample::kRaw), 0u);
  EXPECT_EQ(RefsOf(kBankMissingKey), 0u);

  // A missing bank, and an id that is not a key set, fail at Create.
  bank.Create(kMissing);
  EXPECT_EQ(bank.GetState(), CResBank::kFailed);
  EXPECT_EQ(bank.GetProgressPercent(), 100);
  bank.Create(sample::kRaw);
  EXPECT_EQ(bank.GetState(), CResBank::kFailed);
  // The raw block was no key set, and the reference taken to find that out has been given back.
  EXPECT_EQ(RefsOf(sample::kRaw), 0u);
  bank.Release();
  EXPECT_EQ(bank.GetState(), CResBank::kIdle);
}

}  // namespace resource_kinds_test
