// The resource manager over the generated sample pack: meta data, sharing and
// reference counting, aliases, locales, test localisation, named resources,
// and the payload kinds built so far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "BigResourcePack.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "PackWriter.h"
#include "kq/testing.h"
#include "np_mem.h"

namespace {

namespace sample = packwriter::sample;

// Runs the resource manager over a generated pack written to a temporary file. Start builds the
// chain from file to reader to manager, and the tests use SetUp's sample pack or call Start again
// with a damaged image. From there they follow a handle through alias lookup, class choice by mime
// key, payload loading, and counted release. The manager keeps one resource per handle, so locale
// or test mode changes only show once the old resource has been released. Creation results recur
// throughout: 0 for failure, 1 for an empty resource, 3 for a loaded one, 4 for one already held.
class ResourceManager : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Start(packwriter::BuildPack(packwriter::SamplePack())), 1); }
  void TearDown() override { manager.Destroy(); }
  // Tears down the previous state first, so a test can call it repeatedly with different images.
  // It returns Init's result, or 0 if the file could not be written or opened.
  int Start(const packwriter::Bytes& image) {
    manager.Destroy();
    std::string path = dir.file("vaylo2.big");
    if (!packwriter::WriteFile(path, image)) return 0;
    std::wstring wide(path.begin(), path.end());
    if (!reader.Open(wide.c_str())) return 0;
    return manager.Init(&reader, CResourceManager::DefaultTableSize,
                        CResourceManager::DefaultNumOfElementsInInitialAlloc, 1);
  }
  // A missing payload or text becomes an empty string, so a failed load shows as a mismatch and
  // not as a null dereference.
  static std::wstring TextOf(CResource* r) {
    auto* text = static_cast<CStrWChar*>(r->GetData());
    return text != nullptr && text->m_pData != nullptr ? std::wstring(text->m_pData)
                                                       : std::wstring();
  }

  AppScope scope;
  kq::testing::TempDir dir;
  CBigFileReader reader;
  CResourceManager_v1 manager;
};

TEST_F(ResourceManager, InitReadsTheMetaStream) {
  EXPECT_EQ(manager.m_aliasCount, 2u);
  ASSERT_EQ(manager.m_localeCount, 3u);
  EXPECT_STREQ(manager.GetLocaleCode(0), "en");
  EXPECT_STREQ(manager.GetLocaleCode(2), "fr");
  // An index equal to the locale count is already out of range and gives null.
  EXPECT_EQ(manager.GetLocaleCode(3), nullptr);
  // Names lie in slots of equal width, m_localeNameLength characters each, so the name of locale 2
  // starts two slots in and ends at its terminator.
  EXPECT_EQ(std::wstring(manager.m_localeNames + 2 * manager.m_localeNameLength), L"Fran\u00e7ais");
  EXPECT_EQ(manager.m_aggregateCount, 3u);
  // Init also hands the locale and aggregate tables to the reader, so the two must agree on them.
  EXPECT_EQ(reader.m_localeIds, manager.m_localeHandles);
  EXPECT_EQ(reader.m_aggregateCount, 3u);
  EXPECT_EQ(manager.FindLocale("de"), 1);
  // Codes are compared whole and with case, so neither "DE" nor the prefix "d" finds "de".
  EXPECT_EQ(manager.FindLocale("DE"), -1);
  EXPECT_EQ(manager.FindLocale("d"), -1);
  manager.SetLocale(2);
  EXPECT_EQ(manager.GetLocale(), 2u);
}

