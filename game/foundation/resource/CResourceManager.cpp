/*
 * Keeps resources in a hash table by handle, loads those not yet there from the pack and counts
 * their users. Init has to succeed first: it makes the table, reads the alias, locale and
 * aggregate tables from the pack's meta entry and lends the last two to the reader.
 * CResourceManager_v1 adds the ownership rules: each successful CreateResource is paired with a
 * ReleaseResource, and the last release deletes the object. Names work like handles, hashed and
 * marked with a bit of their own.
 */
#include "CResourceManager.h"

#include <string.h>

#include "BigResourcePack.h"
#include "CBigFileReader.h"
#include "CHash.h"
#include "CInputStream.h"
#include "CResource.h"
#include "CStdUtil_Android.h"
#include "CStringToKey.h"
#include "CUtf.h"
#include "np_mem.h"

namespace {

template <class T>
T* AllocArray(uint64_t count) {
  // The product is 64 bits wide, so a large count is caught here instead of wrapping to a small
  // allocation.
  uint64_t bytes = count * sizeof(T);
  if (count == 0 || bytes > 0x7FFFFFFFu) return nullptr;
  return static_cast<T*>(np_malloc(static_cast<int>(bytes)));
}

bool ReadHandles(CInputStream& in, uint32_t count, uint32_t** out) {
  *out = nullptr;
  // An empty table is a success with a null array, so the count must be tested before the array is
  // used.
  if (count == 0) return true;
  if (static_cast<uint64_t>(count) * 4 > in.Available()) return false;
  *out = AllocArray<uint32_t>(count);
  if (*out == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) (*out)[i] = in.ReadUInt32();
  // After a read error the array stays in *out, where the Destroy call in Init frees it.
  return !in.m_bError;
}

// The added bit marks the handle as a name, so CreateResource does not look in the pack for its
// key.
uint32_t NameKey(const char* name) { return CStringToKey(name, 0) | BigPack::kHandleNameKey; }
uint32_t NameKey(const wchar_t* name) { return CStringToKey(name, 0) | BigPack::kHandleNameKey; }

// The mask ignores the low 16 bits and the top three: 0x06001234 matches, 0x07001234 does not.
bool IsPalettisedImage(uint32_t handle) { return (handle & 0x1FFF0000u) == 0x06000000u; }

}  // namespace

// ---- CResourceManager ----

CResourceManager::CResourceManager(uint32_t classId) : CClass(classId) {}

CResourceManager::~CResourceManager() {
  delete m_pTable;
  m_pTable = nullptr;
  FreeMetaData();
}

int CResourceManager::Nothing(CResource** out) {
  if (out != nullptr) *out = nullptr;
  return 0;
}

// Only forgets the pointers. Use FreeMetaData for arrays that are allocated, or they leak.
void CResourceManager::ClearLocalAggregateAndMetaData() {
  m_localeCount = m_localeCodeLength = m_localeNameLength = 0;
  m_localeHandles = nullptr;
  m_localeCodes = nullptr;
  m_nameScratch = nullptr;
  m_localeNames = nullptr;
  m_aggregateCount = 0;
  m_aggregateHandles = nullptr;
  m_aliasCount = 0;
  m_aliases = nullptr;
  m_bTestLocalisation = 0;
}

void CResourceManager::FreeMetaData() {
  np_free(m_localeHandles);
  np_free(m_localeCodes);
  np_free(m_nameScratch);
  np_free(m_localeNames);
  np_free(m_aggregateHandles);
  np_free(m_aliases);
  ClearLocalAggregateAndMetaData();
}

void CResourceManager::Destroy() {
  // Must come while m_pTable still exists, as the table is the only list of what to delete.
  DestroyResources();
  // The reader borrowed the tables freed below.
  if (m_pReader != nullptr) {
    m_pReader->SetLocaleIdTable(nullptr, 0);
    m_pReader->SetAggregateIdTable(nullptr, 0);
  }
  delete m_pTable;
  m_pTable = nullptr;
  FreeMetaData();
  m_pReader = nullptr;
}

