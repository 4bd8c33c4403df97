// HTTP/1.1 request over the engine socket, advanced one socket operation a frame.
#include <string.h>
#include <strings.h>
#include <zlib.h>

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

// Codings of a Transfer-Encoding or Content-Encoding list; 0 is one we cannot undo.
enum : uint8_t { kCodingUnknown = 0, kCodingChunked, kCodingGzip, kCodingDeflate, kCodingIdentity };

uint8_t HttpCoding(const char* name, size_t length, bool transfer) {
  auto is = [&](const char* known) {
    return strlen(known) == length && strncasecmp(name, known, length) == 0;
  };
  if (is("gzip") || is("x-gzip")) return kCodingGzip;
  if (is("deflate")) return kCodingDeflate;
  if (transfer && is("chunked")) return kCodingChunked;
  if (!transfer && is("identity")) return kCodingIdentity;
  return kCodingUnknown;
}

// Undoes one gzip (members one after another) or deflate (zlib format)
// coding into a new buffer of at most zjq::kMaxHttpResponse bytes. Answers 0,
// kErrMalformed for damaged or cut data or a larger result, or kErrNoMemory.
int HttpDecode(uint8_t coding, const uint8_t* in, uint32_t inLen, uint8_t** out, uint32_t* outLen) {
  *out = nullptr;
  *outLen = 0;
  if (inLen == 0) return 0;                          // nothing was coded
  const uint32_t limit = zjq::kMaxHttpResponse + 1;  // one byte more shows a larger result
  uint64_t guess = uint64_t{inLen} * 4;
  uint32_t cap = static_cast<uint32_t>(guess < 4096 ? 4096 : guess < limit ? guess : limit);
  uint8_t* buffer = static_cast<uint8_t*>(np_malloc(static_cast<int>(cap)));
  if (buffer == nullptr) return CHttpTransport::kErrNoMemory;
  z_stream z{};
  if (inflateInit2(&z, coding == kCodingGzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
    np_free(buffer);
    return CHttpTransport::kErrNoMemory;
  }
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = inLen;
  uint32_t have = 0;
  int result = CHttpTransport::kErrMalformed;
  for (;;) {
    if (have == cap) {
      if (cap == limit) break;  // larger than any response we take
      const uint32_t grownCap = cap > limit / 2 ? limit : cap * 2;
      uint8_t* grown = static_cast<uint8_t*>(np_realloc(buffer, static_cast<int>(grownCap)));
      if (grown == nullptr) {
        result = CHttpTransport::kErrNoMemory;
        break;
      }
      buffer = grown;
      cap = grownCap;
    }
    z.next_out = buffer + have;
    z.avail_out = cap - have;
    const int step = inflate(&z, Z_NO_FLUSH);
    have = cap - z.avail_out;
    if (step == Z_STREAM_END) {
      if (z.avail_in == 0) {
        if (have < limit) result = 0;
        break;
      }
      // Only gzip members may follow one another.
      if (coding != kCodingGzip || inflateReset(&z) != Z_OK) break;
      continue;
    }
    if (step == Z_MEM_ERROR) result = CHttpTransport::kErrNoMemory;
    // Z_BUF_ERROR with room left: the data ended before the coded stream did.
    if (step != Z_OK && !(step == Z_BUF_ERROR && z.avail_out == 0)) break;
  }
  inflateEnd(&z);
  if (result != 0) {
    np_free(buffer);
    return result;
  }
  *out = buffer;
  *outLen = have;
  return 0;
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
  m_nTransferCodings = 0;
  m_nContentCodings = 0;
  m_bHaveTransferEncoding = 0;
  m_bBadCoding = 0;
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
      if (m_nState == kTrailer) {
        // Bytes behind the answer belong to no request: the connection is not reused.
        if (m_nBuffered > 0) m_bKeepAlive = 0;
        FinishBody();
        return;
      }
      BeginBody();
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
  // Trailer lines after the last chunk do not change how the body was framed.
  if (m_nState == kTrailer) return 1;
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
  } else if (const char* codings = HttpHeaderValue(line, "Transfer-Encoding", &len)) {
    m_bHaveTransferEncoding = 1;
    AddCodings(codings, len, true);
  } else if (const char* codings = HttpHeaderValue(line, "Content-Encoding", &len)) {
    AddCodings(codings, len, false);
  }
  return 1;
}