TEST_F(ResourceManager, SecondCreateSharesAndReleasesCount) {
  CResource* first = nullptr;
  CResource* second = nullptr;
  EXPECT_EQ(manager.CreateResource(sample::kRaw, &first), 3);
  ASSERT_NE(first, nullptr);
  // The second creation loads nothing: it returns the same object with one more reference, so it
  // needs its own release.
  EXPECT_EQ(manager.CreateResource(sample::kRaw, &second), 4);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->m_refCount, 2u);
  EXPECT_EQ(first->GetClassId(), CResourceBinary::kClassId);
  auto* block = static_cast<CBinary*>(first->GetData());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block->m_pData), block->m_nSize), "raw block");

  // The result is 1 although the resource stays, since another reference is left. It does not mean
  // that the object is gone.
  EXPECT_EQ(manager.ReleaseResource(sample::kRaw), 1);
  CResource* found = nullptr;
  // A lookup takes no reference: the single release that follows is enough to remove the resource.
  EXPECT_EQ(manager.GetResource(sample::kRaw, &found), 1);
  EXPECT_EQ(found, first);
  // The pointer form also clears the caller's pointer, which would otherwise refer to a resource
  // that may be gone.
  EXPECT_EQ(manager.ReleaseResource(&second), 1);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(manager.GetResource(sample::kRaw, &found), 0);
  EXPECT_EQ(found, nullptr);
  // Releasing a handle that is no longer held gives 0 and does no harm to the count of others.
  EXPECT_EQ(manager.ReleaseResource(sample::kRaw), 0);
}

TEST_F(ResourceManager, AliasesResolveAndOutOfRangeCreatesNothing) {
  CResource* r = nullptr;
  EXPECT_EQ(manager.PossiblyModifyHandleIfMetaAlias(sample::kAlias1), sample::kRawCompressed);
  EXPECT_EQ(manager.CreateResource(sample::kAlias1, &r), 3);
  ASSERT_NE(r, nullptr);
  // The resource is filed under the handle the alias leads to, not under the alias, so both ways
  // of asking share one object.
  EXPECT_EQ(r->m_handle, sample::kRawCompressed);
  // 4000 is the size after unpacking, so callers see no trace of the compression.
  EXPECT_EQ(static_cast<CBinary*>(r->GetData())->m_nSize, 4000u);
  EXPECT_EQ(static_cast<CBinary*>(r->GetData())->m_mimeKey, 0xF4E02223u);
  EXPECT_EQ(manager.CreateResource(0x06010002, &r), 0);  // index = alias count
  EXPECT_EQ(r, nullptr);
  // Palettised images are not made.
  EXPECT_EQ(manager.CreateResource(0x06000000, &r), 0);
  EXPECT_EQ(manager.CreateResource(0x26000001, &r), 0);
}

TEST_F(ResourceManager, PackMimeKeyChoosesTheClass) {
  CResource* r = nullptr;
  ASSERT_EQ(manager.CreateResource(sample::kKeyset, &r), 3);
  EXPECT_EQ(r->GetClassId(), CResourceKeyset::kClassId);
  auto* keys = static_cast<CKeysetResource*>(r->GetData());
  ASSERT_EQ(keys->GetCount(), 2u);
  EXPECT_EQ(keys->GetKey(1), sample::kRawCompressed);
  // An index past the last key gives 0, the same value that ends handle lists, so a caller must
  // use GetCount to tell a stored zero key from no key.
  EXPECT_EQ(keys->GetKey(2), 0u);
  // Two 32-bit keys take 8 bytes, and the reported size has to exceed that because it counts more
  // than the bare keys.
  EXPECT_GT(r->GetSize(), 8u);
  // A handle the pack does not hold: the mime key is 0, no class.
  EXPECT_EQ(manager.CreateResource(0x03000555, &r), 0);
  // Handle lists carry no length and are read up to the first 0, so the terminator is required.
  const uint32_t list[] = {sample::kRaw, sample::kKeyset, 0};
  EXPECT_EQ(manager.CreateResources(list), 1);
  const uint32_t withMissing[] = {sample::kRaw, 0x03000555, 0};
  // One handle that cannot be made turns the result for the whole list into 0.
  EXPECT_EQ(manager.CreateResources(withMissing), 0);
}