// Reads aliases, locales and aggregates in stream order. Each count is stored only once its arrays
// are ready, so a lookup limited by the count cannot meet a missing array. After a failure the
// object is partly filled, and Init clears it.
int CResourceManager::ReadMetaStream(CInputStream& in) {
  uint32_t aliases = in.ReadUInt32();
  if (in.m_bError || !ReadHandles(in, aliases, &m_aliases)) return 0;
  m_aliasCount = aliases;

  uint32_t count = in.ReadUInt32();
  uint32_t codeLength = in.ReadUInt32();
  uint32_t nameLength = in.ReadUInt32();
  if (in.m_bError) return 0;
  if (count != 0 && codeLength != 0) {
    // Checked before allocating: 5 locales with 2-byte codes and 20-byte names need 5 * (4 + 2 +
    // 20) = 130 bytes.
    uint64_t need = static_cast<uint64_t>(count) * (4ull + codeLength + nameLength);
    if (need > in.Available()) return 0;
    if (!ReadHandles(in, count, &m_localeHandles)) return 0;
    m_localeCodes = AllocArray<char>(static_cast<uint64_t>(count) * codeLength + 1);
    if (m_localeCodes == nullptr) return 0;
    in.Read(m_localeCodes, count * codeLength);
    // Codes may fill their slots without a terminator; this byte stops a read of the last one.
    m_localeCodes[count * codeLength] = '\0';
    if (nameLength != 0) {
      m_nameScratch = AllocArray<uint8_t>(nameLength);
      m_localeNames = AllocArray<wchar_t>(static_cast<uint64_t>(count) * nameLength);
      if (m_nameScratch == nullptr || m_localeNames == nullptr) return 0;
      // The names are also fixed slots: name i starts at character i * nameLength. The scratch
      // buffer holds one undecoded name at a time.
      for (uint32_t i = 0; i < count; ++i) {
        in.Read(m_nameScratch, nameLength);
        CUtf::Utf8ToWcs(m_nameScratch, static_cast<int>(nameLength), m_localeNames + i * nameLength,
                        static_cast<int>(nameLength));
      }
    }
    m_localeCount = count;
    m_localeCodeLength = codeLength;
    m_localeNameLength = nameLength;
  }
  uint32_t aggregates = in.ReadUInt32();
  if (in.m_bError || !ReadHandles(in, aggregates, &m_aggregateHandles)) return 0;
  m_aggregateCount = aggregates;
  return in.m_bError ? 0 : 1;
}

int CResourceManager::Init(CBigFileReader* reader, uint32_t tableSize, uint32_t initialElements,
                           uint8_t tableFlag) {
  // Allows Init to be called again, and drops everything held from an earlier reader. A failure
  // further down also ends in Destroy, leaving no table, so later adds and finds fail cleanly.
  Destroy();
  m_pReader = reader;
  m_pTable = new CHash();
  if (reader == nullptr || m_pTable == nullptr ||
      !m_pTable->Init(tableSize, initialElements, tableFlag)) {
    Destroy();
    return 0;
  }
  CInputStream meta;
  if (!reader->GetStream(BigPack::kMetaHandle, meta) || !ReadMetaStream(meta)) {
    Destroy();
    return 0;
  }
  // The reader needs these tables to resolve member handles. The arrays stay owned here, so the
  // reader must not be used for members after Destroy.
  reader->SetLocaleIdTable(m_localeHandles, m_localeCount);
  reader->SetAggregateIdTable(m_aggregateHandles, m_aggregateCount);
  return 1;
}

int CResourceManager::AddResource(CResource* resource) {
  if (resource == nullptr || m_pTable == nullptr) return 0;
  // Filed under m_handle, which CreateInternal sets, so adding comes after creation.
  return m_pTable->Insert(resource->m_handle, resource) != nullptr ? 1 : 0;
}

int CResourceManager::RemoveResource(uint32_t handle) {
  if (m_pTable != nullptr) m_pTable->Remove(handle);
  // Reports success even if nothing was stored under the handle; the version in
  // CResourceManager_v1 returns 0 then.
  return 1;
}

int CResourceManager::RemoveResource(CResource* resource) {
  return resource != nullptr ? RemoveResource(resource->m_handle) : 0;
}

CResource* CResourceManager::Find(uint32_t handle) const {
  void* value = nullptr;
  if (m_pTable == nullptr || !m_pTable->Find(handle, &value)) return nullptr;
  return static_cast<CResource*>(value);
}

int CResourceManager::GetResource(uint32_t handle, CResource** out) {
  *out = Find(handle);
  return *out != nullptr ? 1 : 0;
}

int CResourceManager::GetResource(const char* name, CResource** out) {
  return GetResource(NameKey(name), out);
}

uint32_t CResourceManager::GetLocale() const {
  // The index is kept in the reader; without one the answer is 0, the same as for the first
  // locale.
  return m_pReader != nullptr ? m_pReader->m_localeIndex : 0;
}

