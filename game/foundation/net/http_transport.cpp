// HTTP/1.1 request over the engine socket, advanced one socket operation a frame.
#include <string.h>
#include <strings.h>

#include "CHttpTransport.h"
#include "CStdUtil_Android.h"
#include "CVorlink.h"
#include "ICSocket.h"
#include "np_mem.h"

namespace {
// Chunks waiting for the last one; more is refused as malformed.
constexpr int kMaxHttpChunks = 16384;

// Position of the first "\r\n" in bytes[0, count), or -1.
int HttpFindLineEnd(const char* bytes, uint32_t count) {
  for (uint32_t i = 0; i + 1 < count; ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') return static_cast<int>(i);
  }
  return -1;
}

bool HttpStartsWith(const char* text, const char* prefix) {
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool HttpIsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of a header line named `name` (names are case-insensitive, the
// blanks around the value are not part of it), with its length; null for a
// line of another name.
const char* HttpHeaderValue(const char* line, const char* name, size_t* length) {
  const size_t n = strlen(name);
  if (strncasecmp(line, name, n) != 0 || line[n] != ':') return nullptr;
  const char* value = line + n + 1;
  while (HttpIsBlank(*value)) ++value;
  size_t len = strlen(value);
  while (len > 0 && HttpIsBlank(value[len - 1])) --len;
  *length = len;
  return value;
}

// Text that may go into a request line or header: no control characters,
// and no blanks either where allowBlank is false.
bool HttpIsCleanHeaderText(const char* text, bool allowBlank) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p < 0x20 || *p == 0x7F) return false;
    if (*p == ' ' && !allowBlank) return false;
  }
  return true;
}

int HttpHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading decimal digits as a number that saturates above limit.
uint64_t HttpLeadingDecimal(const char* text, uint64_t limit) {
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    if (value > limit) return limit + 1;
  }
  return value;
}
}  // namespace

CHttpDataChunk::~CHttpDataChunk() { np_free(m_pData); }

void* CHttpDataChunk::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
}
void CHttpDataChunk::operator delete(void* block) { np_free(block); }

static_assert(CHttpTransport::kIdle == CSocketTransport::kStateIdle &&
              CHttpTransport::kReady == CSocketTransport::kStateReady &&
              CHttpTransport::kConnecting == CSocketTransport::kStateConnecting &&
              CHttpTransport::kDone == CHttpTransport::kFinished + 1);

CHttpTransport::CHttpTransport() : CSocketTransport(kSendingHeader, kFinished, false) {
  m_buffer[0] = 0;
}

CHttpTransport::~CHttpTransport() { Cancel(); }

int CHttpTransport::Send(const ZjqDeviceInfo& info, const char* url, uint8_t* body,
                         uint32_t bodyLen, uint8_t keepAlive, const char* userAgent,
                         const char* contentType) {
  if (IsBusy()) return -1;
  if (url == nullptr) return kErrBadArgument;
  if (userAgent == nullptr) userAgent = cszUserAgentDefault;
  if (contentType == nullptr) contentType = cszContentTypeDefault;
  if (!HttpIsCleanHeaderText(url, false) || !HttpIsCleanHeaderText(userAgent, true) ||
      !HttpIsCleanHeaderText(contentType, true))
    return kErrBadArgument;
  ResetForNextRequest();
  if (CVorlinkUtil::ParseUrl(url, m_host, m_nPort, m_path) != 0) return kErrBadArgument;
  m_pBody = body;
  m_nBodyLen = body != nullptr ? bodyLen : 0;
  m_bKeepAlive = keepAlive;
  m_nIoTimeout = info.m_nIoTimeout;
  m_nConnectTimeout = info.m_nConnectTimeout;
  SetRequestTimeout(info.m_nRequestTimeout);

  const char* path = m_path.m_nLength > 0 ? m_path.m_pData : "/";
  const char* host = m_host.m_pData != nullptr ? m_host.m_pData : "";
  char number[32];
  int ok = 1;
  ok &= m_header.Concatenate(m_pBody != nullptr ? "POST " : "GET ");
  ok &= m_header.Concatenate(path);
  ok &= m_header.Concatenate(" ");
  ok &= m_header.Concatenate("HTTP/");
  ok &= m_header.Concatenate("1.1");
  ok &= m_header.Concatenate("\r\n");
  ok &= m_header.Concatenate("Host: ");
  ok &= m_header.Concatenate(host);
  ok &= m_header.Concatenate(":");
  ICStdUtil::SNPrintF(number, sizeof(number), "%u%s", static_cast<unsigned>(m_nPort), "\r\n");
  ok &= m_header.Concatenate(number);
  ok &= m_header.Concatenate("User-Agent: ");
  ok &= m_header.Concatenate(userAgent);
  ok &= m_header.Concatenate("\r\n");
  if (m_pBody != nullptr) {
    ok &= m_header.Concatenate("Content-Type: ");
    ok &= m_header.Concatenate(contentType);
    ok &= m_header.Concatenate("\r\n");
    ok &= m_header.Concatenate("Content-Length: ");
    ICStdUtil::SNPrintF(number, sizeof(number), "%u%s", static_cast<unsigned>(m_nBodyLen), "\r\n");
    ok &= m_header.Concatenate(number);
  }
  ok &= m_header.Concatenate("\r\n");
  if (!ok) {
    ResetForNextRequest();
    return kErrNoMemory;
  }
  m_nState = kReady;
  return 0;
}