void CHttpTransport::AddCodings(const char* value, size_t length, bool transfer) {
  // A list split at commas, blanks around each element, empty elements skipped;
  // repeated header lines continue the list.
  for (size_t at = 0; at <= length;) {
    size_t end = at;
    while (end < length && value[end] != ',') ++end;
    size_t first = at, last = end;
    while (first < last && HttpIsBlank(value[first])) ++first;
    while (last > first && HttpIsBlank(value[last - 1])) --last;
    at = end + 1;
    if (first == last) continue;
    const uint8_t coding = HttpCoding(value + first, last - first, transfer);
    if (coding == kCodingUnknown) {
      m_bBadCoding = 1;
    } else if (coding == kCodingIdentity) {
      // no change to undo
    } else if (transfer) {
      if (m_nTransferCodings > kMaxCodings)
        m_bBadCoding = 1;
      else
        m_transferCodings[m_nTransferCodings++] = coding;
    } else {
      if (m_nContentCodings >= kMaxCodings)
        m_bBadCoding = 1;
      else
        m_contentCodings[m_nContentCodings++] = coding;
    }
  }
}

void CHttpTransport::BeginBody() {
  if (m_nStatusCode != 200) {
    m_nState = kReadingBody;
    AbortOnError(kErrStatus);
    return;
  }
  if (m_bHaveTransferEncoding) {
    // The transfer codings alone frame the body: chunked last, in chunks;
    // without chunked, up to the close; chunked anywhere else, not at all.
    const uint32_t n = m_nTransferCodings;
    const bool chunkedLast = n > 0 && m_transferCodings[n - 1] == kCodingChunked;
    if (n == 0) m_bBadCoding = 1;
    for (uint32_t i = 0; i + (chunkedLast ? 1 : 0) < n; ++i)
      if (m_transferCodings[i] == kCodingChunked) m_bBadCoding = 1;
    m_bChunked = chunkedLast ? 1 : 0;
    if (m_bHaveLength) {
      // A length beside transfer codings does not count, and a peer that sends
      // both may frame its next answer no better: the connection is not reused.
      m_bHaveLength = 0;
      m_nResponseLen = 0;
      m_bKeepAlive = 0;
    }
  }
  if (m_bBadCoding) {
    m_nState = kReadingBody;
    AbortOnError(kErrMalformed);
    return;
  }
  if (m_bChunked) {
    m_nState = kChunkHeader;
    if (m_nBuffered > 0)
      ParseChunkHeader();
    else
      ReceiveWhole();
    return;
  }
  m_nState = kReadingBody;
  uint32_t copied = 0;
  // Without a length the body is whatever comes before the close.
  m_bToClose = m_bHaveLength ? 0 : 1;
  const uint32_t room = m_bToClose ? 4 * kBufferSize : m_nResponseLen;
  // Bytes behind the answer belong to no request: the connection is not reused.
  if (m_nBuffered > room) m_bKeepAlive = 0;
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
}

void CHttpTransport::FinishBody() {
  // From the last coding applied back to the first: the transfer codings
  // under chunked, then the content codings.
  uint8_t order[2 * kMaxCodings + 1];
  uint32_t n = 0;
  for (uint32_t i = m_nTransferCodings; i-- > 0;)
    if (m_transferCodings[i] != kCodingChunked) order[n++] = m_transferCodings[i];
  for (uint32_t i = m_nContentCodings; i-- > 0;) order[n++] = m_contentCodings[i];
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* decoded = nullptr;
    uint32_t decodedLen = 0;
    const int result = HttpDecode(order[i], m_pResponse, m_nResponseLen, &decoded, &decodedLen);
    if (result != 0) {
      // No half-decoded body is left to be taken for the answer.
      ClearResponse();
      AbortOnError(result);
      return;
    }
    np_free(m_pResponse);
    m_pResponse = decoded;
    m_nResponseLen = decodedLen;
  }
  m_nState = kFinished;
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
  FinishBody();
}

void CHttpTransport::ReceiveToClose() {
  if (m_pSocket->PeerClosed()) {
    // The whole body; the connection is gone, so it is not kept.
    m_nResponseLen = m_nBuffered;
    m_bKeepAlive = 0;
    FinishBody();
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
  // Hexadecimal digits (a value above the cap stays above it), blanks, then
  // nothing or an extension after ";", which is skipped. Any other line is no
  // size: reading part of it as one would lose or invent body bytes.
  uint64_t size = 0;
  int at = 0;
  for (; at < end; ++at) {
    const int digit = HttpHexDigit(m_buffer[at]);
    if (digit < 0) break;
    if (size <= zjq::kMaxHttpResponse) size = size * 16 + static_cast<uint64_t>(digit);
  }
  bool isSize = at > 0;
  while (at < end && HttpIsBlank(m_buffer[at])) ++at;
  if (at < end && m_buffer[at] != ';') isSize = false;
  for (; at < end; ++at) {
    const unsigned char c = static_cast<unsigned char>(m_buffer[at]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) isSize = false;
  }
  if (!isSize) {
    AbortOnError(kErrMalformed);
    return;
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
