// Online service base: request building, the response through the packet
// layer, and the highscore service.
#include <limits.h>
#include <string.h>

#include "CInputStream.h"
#include "CNetAPI.h"
#include "COutputStream.h"
#include "CUtf.h"
#include "CVorlink.h"
#include "WideString.h"
#include "np_mem.h"

namespace {
// np_malloc takes an int, so a size above 0x7FFFFFFF would turn negative in the cast; such a
// request gets null, the same answer callers already handle for short memory.
void* NetServiceAlloc(size_t size) {
  return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
}

// A copy of a wide text on the engine heap; null when memory is short.
wchar_t* NetCopyWide(const wchar_t* text) {
  uint32_t length = _wcslen(text);
  // With this length, length + 1 would wrap to 0 in 32 bits and the copy would have no room even
  // for its terminator.
  if (length == 0xFFFFFFFFu) return nullptr;
  wchar_t* copy = static_cast<wchar_t*>(NetServiceAlloc((length + 1) * sizeof(wchar_t)));
  if (copy != nullptr) memcpy(copy, text, (length + 1) * sizeof(wchar_t));
  return copy;
}

// Counts only the encoded text, 0 for null. The 16-bit length in front of each text is added by
// the caller.
uint64_t NetTextWireSize(const wchar_t* text) {
  return text != nullptr ? static_cast<uint64_t>(CUtf::GetUtfLen(text, 0x7FFFFFFF)) : 0;
}
}  // namespace

// Because these allocators are noexcept, a new expression that gets null skips the constructor and
// yields null. The null checks after new in this file depend on that.
void* CNetData::operator new(size_t size) noexcept { return NetServiceAlloc(size); }
void CNetData::operator delete(void* block) { np_free(block); }
void* CNetAPI::operator new(size_t size) noexcept { return NetServiceAlloc(size); }
void CNetAPI::operator delete(void* block) { np_free(block); }
void* CNetHighscoreSubmission::operator new(size_t size) noexcept { return NetServiceAlloc(size); }
void CNetHighscoreSubmission::operator delete(void* block) { np_free(block); }

CNetAPI::~CNetAPI() { ResetForNextRequest(1); }

CNetData* CNetAPI::CreateDataInstance() { return new CNetData(); }

int CNetAPI::ParseResponseData(CArrayInputStream& in) { return FinishParse(in, 0); }

bool CNetAPI::ResponseHasNoPayload(ZjqResponse) const { return false; }

// Null clears the URL and answers 0. The scan stops at 100 characters, so 99 still fit with the
// terminator, while 100 or more answer kErrBadArgument and leave the URL empty rather than cut
// short.
int CNetAPI::SetServerURL(const char* url, uint8_t isTemplate) {
  m_url[0] = 0;
  m_bUrlIsTemplate = isTemplate;
  if (url == nullptr) return 0;
  size_t length = strnlen(url, zjq::kUrlBufferSize);
  if (length > static_cast<size_t>(zjq::kMaxUrlLength)) return kErrBadArgument;
  memcpy(m_url, url, length);
  m_url[length] = 0;
  return 0;
}

// Ownership passes to the caller, who must delete the result; clearing the pointer keeps the next
// reset from freeing it as well.
CNetData* CNetAPI::DetachResponse() {
  CNetData* data = m_pResponseData;
  m_pResponseData = nullptr;
  return data;
}

// Both checks are needed: this service may be idle while the packet layer is still occupied with a
// request started elsewhere.
bool CNetAPI::CanSendRequest() const {
  return !IsBusy() && m_pVorlink != nullptr && !m_pVorlink->IsBusy();
}

int CNetAPI::SendRequest() {
  if (!CanSendRequest()) return kErrBusy;
  int result = m_pVorlink->SendPacketSync(m_nProtocol, m_nRequestType, m_nExpectedType, m_url,
                                          m_bUrlIsTemplate, m_nServerId, m_bKeepAlive, m_nMaxTries,
                                          m_pOptHeader, m_nOptHeaderLen, m_pPayload, m_nPayloadLen);
  // A refused request goes straight to state 2, so HandleUpdate does not wait for an answer that
  // will not come.
  m_nState = result == 0 ? 1 : 2;
  return result;
}

// Does nothing unless a request is under way. The update in which the packet layer stops being
// busy also parses the response, so the result is ready when that call returns.
void CNetAPI::HandleUpdate(int elapsedMs) {
  if (m_nState != 1 || m_pVorlink == nullptr) return;
  m_pVorlink->HandleUpdate(elapsedMs);
  if (!m_pVorlink->IsBusy()) HandleResponse();
}