int CHttpTransport::Post(const ZjqDeviceInfo& info, const char* url, uint8_t* body,
                         uint32_t bodyLen, uint8_t keepAlive, const char* userAgent,
                         const char* contentType) {
  if (body == nullptr || bodyLen == 0) return kErrBadArgument;
  return Send(info, url, body, bodyLen, keepAlive, userAgent, contentType);
}

int CHttpTransport::Get(const ZjqDeviceInfo& info, const char* url, uint8_t keepAlive,
                        const char* userAgent) {
  return Send(info, url, nullptr, 0, keepAlive, userAgent, nullptr);
}

int CHttpTransport::GetStepStatus(uint32_t* percent) const {
  switch (m_nState) {
    case kSendingHeader:
      return 3;
    case kSendingBody:
      *percent = Percent(m_nBuffered, m_nBodyLen);
      return 3;
    case kReadingBody:
      *percent = Percent(m_nBuffered, m_nResponseLen);
      return 4;
    case kChunkHeader:
    case kChunkData:
    case kChunkFooter:
      *percent = Percent(m_nChunkedTotal, m_nResponseLen);
      return 4;
    case kTrailer:
      *percent = 100;
      return 4;
    default:  // first receive, reading the header
      return 4;
  }
}

void CHttpTransport::FreeChunks() {
  while (m_chunks.GetHead() != nullptr) {
    CHttpDataChunk* chunk = static_cast<CHttpDataChunk*>(m_chunks.GetHead());
    m_chunks.Remove(chunk);
    delete chunk;
  }
}

void CHttpTransport::ResetForNextRequest() {
  ResetShared();
  m_path.ReleaseMemory();
  m_header.ReleaseMemory();
  m_pBody = nullptr;
  m_nBodyLen = 0;
  FreeChunks();
  m_nStatusCode = 0;
  m_bChunked = 0;
  m_bHaveLength = 0;
  m_bToClose = 0;
  m_nResponseCap = 0;
  m_nChunkedTotal = 0;
  m_buffer[0] = 0;
  m_nBuffered = 0;
  m_nHeaderBytes = 0;
}

void CHttpTransport::ReceiveMore() {
  AbortOnError(m_pSocket->Receive(reinterpret_cast<uint8_t*>(m_buffer) + m_nBuffered,
                                  kBufferSize - m_nBuffered, static_cast<int>(m_nIoTimeout)));
}

void CHttpTransport::ReceiveWhole() { ReceiveMore(); }

void CHttpTransport::HandleUpdate(int elapsedMs) {
  Advance(elapsedMs);
  // A body of known length cut short (the peer closed, a time-out): the
  // response holds what arrived, never the declared length over bytes that
  // never came. Once the buffer exists m_nBuffered counts the body's bytes.
  if (m_nError != 0 && !m_bChunked && m_pResponse != nullptr &&
      (m_nBuffered < m_nResponseLen || m_bToClose))
    m_nResponseLen = m_nBuffered;
}