void CResourceManager::SetLocale(uint32_t index) {
  // The index is not checked here: one past the table makes lookups of localised members fail in
  // the reader. Resources already loaded under a current-locale handle keep their old content
  // until they are deleted, as the table knows only handles.
  if (m_pReader != nullptr) m_pReader->m_localeIndex = index;
}

const char* CResourceManager::GetLocaleCode(uint32_t i) const {
  // Codes lie in fixed slots, so with a length of 5 code 2 starts at byte 10. A code that fills
  // its slot runs on into the next, and readers must stop at m_localeCodeLength.
  return i < m_localeCount ? m_localeCodes + static_cast<size_t>(i) * m_localeCodeLength : nullptr;
}

// The match is exact, including case, and -1 means not found.
int CResourceManager::FindLocale(const char* text) const {
  if (text == nullptr) return -1;
  size_t length = strlen(text);
  for (uint32_t i = 0; i < m_localeCount; ++i) {
    const char* code = GetLocaleCode(i);
    if (strnlen(code, m_localeCodeLength) == length && memcmp(code, text, length) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

uint32_t CResourceManager::PossiblyModifyHandleIfMetaAlias(uint32_t handle) const {
  if (handle & (BigPack::kHandleNameKey | BigPack::kHandleNoPack)) return handle;
  // A meta handle whose second byte is 1 is an alias: its index picks the real handle, so index 3
  // gives m_aliases[3]. The result is not resolved again, and an index past the table gives 0,
  // which CreateResource refuses.
  if (BigPack::HandleKind(handle) == BigPack::kKindMeta && BigPack::HandleByte2(handle) == 1) {
    uint32_t index = BigPack::HandleIndex(handle);
    return index < m_aliasCount ? m_aliases[index] : 0;
  }
  return handle;
}

// ---- CResourceManager_v1 ----

int CResourceManager_v1::Init(CBigFileReader* reader, uint32_t tableSize, uint32_t initialElements,
                              uint8_t tableFlag) {
  return CResourceManager::Init(reader, tableSize, initialElements, tableFlag) ? 1 : 0;
}

void CResourceManager_v1::Destroy() { CResourceManager::Destroy(); }

int CResourceManager_v1::AddResource(CResource* resource) {
  // Refusing a resource that is already registered here keeps it from being counted twice.
  if (resource == nullptr || m_pTable == nullptr || resource->m_pManager == this) return 0;
  if (m_pTable->Insert(resource->m_handle, resource) == nullptr) return 0;
  resource->m_pManager = this;
  // Registration takes the first reference, so a newly created resource starts with one user.
  ++resource->m_refCount;
  return 1;
}

// Only unregisters; the object is not deleted and belongs to the caller afterwards. CResource's
// destructor relies on this when it calls in.
int CResourceManager_v1::RemoveResource(CResource* resource) {
  if (resource == nullptr || resource->m_pManager != this) return 0;
  resource->m_pManager = nullptr;
  resource->m_refCount = 0;
  if (m_pTable != nullptr) m_pTable->Remove(resource->m_handle, resource);
  return 1;
}

int CResourceManager_v1::RemoveResource(uint32_t handle) {
  CResource* resource = Find(handle);
  return resource != nullptr ? RemoveResource(resource) : 0;
}

// Returns 0 on failure, 4 if the resource was already loaded, and otherwise what CreateInternal
// gave: 1 for an empty payload, 3 for one read from a stream. A loaded resource only gains a
// reference, so the mime key and stream passed with it are ignored.
int CResourceManager_v1::CreateResource(CResource** out, uint32_t handle, uint32_t mime,
                                        CInputStream* stream) {
  using namespace BigPack;
  if (out != nullptr) *out = nullptr;
  uint32_t resolved = PossiblyModifyHandleIfMetaAlias(handle);
  if (resolved == 0) return 0;
  bool outside = (resolved & (kHandleNameKey | kHandleNoPack)) != 0;
  // Palettised images are not made in this game.
  if (!outside && IsPalettisedImage(resolved)) return 0;

  // The streams and the text buffer are declared out here because stream may point to them until
  // CreateInternal has finished.
  CInputStream packStream;
  CArrayInputStream textStream;
  uint8_t text[2 * 16];
  CResource* resource = Find(resolved);
  // A resource can be registered but not loaded. It is then filled in place, so pointers held to
  // it stay good.
  bool fresh = resource == nullptr;
  if (!fresh && resource->m_bLoaded) {
    ++resource->m_refCount;
    if (out != nullptr) *out = resource;
    return 4;
  }
  if (fresh) {
    // Plain pack handles take their key from the pack, whatever the caller passed. Members do so
    // only when no stream was given, and handles outside the pack keep the caller's key.
    if (!outside && (resolved & kHandleMember) == 0) {
      mime = m_pReader != nullptr ? m_pReader->GetMimeKey(resolved) : 0;
    } else if (!outside && stream == nullptr) {
      if (m_bTestLocalisation && HandleKind(resolved) == kKindText &&
          HandleByte2(resolved) == kCurrentLocale) {
        // Every localised text shows its own handle: two bytes a character.
        wchar_t wide[16];
        ICStdUtil::SWNPrintF(wide, 16, L"0x%8.8x", resolved);
        uint32_t chars = 0;
        for (; chars < 15 && wide[chars] != 0; ++chars) {
          text[2 * chars] = static_cast<uint8_t>(wide[chars]);
          text[2 * chars + 1] = static_cast<uint8_t>(wide[chars] >> 8);
        }
        text[2 * chars] = text[2 * chars + 1] = 0;
        // "0x06ff0001" has 10 characters and with the terminator takes 2 * 11 = 22 bytes. The loop
        // stops at 15 characters, which fills the 32-byte buffer at most.
        textStream.Open(text, 2 * (chars + 1));
        stream = &textStream;
        // Replaces the pack's key, because the bytes built here are plain two-byte text and not
        // the stored form.
        mime = CStrWChar::kMimeRaw;
      } else {
        mime = m_pReader != nullptr ? m_pReader->GetMimeKey(resolved) : 0;
      }
    }
    CResourceFactory* factory = CResourceFactory::GetInstance();
    if (factory != nullptr) {
      factory->CreateResource(mime, &resource);
    } else {
      resource = CResourceFactory::CreateResource(mime);
    }
    if (resource == nullptr) return 0;
  } else {
    ++resource->m_refCount;
  }
  // Handles outside the pack keep a null stream, which makes CreateInternal build an empty payload
  // instead of loading one.
  if (stream == nullptr && resolved > 0 && resolved < kHandleNoPack) {
    // A missing entry leaves the stream closed: the load then fails for lack of data.
    if (m_pReader != nullptr) m_pReader->GetStream(resolved, packStream);
    stream = &packStream;
  }
  int result = resource->CreateInternal(resolved, stream, mime);
  // An object that was registered before stays in the table with its added reference whatever the
  // result, and out is set even when that is 0.
  if (!fresh) {
    if (out != nullptr) *out = resource;
    return result;
  }
  // Adding comes after loading, so a resource that failed to load never appears in the table.
  if (result == 0 || !AddResource(resource)) {
    delete resource;
    return 0;
  }
  if (out != nullptr) *out = resource;
  return result;
}

int CResourceManager_v1::CreateResource(uint32_t handle, CResource** out) {
  return CreateResource(out, handle, 0, nullptr);
}

int CResourceManager_v1::CreateResource(const CreationInfoHnd& info, CResource** out) {
  return CreateResource(out, info.handle, info.mime, info.stream);
}

int CResourceManager_v1::CreateResource(const CreationInfoStr& info, CResource** out) {
  return CreateResource(out, NameKey(info.name), info.mime, info.stream);
}

int CResourceManager_v1::CreateResource(const CreationInfoWStr& info, CResource** out) {
  return CreateResource(out, NameKey(info.name), info.mime, info.stream);
}

// The list ends with a zero handle. A failure does not stop the loop: the rest are still created
// and keep their references, and the result is 1 only if all succeeded. A null list counts as
// success.
int CResourceManager_v1::CreateResources(const uint32_t* handles) {
  int all = 1;
  for (const uint32_t* p = handles; p != nullptr && *p != 0; ++p) {
    CResource* ignored = nullptr;
    if (CreateResource(*p, &ignored) == 0) all = 0;
  }
  return all;
}

// The list ends at an entry whose handle is 0, so its other fields need not be set.
int CResourceManager_v1::CreateResources(const CreationInfoHnd* infos) {
  int all = 1;
  for (const CreationInfoHnd* p = infos; p != nullptr && p->handle != 0; ++p) {
    CResource* ignored = nullptr;
    if (CreateResource(*p, &ignored) == 0) all = 0;
  }
  return all;
}

// Ends at a null name, since the handle is worked out only inside CreateResource.
int CResourceManager_v1::CreateResources(const CreationInfoStr* infos) {
  int all = 1;
  for (const CreationInfoStr* p = infos; p != nullptr && p->name != nullptr; ++p) {
    CResource* ignored = nullptr;
    if (CreateResource(*p, &ignored) == 0) all = 0;
  }
  return all;
}

int CResourceManager_v1::CreateResources(const CreationInfoWStr* infos) {
  int all = 1;
  for (const CreationInfoWStr* p = infos; p != nullptr && p->name != nullptr; ++p) {
    CResource* ignored = nullptr;
    if (CreateResource(*p, &ignored) == 0) all = 0;
  }
  return all;
}

// Takes no reference, so the pointer is good only while another user holds the resource. One that
// is registered but not loaded counts as absent.
int CResourceManager_v1::GetResource(uint32_t handle, CResource** out) {
  *out = nullptr;
  CResource* resource = Find(PossiblyModifyHandleIfMetaAlias(handle));
  if (resource == nullptr || !resource->m_bLoaded) return 0;
  *out = resource;
  return 1;
}

int CResourceManager_v1::GetResource(const char* name, CResource** out) {
  return GetResource(NameKey(name), out);
}

int CResourceManager_v1::ReleaseResource(CResource** resource) {
  if (resource == nullptr || *resource == nullptr) return 0;
  CResource* r = *resource;
  // A resource without a handle, or one that belongs to another manager, is left alone.
  if (r->m_handle == 0 || r->m_pManager != this) return 0;
  // With a count of 2 this returns and leaves the caller's pointer set; with 1 it goes on to
  // delete. A count already at 0 also leads to deletion.
  if (r->m_refCount > 0 && --r->m_refCount > 0) return 1;
  if (m_pTable != nullptr) m_pTable->Remove(r->m_handle, r);
  // Must be cleared before the delete, or the destructor would call RemoveResource for an entry
  // already taken out.
  r->m_pManager = nullptr;
  delete r;
  *resource = nullptr;
  return 1;
}

int CResourceManager_v1::ReleaseResource(uint32_t handle) {
  CResource* resource = Find(PossiblyModifyHandleIfMetaAlias(handle));
  if (resource == nullptr) return 0;
  // Only the local pointer is cleared on deletion; pointers the caller kept from CreateResource
  // are left dangling.
  return ReleaseResource(&resource);
}

int CResourceManager_v1::ReleaseResource(const char* name) {
  return ReleaseResource(NameKey(name));
}

// The list ends with a zero handle, and the first element is tried even if it is zero. Unlike
// CreateResources, the result speaks only for the last handle tried.
int CResourceManager_v1::ReleaseResources(const uint32_t* handles) {
  if (handles == nullptr) return 0;
  int result = 0;
  const uint32_t* p = handles;
  do {
    result = ReleaseResource(*p);
  } while (*p != 0 && *++p != 0);
  return result;
}

// Deletes whatever the reference count, so other users are left with dangling pointers. The result
// is 1 even if nothing was found.
int CResourceManager_v1::DestroyResource(uint32_t handle) {
  CResource* resource = Find(PossiblyModifyHandleIfMetaAlias(handle));
  delete resource;  // its destructor unregisters it
  return 1;
}

int CResourceManager_v1::DestroyResource(const char* name) {
  return DestroyResource(NameKey(name));
}

// Walks the list as ReleaseResources does; DestroyResource returns 1 each time, so only a null
// list gives 0.
int CResourceManager_v1::DestroyResources(const uint32_t* handles) {
  if (handles == nullptr) return 0;
  int result = 0;
  const uint32_t* p = handles;
  do {
    result = DestroyResource(*p);
  } while (*p != 0 && *++p != 0);
  return result;
}

// Deletes every registered resource whatever its count and leaves the table empty but usable.
// Without a table there is nothing to do, which counts as success.
int CResourceManager_v1::DestroyResources() {
  if (m_pTable == nullptr) return 1;
  for (unsigned int bucket = 0; bucket < m_pTable->GetTableSize(); ++bucket) {
    // The head of the bucket is fetched anew each time, so the loop never follows a node that has
    // been removed, even if a destructor takes out others.
    for (CHashNode* node = m_pTable->GetTableEntry(static_cast<int>(bucket)); node != nullptr;
         node = m_pTable->GetTableEntry(static_cast<int>(bucket))) {
      CResource* resource = static_cast<CResource*>(node->m_pValue);
      // The entry goes before the object, so nothing that runs during the delete can find a
      // half-destroyed resource.
      m_pTable->Remove(node->m_key, node->m_pValue);
      if (resource != nullptr) {
        resource->m_pManager = nullptr;
        delete resource;
      }
    }
  }
  return 1;
}