void CNetAPI::HandleResponse() {
  m_nError = m_pVorlink->GetError();
  m_nResponseType = m_pVorlink->GetResponseType();
  int length = m_pVorlink->GetResponseLen();
  // The packet now belongs to this method and is freed below whether or not parsing succeeds, so
  // parsers must copy whatever they keep.
  uint8_t* packet = m_pVorlink->DetachResponse();
  if (m_nError == 0) m_nError = ParseResponsePacket(packet, length, m_nResponseType);
  np_free(packet);
  m_nState = 2;
}

int CNetAPI::ParseResponsePacket(const uint8_t* packet, int length, ZjqResponse type) {
  ClearResponseData();
  // Set after ClearResponseData, which zeroes the member; type is a by-value copy and survives
  // that.
  m_nResponseType = type;
  // Byte 1 holds the header length in 16-bit units: 9 means the payload starts at offset 18. A
  // packet of 18 bytes then has no payload and passes only for types that ResponseHasNoPayload
  // accepts, 20 bytes leave 2 to parse, and 17 are malformed.
  int start = packet != nullptr && length > 1 ? 2 * packet[1] : 0;
  if (packet == nullptr || length <= 2 || start > length) return kErrMalformed;
  if (start == length && !ResponseHasNoPayload(type)) return kErrMalformed;
  CNetData* data = CreateDataInstance();
  if (data == nullptr) return kErrNoMemory;
  data->SetRequestType(m_nRequestType);
  data->SetResponseType(type);
  // Stored before parsing because ParseResponseData fills the object through this member. After a
  // parse error the partly filled object stays here until the next clear frees it.
  m_pResponseData = data;
  if (start == length) return 0;  // an acknowledgement without payload
  CArrayInputStream in;
  in.Open(packet + start, static_cast<uint32_t>(length - start));
  in.m_bBigEndian = 1;
  return ParseResponseData(in);
}

void CNetAPI::Cancel() {
  if (IsBusy() && m_pVorlink != nullptr) m_pVorlink->Cancel();
  m_nState = 0;
}

void CNetAPI::ResetForNextRequest(uint8_t clearRequest) {
  if (clearRequest != 0) ClearRequestData();
  ClearResponseData();
  m_nState = 2;
  m_nError = 0;
}

// Pointers are nulled after freeing, so clearing twice, as a reset followed by the destructor
// does, frees nothing a second time.
void CNetAPI::ClearRequestData() {
  m_nRequestType = 0;
  np_free(m_pPayload);
  m_pPayload = nullptr;
  m_nPayloadLen = 0;
  np_free(m_pOptHeader);
  m_pOptHeader = nullptr;
  m_nOptHeaderLen = 0;
  m_nExpectedType = 0;
}

void CNetAPI::ClearResponseData() {
  delete m_pResponseData;
  m_pResponseData = nullptr;
  m_nResponseType = 0;
}

// Takes every byte that is left, so FinishParse finds nothing behind the block.
int CNetAPI::ParseOtherData(sDataBlock& block, CArrayInputStream& in) {
  return CVorlinkUtil::ReadSerializedBlock(block, in, in.Available());
}

// An earlier error passes through unchanged. Otherwise the payload must have been read without
// error and to its last byte; trailing bytes make it malformed.
int CNetAPI::FinishParse(CArrayInputStream& in, int parsed) {
  if (parsed != 0) return parsed;
  return in.m_bError == 0 && in.Available() == 0 ? 0 : kErrMalformed;
}

// First step of each request, followed by AllocPayload, the writes and SendPayload. It drops the
// previous request and response, so a result still wanted must be detached before.
int CNetAPI::BeginRequest() {
  if (!CanSendRequest()) return kErrBusy;
  ResetForNextRequest(1);
  return 0;
}

// The size is 64-bit so that a caller's sum is checked against the 65,535-byte limit before it is
// narrowed. The buffer belongs to the service even when a later step fails, and the next
// ClearRequestData frees it.
int CNetAPI::AllocPayload(uint64_t size, CArrayOutputStream& out) {
  if (size == 0 || size > zjq::kMaxPayload) return kErrBadArgument;
  m_pPayload = static_cast<uint8_t*>(np_malloc(static_cast<int>(size)));
  if (m_pPayload == nullptr) return kErrNoMemory;
  m_nPayloadLen = static_cast<int>(size);
  out.m_bBigEndian = 1;
  if (out.Open(m_pPayload, static_cast<uint32_t>(size)) == 0) return kErrNoMemory;
  return 0;
}

int CNetAPI::SendPayload(CArrayOutputStream& out, ZjqRequest type, ZjqResponse expected) {
  // The bytes written must match the computed size exactly, so a size formula that disagrees with
  // the writes is caught here instead of sending unwritten bytes.
  if (out.m_bError != 0 || out.m_nCount != static_cast<uint32_t>(m_nPayloadLen))
    return kErrMalformed;
  m_nRequestType = type;
  m_nExpectedType = expected;
  return SendRequest();
}