void CHttpTransport::Advance(int elapsedMs) {
  if (!HandleSharedUpdate(elapsedMs)) return;
  switch (m_nState) {
    case kConnecting:
      m_nState = kSendingHeader;
      AbortOnError(m_pSocket->Send(reinterpret_cast<const uint8_t*>(m_header.m_pData),
                                   static_cast<uint32_t>(m_header.m_nLength),
                                   static_cast<int>(m_nIoTimeout)));
      return;
    case kSendingHeader:
      if (m_pBody != nullptr && m_nBodyLen > 0) {
        m_nState = kSendingBody;
        AbortOnError(m_pSocket->Send(m_pBody, m_nBodyLen, static_cast<int>(m_nIoTimeout)));
        return;
      }
      [[fallthrough]];
    case kSendingBody:
      m_bRequestSent = 1;
      m_nState = kFirstReceive;
      ReceiveMore();
      return;
    case kFirstReceive:
      m_nState = kReadingHeader;
      [[fallthrough]];
    case kReadingHeader:
    case kTrailer:
      m_nBuffered += m_pSocket->GetDataLen();
      ParseResponseHeader();
      return;
    case kReadingBody:
      m_nBuffered += m_pSocket->GetDataLen();
      ReceiveResponse();
      return;
    case kChunkHeader:
      m_nBuffered += m_pSocket->GetDataLen();
      ParseChunkHeader();
      return;
    case kChunkData:
      m_nBuffered += m_pSocket->GetDataLen();
      ParseChunkData();
      return;
    case kChunkFooter:
      m_nBuffered += m_pSocket->GetDataLen();
      ParseChunkFooter();
      return;
    default:
      return;
  }
}

void CHttpTransport::ConsumeBuffer(uint32_t count) {
  if (count >= m_nBuffered) {
    m_nBuffered = 0;
  } else {
    memmove(m_buffer, m_buffer + count, m_nBuffered - count);
    m_nBuffered -= count;
  }
  m_buffer[m_nBuffered] = 0;
}

void CHttpTransport::ParseResponseHeader() {
  m_buffer[m_nBuffered] = 0;
  uint32_t pos = 0;
  bool cutLine = false;
  for (;;) {
    int end = HttpFindLineEnd(m_buffer + pos, m_nBuffered - pos);
    if (end < 0) break;
    // However the lines are cut, the header block and the trailer lines are
    // bounded in all.
    m_nHeaderBytes += static_cast<uint32_t>(end) + 2;
    if (m_nHeaderBytes > zjq::kMaxHttpHeaderBytes) {
      AbortOnError(kErrMalformed);
      return;
    }
    if (end == 0) {
      ConsumeBuffer(pos + 2);
      if (m_bChunked) {
        if (m_nState == kTrailer) {
          m_nState = kFinished;
          return;
        }
        m_nState = kChunkHeader;
        if (m_nStatusCode != 200) {
          AbortOnError(kErrStatus);
          return;
        }
        if (m_nBuffered > 0)
          ParseChunkHeader();
        else
          ReceiveWhole();
        return;
      }
      if (m_nState == kTrailer) {
        m_nState = kFinished;
        return;
      }
      m_nState = kReadingBody;
      if (m_nStatusCode != 200) {
        AbortOnError(kErrStatus);
        return;
      }
      uint32_t copied = 0;
      // Without a length the body is whatever comes before the close.
      m_bToClose = m_bHaveLength ? 0 : 1;
      const uint32_t room = m_bToClose ? 4 * kBufferSize : m_nResponseLen;
      if (room > 0) {
        m_pResponse = static_cast<uint8_t*>(np_malloc(static_cast<int>(room)));
        if (m_pResponse == nullptr) {
          m_nResponseLen = 0;
          AbortOnError(kErrNoMemory);
          return;
        }
        m_nResponseCap = room;
        copied = m_nBuffered < room ? m_nBuffered : room;
        memcpy(m_pResponse, m_buffer, copied);
      }
      // From here m_nBuffered counts the body bytes received.
      m_nBuffered = copied;
      m_buffer[0] = 0;
      ReceiveResponse();
      return;
    }
    m_buffer[pos + static_cast<uint32_t>(end)] = 0;
    if (!ParseHTTPHeaderLine(m_buffer + pos)) {
      AbortOnError(kErrMalformed);
      return;
    }
    pos += static_cast<uint32_t>(end) + 2;
    cutLine = true;
  }
  if (m_nBuffered >= kBufferSize && !cutLine) {
    AbortOnError(kErrMalformed);
    return;
  }
  ConsumeBuffer(pos);
  ReceiveMore();
}