TEST_F(ResourceManager, LocaleTextsAndTestLocalisation) {
  CResource* text = nullptr;
  // The locale is consulted when the text is made, so it must be set before CreateResource. Index
  // 1 is "de".
  manager.SetLocale(1);
  ASSERT_EQ(manager.CreateResource(sample::kLocaleText, &text), 3);
  EXPECT_EQ(TextOf(text), L"Hallo");
  // Switching the locale leaves a text made earlier as it was.
  manager.SetLocale(2);
  CResource* found = nullptr;
  ASSERT_EQ(manager.GetResource(sample::kLocaleText, &found), 1);
  EXPECT_EQ(TextOf(found), L"Hallo");
  // Without this release the next creation would return the shared German text with result 4
  // instead of loading the French one.
  EXPECT_EQ(manager.ReleaseResource(sample::kLocaleText), 1);
  ASSERT_EQ(manager.CreateResource(sample::kLocaleText, &text), 3);
  EXPECT_EQ(TextOf(text), L"Bonjour");
  EXPECT_EQ(manager.ReleaseResource(&text), 1);

  // In this mode a localised text reads as its own handle in hex, here 0x21ff0005. The raw locale
  // entry below keeps its 16 bytes of data.
  manager.m_bTestLocalisation = 1;
  ASSERT_EQ(manager.CreateResource(sample::kLocaleText, &text), 3);
  EXPECT_EQ(TextOf(text), L"0x21ff0005");
  CResource* raw = nullptr;
  ASSERT_EQ(manager.CreateResource(sample::kLocaleRaw, &raw), 3);
  EXPECT_EQ(static_cast<CBinary*>(raw->GetData())->m_nSize, 16u);
  // A member of a named aggregate is not a localised text.
  CResource* named = nullptr;
  EXPECT_EQ(manager.CreateResource(0x21200005, &named), 3);
  EXPECT_EQ(TextOf(named), L"Hello");
}

TEST_F(ResourceManager, ReleaseAndDestroyArrays) {
  // The list ends at its first element, so the raw handle behind it is not looked at, and an empty
  // list gives 0.
  const uint32_t onlyTerminator[] = {0, sample::kRaw};
  EXPECT_EQ(manager.ReleaseResources(onlyTerminator), 0);
  CResource* r = nullptr;
  manager.CreateResource(sample::kRaw, &r);
  manager.CreateResource(sample::kKeyset, &r);
  const uint32_t both[] = {sample::kRaw, sample::kKeyset, 0};
  EXPECT_EQ(manager.ReleaseResources(both), 1);
  EXPECT_EQ(manager.GetResource(sample::kKeyset, &r), 0);

  manager.CreateResource(sample::kRaw, &r);
  manager.CreateResource(sample::kRaw, &r);
  EXPECT_EQ(manager.DestroyResource(sample::kRaw), 1);  // whatever the count
  EXPECT_EQ(manager.GetResource(sample::kRaw, &r), 0);
  // Destroying a handle that is not held still gives 1, unlike ReleaseResource, which gives 0.
  EXPECT_EQ(manager.DestroyResource(sample::kRaw), 1);
  manager.CreateResource(sample::kRaw, &r);
  manager.CreateResource(sample::kKeyset, &r);
  // Drops everything held without being told any handle, whatever references remain.
  EXPECT_EQ(manager.DestroyResources(), 1);
  EXPECT_EQ(manager.GetResource(sample::kRaw, &r), 0);
}