// ---- highscores ----

CNetHighscoreSubmission::~CNetHighscoreSubmission() {
  np_free(m_pszName);
  np_free(m_pszExtra);
}

// Also has to cope with a half-parsed response: tables or names not reached are still null, and
// m_pTableSizes gives the number of name slots to free.
CNetHighscoreData::~CNetHighscoreData() {
  for (int t = 0; t < m_nTableCount; ++t) {
    if (m_pppNames != nullptr && m_pppNames[t] != nullptr) {
      for (int e = 0; e < m_pTableSizes[t]; ++e) np_free(m_pppNames[t][e]);
      np_free(m_pppNames[t]);
    }
    if (m_ppScores != nullptr) np_free(m_ppScores[t]);
  }
  np_free(m_pppNames);
  np_free(m_ppScores);
  np_free(m_pTableIds);
  np_free(m_pTableSizes);
  np_free(m_pValidCounts);
  CVorlinkUtil::FreeDataBlockData(m_block);
}

int CNetHighscoreData::GetTableCount() const {
  return m_nResponseType == CNetHighscore::kResponseTables ? m_nTableCount : 0;
}

int CNetHighscoreData::GetTableID(int position) const {
  if (m_nResponseType != CNetHighscore::kResponseTables || position < 0 ||
      position >= m_nTableCount)
    return -1;
  return m_pTableIds[position];
}

// With duplicate ids the first table wins.
int CNetHighscoreData::FindTable(uint8_t id) const {
  if (m_nResponseType != CNetHighscore::kResponseTables) return -1;
  for (int t = 0; t < m_nTableCount; ++t)
    if (m_pTableIds[t] == id) return t;
  return -1;
}

// Null both for an unknown id and for a table without entries; GetTableSize tells them apart with
// -1 and 0.
const int32_t* CNetHighscoreData::GetScores(uint8_t id) const {
  int t = FindTable(id);
  return t < 0 ? nullptr : m_ppScores[t];
}

wchar_t* const* CNetHighscoreData::GetNames(uint8_t id) const {
  int t = FindTable(id);
  return t < 0 ? nullptr : m_pppNames[t];
}

// Counts the entries before the first unused one, which can be fewer than the arrays hold.
int CNetHighscoreData::GetTableSize(uint8_t id) const {
  int t = FindTable(id);
  return t < 0 ? -1 : m_pValidCounts[t];
}

CNetHighscore::~CNetHighscore() { FreeScores(); }

CNetData* CNetHighscore::CreateDataInstance() { return new CNetHighscoreData(); }

int CNetHighscore::QueryServer(uint8_t what) {
  int result = BeginRequest();
  if (result != 0) return result;
  CArrayOutputStream out;
  if ((result = AllocPayload(1, out)) != 0) return result;
  out.WriteUInt8(what);
  return SendPayload(out, kRequestQuery, kResponseTables);
}

// Queues a copy of the entry for SubmitScores; the caller keeps its texts. Table 0 is refused, and
// a null or empty name is replaced by cszXXX.
int CNetHighscore::AddScore(uint8_t table, const wchar_t* name, int32_t score,
                            const wchar_t* extra) {
  if (!CanSendRequest()) return kErrBusy;
  if (table == 0) return kErrBadArgument;
  CNetHighscoreSubmission* entry = new CNetHighscoreSubmission();
  if (entry == nullptr) return kErrNoMemory;
  entry->m_nTable = table;
  entry->m_nScore = score;
  entry->m_pszName = NetCopyWide(name != nullptr && name[0] != 0 ? name : cszXXX);
  entry->m_pszExtra = extra != nullptr ? NetCopyWide(extra) : nullptr;
  if (entry->m_pszName == nullptr || (extra != nullptr && entry->m_pszExtra == nullptr)) {
    delete entry;
    return kErrNoMemory;
  }
  m_scores.Insert(entry, nullptr);
  return 0;
}

void CNetHighscore::FreeScores() {
  while (m_scores.GetHead() != nullptr) {
    CNetHighscoreSubmission* entry = static_cast<CNetHighscoreSubmission*>(m_scores.GetHead());
    // Unlinked before deletion, since the list still reaches its neighbours through the node.
    m_scores.Remove(entry);
    delete entry;
  }
}