int CHttpTransport::ParseHTTPHeaderLine(const char* line) {
  if (m_nStatusCode == 0) {
    if (!HttpStartsWith(line, "HTTP/")) return 0;
    const char* blank = strchr(line, ' ');
    if (blank == nullptr) return 0;
    const char* digits = blank + 1;
    const char* after = digits;
    while (*after >= '0' && *after <= '9') ++after;
    if (after == digits || after - digits > 9 || *after != ' ') return 0;
    uint32_t status = static_cast<uint32_t>(HttpLeadingDecimal(digits, 999999999));
    if (status == 0) return 0;
    m_nStatusCode = status;
    return 1;
  }
  // A chunked body has no use for a length: later lines do not matter.
  if (m_bChunked) return 1;
  size_t len = 0;
  if (const char* value = HttpHeaderValue(line, "Content-Length", &len)) {
    // Digits and nothing else: a sign, other text or no number at all is no
    // length, and a length that differs from one read before leaves the body
    // unknown.
    size_t digits = 0;
    while (digits < len && value[digits] >= '0' && value[digits] <= '9') ++digits;
    if (digits == 0 || digits != len) return 0;
    uint64_t length = HttpLeadingDecimal(value, zjq::kMaxHttpResponse);
    if (length > zjq::kMaxHttpResponse) return 0;  // larger than any response we take
    if (m_bHaveLength && length != m_nResponseLen) return 0;
    m_bHaveLength = 1;
    m_nResponseLen = static_cast<uint32_t>(length);
  } else if (const char* coding = HttpHeaderValue(line, "Transfer-Encoding", &len)) {
    // A length read first decides how the body is read.
    if (!m_bHaveLength && len == 7 && strncasecmp(coding, "chunked", 7) == 0) m_bChunked = 1;
  }
  return 1;
}

void CHttpTransport::ReceiveResponse() {
  if (m_nStatusCode != 200) {
    AbortOnError(kErrStatus);
    return;
  }
  if (m_bToClose) {
    ReceiveToClose();
    return;
  }
  if (m_nResponseLen != 0 && m_nBuffered < m_nResponseLen) {
    m_nState = kReadingBody;
    AbortOnError(m_pSocket->Receive(m_pResponse + m_nBuffered, m_nResponseLen - m_nBuffered,
                                    static_cast<int>(m_nIoTimeout)));
    return;
  }
  m_nState = kFinished;
}

void CHttpTransport::ReceiveToClose() {
  if (m_pSocket->PeerClosed()) {
    // The whole body; the connection is gone, so it is not kept.
    m_nResponseLen = m_nBuffered;
    m_bKeepAlive = 0;
    m_nState = kFinished;
    return;
  }
  // One byte more than the largest response shows a larger one.
  if (m_nBuffered > zjq::kMaxHttpResponse) {
    AbortOnError(kErrMalformed);
    return;
  }
  if (m_nBuffered == m_nResponseCap) {
    const uint64_t wanted = uint64_t{m_nResponseCap} * 2;
    const uint32_t cap = static_cast<uint32_t>(
        wanted < zjq::kMaxHttpResponse + 1ull ? wanted : zjq::kMaxHttpResponse + 1ull);
    uint8_t* grown = static_cast<uint8_t*>(np_realloc(m_pResponse, static_cast<int>(cap)));
    if (grown == nullptr) {
      AbortOnError(kErrNoMemory);
      return;
    }
    m_pResponse = grown;
    m_nResponseCap = cap;
  }
  m_nState = kReadingBody;
  AbortOnError(m_pSocket->Receive(m_pResponse + m_nBuffered, m_nResponseCap - m_nBuffered,
                                  static_cast<int>(m_nIoTimeout)));
}