TEST_F(ResourceManager, NamedResourcesFromCallerStreams) {
  const uint8_t bytes[] = {'n', 'a', 'm', 'e', 'd'};
  CArrayInputStream in;
  in.Open(bytes, sizeof bytes);
  CResourceManager::CreationInfoStr info{0x374F8659, &in, "my.block"};
  CResource* r = nullptr;
  ASSERT_EQ(manager.CreateResource(info, &r), 3);
  // A name is turned into a handle marked with the kHandleNameKey bit, and lookups and releases by
  // the same name arrive at that handle.
  EXPECT_NE(r->m_handle & BigPack::kHandleNameKey, 0u);
  CResource* found = nullptr;
  EXPECT_EQ(manager.GetResource("my.block", &found), 1);
  EXPECT_EQ(found, r);
  // Without a stream a named resource is created empty.
  CResourceManager::CreationInfoWStr wide{0x374F8659, nullptr, L"other"};
  EXPECT_EQ(manager.CreateResource(wide, &r), 1);
  EXPECT_EQ(static_cast<CBinary*>(r->GetData())->m_nSize, 0u);
  // Even an empty creation needs a known mime key, because the key decides which class to make.
  CResourceManager::CreationInfoHnd unknownMime{0x12345678, nullptr, 0x40000001};
  EXPECT_EQ(manager.CreateResource(unknownMime, &r), 0);
  EXPECT_EQ(manager.ReleaseResource("my.block"), 1);
  EXPECT_EQ(manager.GetResource("my.block", &found), 0);

  // A resource made outside and handed to the manager, then released by the manager.
  CResource* own = CResourceFactory::CreateResource(0x374F8659);
  ASSERT_NE(own, nullptr);
  // The manager files a resource under its handle, so the handle must be set before AddResource.
  own->m_handle = 0x40000077;
  EXPECT_EQ(manager.AddResource(own), 1);
  // Adding the same resource twice is refused.
  EXPECT_EQ(manager.AddResource(own), 0);
  // Removal hands the object back without deleting it and clears its link to the manager, so the
  // caller has to delete it.
  EXPECT_EQ(manager.RemoveResource(own), 1);
  EXPECT_EQ(own->m_pManager, nullptr);
  EXPECT_EQ(manager.RemoveResource(own), 0);
  delete own;
}

TEST_F(ResourceManager, CreateRegistersWithTheApplicationsManager) {
  const uint8_t bytes[] = {1, 2, 3};
  CArrayInputStream in;
  in.Open(bytes, sizeof bytes);
  // Here the resource registers itself: Create finds the manager through the application, where
  // the earlier tests asked the manager directly.
  CResource* made = CResourceFactory::CreateResource(0x374F8659);
  ASSERT_NE(made, nullptr);
  // No manager in the application: refused, and the payload is gone.
  EXPECT_EQ(made->Create(0x40000010, &in, 0x374F8659), 0);
  EXPECT_EQ(made->GetData(), nullptr);
  scope.app->m_resourceManager = &manager;
  // The refused attempt has already read the stream, so it is opened again from the start.
  in.Open(bytes, sizeof bytes);
  EXPECT_EQ(made->Create(0x40000010, &in, 0x374F8659), 3);
  // With the application's pointer gone, the delete below can only find the manager through the
  // resource itself.
  scope.app->m_resourceManager = nullptr;
  CResource* found = nullptr;
  EXPECT_EQ(manager.GetResource(0x40000010, &found), 1);
  EXPECT_EQ(found, made);
  EXPECT_EQ(made->m_refCount, 1u);
  delete made;  // leaves the manager on its way out
  EXPECT_EQ(manager.GetResource(0x40000010, &found), 0);
}