int CNetHighscore::SubmitScores() {
  int result = BeginRequest();
  if (result != 0) return result;
  if (m_scores.Count() == 0) return kErrNoScores;
  // The entry count goes into one byte.
  if (m_scores.Count() > kMaxSubmissions) return kErrBadArgument;
  uint64_t size = 1;
  for (CLinkListNode* n = m_scores.GetHead(); n != nullptr; n = n->GetNext()) {
    CNetHighscoreSubmission* e = static_cast<CNetHighscoreSubmission*>(n);
    // The 9 fixed bytes are table (1), score (4) and two text lengths (2 each). One entry with a
    // three-letter ASCII name and no extra text makes 1 + 9 + 3 = 13 bytes.
    size += 9 + NetTextWireSize(e->m_pszName) + NetTextWireSize(e->m_pszExtra);
  }
  CArrayOutputStream out;
  if ((result = AllocPayload(size, out)) != 0) return result;
  out.WriteUInt8(static_cast<uint8_t>(m_scores.Count()));
  // The error flag is collected after each write, so an early failure counts even if a later write
  // succeeds.
  bool failed = out.m_bError != 0;
  for (CLinkListNode* n = m_scores.GetHead(); n != nullptr; n = n->GetNext()) {
    CNetHighscoreSubmission* e = static_cast<CNetHighscoreSubmission*>(n);
    out.WriteUInt8(e->m_nTable);
    failed |= out.m_bError != 0;
    out.WriteInt32(e->m_nScore);
    failed |= out.m_bError != 0;
    out.WriteJMUtf(e->m_pszName);
    failed |= out.m_bError != 0;
    if (e->m_pszExtra != nullptr)
      out.WriteJMUtf(e->m_pszExtra);
    else
      out.WriteUInt16(0);
    failed |= out.m_bError != 0;
  }
  if (failed) return kErrMalformed;
  // Reached only when everything has been written to the payload; the error returns above leave
  // the queue as it was.
  FreeScores();
  return SendPayload(out, kRequestSubmit, kResponseAck);
}

int CNetHighscore::ParseResponseData(CArrayInputStream& in) {
  CNetHighscoreData* data = static_cast<CNetHighscoreData*>(m_pResponseData);
  int result = 0;
  // Nothing is read for an acknowledgement, so FinishParse rejects one that carries payload bytes.
  if (m_nResponseType == kResponseAck) {
    result = 0;
  } else if (m_nResponseType == kResponseTables) {
    result = ParseAnonScoreData(in, *data);
  } else {
    result = ParseOtherData(data->m_block, in);
  }
  return FinishParse(in, result);
}

int CNetHighscore::ParseAnonScoreData(CArrayInputStream& in, CNetHighscoreData& data) {
  uint8_t count = in.ReadUInt8();
  if (in.m_bError) return kErrMalformed;
  if (count == 0) return 0;
  data.m_pTableIds = static_cast<uint8_t*>(np_calloc(count, 1));
  data.m_pTableSizes = static_cast<uint8_t*>(np_calloc(count, 1));
  data.m_pValidCounts = static_cast<uint8_t*>(np_calloc(count, 1));
  data.m_ppScores = static_cast<int32_t**>(np_calloc(count, sizeof(int32_t*)));
  data.m_pppNames = static_cast<wchar_t***>(np_calloc(count, sizeof(wchar_t**)));
  if (data.m_pTableIds == nullptr || data.m_pTableSizes == nullptr ||
      data.m_pValidCounts == nullptr || data.m_ppScores == nullptr || data.m_pppNames == nullptr)
    return kErrNoMemory;  // the destructor frees what was taken
  // Set only once all five arrays exist, because the destructor indexes them up to this count.
  data.m_nTableCount = count;
  for (int t = 0; t < count; ++t) {
    uint8_t id = in.ReadUInt8();
    uint8_t entries = in.ReadUInt8();
    if (in.m_bError) return kErrMalformed;
    data.m_pTableIds[t] = id;
    if (entries == 0) continue;
    data.m_ppScores[t] = static_cast<int32_t*>(np_calloc(entries, sizeof(int32_t)));
    data.m_pppNames[t] = static_cast<wchar_t**>(np_calloc(entries, sizeof(wchar_t*)));
    if (data.m_ppScores[t] == nullptr || data.m_pppNames[t] == nullptr) return kErrNoMemory;
    // Follows the null check because the destructor walks the name array by this size.
    data.m_pTableSizes[t] = entries;
    // An unused slot carries the worst possible score for its table's order. With 10 entries and
    // the first marker at position 3, the valid count is 3; without a marker it is 10.
    int32_t marker = CNetHighscoreData::IsDescending(id) ? INT32_MIN : INT32_MAX;
    int valid = -1;
    for (int e = 0; e < entries; ++e) {
      int32_t score = in.ReadInt32();
      if (in.m_bError) return kErrMalformed;
      data.m_ppScores[t][e] = score;
      // Names are read for unused slots too, since the stream position must reach the next entry.
      int parsed = CVorlinkUtil::ParseJMUTFBlock(data.m_pppNames[t][e], in);
      if (parsed != 0) return parsed;
      if (valid < 0 && score == marker) valid = e;
    }
    data.m_pValidCounts[t] = static_cast<uint8_t>(valid < 0 ? entries : valid);
  }
  return 0;
}