void CHttpTransport::ParseChunkHeader() {
  m_buffer[m_nBuffered] = 0;
  int end = HttpFindLineEnd(m_buffer, m_nBuffered);
  if (end < 0) {
    if (m_nBuffered >= kBufferSize)
      AbortOnError(kErrMalformed);
    else
      ReceiveMore();
    return;
  }
  if (end == 0) {
    AbortOnError(kErrMalformed);
    return;
  }
  uint64_t size = 0;
  for (int i = 0; i < end; ++i) {
    int digit = HttpHexDigit(m_buffer[i]);
    if (digit < 0) break;
    size = size * 16 + static_cast<uint64_t>(digit);
    if (size > zjq::kMaxHttpResponse) break;
  }
  ConsumeBuffer(static_cast<uint32_t>(end) + 2);
  if (size > 0) {
    if (size > zjq::kMaxHttpResponse - m_nChunkedTotal || m_chunks.Count() >= kMaxHttpChunks) {
      AbortOnError(kErrMalformed);
      return;
    }
    CHttpDataChunk* chunk = new CHttpDataChunk();
    if (chunk == nullptr) {
      AbortOnError(kErrNoMemory);
      return;
    }
    m_chunks.InsertAtEnd(chunk, nullptr);
    chunk->m_pData = static_cast<uint8_t*>(np_malloc(static_cast<int>(size)));
    if (chunk->m_pData == nullptr) {
      AbortOnError(kErrNoMemory);
      return;
    }
    chunk->m_nSize = static_cast<uint32_t>(size);
    chunk->m_nFilled = 0;
    m_nChunkedTotal += static_cast<uint32_t>(size);
    m_nState = kChunkData;
    if (m_nBuffered > 0)
      ParseChunkData();
    else
      ReceiveWhole();
    return;
  }
  if (CreateResponseFromChunkedData() != 0) {
    AbortOnError(kErrNoMemory);
    return;
  }
  m_nState = kTrailer;
  if (m_nBuffered > 0)
    ParseResponseHeader();
  else
    ReceiveWhole();
}

void CHttpTransport::ParseChunkData() {
  CHttpDataChunk* chunk = static_cast<CHttpDataChunk*>(m_chunks.GetTail());
  if (chunk == nullptr) {
    AbortOnError(kErrMalformed);
    return;
  }
  uint32_t missing = chunk->m_nSize - chunk->m_nFilled;
  uint32_t take = m_nBuffered < missing ? m_nBuffered : missing;
  memcpy(chunk->m_pData + chunk->m_nFilled, m_buffer, take);
  chunk->m_nFilled += take;
  ConsumeBuffer(take);
  if (chunk->m_nFilled == chunk->m_nSize) {
    m_nState = kChunkFooter;
    if (m_nBuffered > 0)
      ParseChunkFooter();
    else
      ReceiveWhole();
    return;
  }
  ReceiveMore();
}

void CHttpTransport::ParseChunkFooter() {
  if (m_nBuffered < 2) {
    ReceiveMore();
    return;
  }
  if (m_buffer[0] != '\r' || m_buffer[1] != '\n') {
    AbortOnError(kErrMalformed);
    return;
  }
  ConsumeBuffer(2);
  m_nState = kChunkHeader;
  if (m_nBuffered > 0)
    ParseChunkHeader();
  else
    ReceiveWhole();
}

int CHttpTransport::CreateResponseFromChunkedData() {
  if (m_nChunkedTotal == 0) return 0;
  uint8_t* joined = static_cast<uint8_t*>(np_malloc(static_cast<int>(m_nChunkedTotal)));
  if (joined == nullptr) return 1;
  uint32_t at = 0;
  while (m_chunks.GetHead() != nullptr) {
    CHttpDataChunk* chunk = static_cast<CHttpDataChunk*>(m_chunks.GetHead());
    // Sizes were checked against the total as each chunk was announced.
    memcpy(joined + at, chunk->m_pData, chunk->m_nFilled);
    at += chunk->m_nFilled;
    m_chunks.Remove(chunk);
    delete chunk;
  }
  np_free(m_pResponse);
  m_pResponse = joined;
  m_nResponseLen = m_nChunkedTotal;
  return 0;
}