TEST(ResourcePayloads, BinaryKeysetAndEmptyCreation) {
  CBinary block;
  CArrayInputStream in;
  const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The stream has not been opened yet, so there is nothing to load.
  EXPECT_EQ(block.Load(in, 7), 0);  // nothing to read
  in.Open(ten, 10);
  ASSERT_EQ(block.Load(in, 0xF4E02223), 1);
  EXPECT_EQ(block.m_nSize, 10u);
  EXPECT_EQ(block.m_mimeKey, 0xF4E02223u);

  CKeysetResource keys;
  const uint8_t none[2] = {0, 0};
  in.Open(none, 2);
  // A count of zero is a valid key set, not an error.
  EXPECT_EQ(keys.Load(in, 0), 1);
  EXPECT_EQ(keys.GetCount(), 0u);
  EXPECT_EQ(keys.GetKey(0), 0u);
  const uint8_t short_[6] = {3, 0, 1, 0, 0, 0};  // three keys announced, one present
  in.Open(short_, 6);
  // Three keys need 12 bytes and only 4 follow the count. The load fails as a whole, and the one
  // key present is not kept.
  EXPECT_EQ(keys.Load(in, 0), 0);
  EXPECT_EQ(keys.GetCount(), 0u);

  CResourceBinary resource;
  EXPECT_EQ(resource.CreateInternal(0x40000001, nullptr, 0x374F8659), 1);
  EXPECT_EQ(resource.m_bLoaded, 1);
  ASSERT_NE(resource.GetData(), nullptr);
  EXPECT_EQ(static_cast<CBinary*>(resource.GetData())->m_nSize, 0u);
  // Destroy drops the payload but the resource object itself remains usable.
  resource.Destroy();
  EXPECT_EQ(resource.GetData(), nullptr);

  CResourceManager base;
  // A deliberately bad non-null value, never dereferenced, shows that the base class writes null
  // even though it makes nothing.
  CResource* out = reinterpret_cast<CResource*>(1);
  EXPECT_EQ(base.CreateResource(1u, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ResourceManager, BadMetaStreamsFailInit) {
  struct Case {
    const char* what;
    packwriter::Bytes meta;
  };
  packwriter::Meta good;
  // One locale makes a valid stream, and each case below damages a single aspect of it.
  good.locales = {{0x03000020, "en", "English"}};
  packwriter::Bytes hugeAliases = packwriter::BuildMeta(good);
  // Byte 3 is the top byte of the little-endian alias count, which becomes at least 0x7F000000,
  // far more than the stream holds.
  hugeAliases[3] = 0x7F;
  packwriter::Bytes hugeLocales = packwriter::BuildMeta(good);
  hugeLocales[4 + 2] = 0x10;  // locale count 0x100001
  packwriter::Bytes cut = packwriter::BuildMeta(good);
  cut.resize(cut.size() - 2);
  packwriter::Bytes hugeNames = packwriter::BuildMeta(good);
  // The name length starts at offset 12. With its top byte 0x40 it is at least 0x40000000, and
  // multiplied by a 4-byte wchar_t that no longer fits in 32 bits.
  hugeNames[12 + 3] = 0x40;  // name length
  Case cases[] = {{"alias count", hugeAliases},
                  {"locale count", hugeLocales},
                  {"cut", cut},
                  {"name length", hugeNames}};
  for (const Case& c : cases) {
    packwriter::Pack pack;
    pack.entries.push_back({BigPack::kMetaHandle, 0, c.meta, 4, false, {}});
    EXPECT_EQ(Start(packwriter::BuildPack(pack)), 0) << c.what;
    // A failed Init must not leave a reader or a partial locale table behind, since later calls
    // would rely on them.
    EXPECT_EQ(manager.m_pReader, nullptr) << c.what;
    EXPECT_EQ(manager.m_localeCount, 0u) << c.what;
  }
  // A pack without a meta stream.
  EXPECT_EQ(Start(packwriter::BuildPack(packwriter::Pack{})), 0);
  // Locale count without a code length: no locales.
  packwriter::Meta noCodes = good;
  noCodes.codeLength = 0;
  packwriter::Pack pack;
  pack.entries.push_back({BigPack::kMetaHandle, 0, packwriter::BuildMeta(noCodes), 4, false, {}});
  // This pack still starts: without codes the locale could not be found by name, so the count is
  // dropped to 0 rather than failing Init.
  EXPECT_EQ(Start(packwriter::BuildPack(pack)), 1);
  EXPECT_EQ(manager.m_localeCount, 0u);
}

TEST_F(ResourceManager, AllocationFailuresLeaveNothingBehind) {
  const packwriter::Bytes image = packwriter::BuildPack(packwriter::SamplePack());
  // Each round grants one more allocation than the last, so the failure moves step by step through
  // opening, Init and both creations, until a round gets through them.
  for (int64_t allowed = 0; allowed < 200; ++allowed) {
    manager.Destroy();
    np_set_alloc_failure(allowed);
    int started = Start(image);
    CResource* r = nullptr;
    if (started) {
      manager.CreateResource(sample::kLocaleText, &r);
      manager.CreateResource(sample::kRawCompressed, &r);
    }
    // Allocation is switched back on before cleaning up, so Destroy runs on a half-built manager
    // under normal conditions.
    np_set_alloc_failure(-1);
    manager.Destroy();
    // CreateResource sets r to null when it fails, so a non-null r means the last creation
    // succeeded.
    if (started && r != nullptr) break;
  }
  // After all those failures a normal start must still work on the same reader and manager.
  ASSERT_EQ(Start(image), 1);
}

}  // namespace
