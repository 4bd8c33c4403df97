// The packet layer: builds and signs request packets, drives the chosen
// transport, retries what cannot have reached the server, checks responses.
#include <string.h>

#include "COutputStream.h"
#include "CStdUtil_Android.h"
#include "CUtf.h"
#include "CVorlink.h"
#include "np_mem.h"

CVorlink::CVorlink() : CSingleton(kClassId) {
  memset(&m_deviceInfo, 0, sizeof(m_deviceInfo));
  m_url[0] = 0;
}

CVorlink::~CVorlink() { Cancel(); }

// Despite the name, this only builds the packet and starts the transport. HandleUpdate then
// carries the exchange on. It returns -1 when busy and leaves the running request alone. Any other
// call first drops the previous packet and response, even if its arguments are then refused.
// Argument and build errors are only returned, while a transport start error is also stored in
// m_nError.
int CVorlink::SendPacketSync(eVorlinkProtocol protocol, ZjqRequest request, ZjqResponse expected,
                             const char* url, uint8_t urlIsTemplate, uint8_t serverId,
                             uint8_t keepAlive, int maxTries, const uint8_t* optHeader,
                             int optHeaderLen, const uint8_t* payload, int payloadLen) {
  if (IsBusy()) return -1;
  ResetForNextRequest();
  if (url == nullptr || payload == nullptr || payloadLen <= 0) return kErrBadArgument;
  // Pointer and length must agree: a null header needs length 0, and a non-null one needs a
  // positive length.
  if ((optHeader == nullptr) != (optHeaderLen == 0) || optHeaderLen < 0) return kErrBadArgument;
  // Lengths must fit their header fields: 16-bit payload length, header
  // length in 16-bit words in one byte.
  if (static_cast<uint32_t>(payloadLen) > zjq::kMaxPayload) return kErrBadArgument;
  // The length byte counts 16-bit words, so an odd header length could not be expressed.
  if ((optHeaderLen & 1) != 0 || static_cast<uint32_t>(optHeaderLen) > zjq::kMaxOptHeader)
    return kErrBadArgument;

  char formatted[zjq::kUrlBufferSize + 1];
  // The url becomes the format string here, so it must first be shown to take exactly one integer.
  // Server id 0 is sent as 1: a template part "%02d" then gives "01".
  if (urlIsTemplate != 0) {
    if (!CVorlinkUtil::IsValidUrlTemplate(url)) return kErrBadArgument;
    int written = ICStdUtil::SNPrintF(formatted, sizeof(formatted), url,
                                      static_cast<int>(serverId != 0 ? serverId : 1));
    if (written < 0 || written > zjq::kMaxUrlLength) return kErrBadArgument;
  } else {
    // The scan is bounded, and the buffer has one byte more than kUrlBufferSize, so the terminator
    // fits.
    size_t length = strnlen(url, zjq::kUrlBufferSize);
    if (length > static_cast<size_t>(zjq::kMaxUrlLength)) return kErrBadArgument;
    memcpy(formatted, url, length);
    formatted[length] = 0;
  }

  uint32_t packetLen =
      zjq::kHeaderSize + static_cast<uint32_t>(optHeaderLen) + static_cast<uint32_t>(payloadLen);
  uint8_t* packet = static_cast<uint8_t*>(np_malloc(static_cast<int>(packetLen)));
  if (packet == nullptr) return kErrNoMemory;

  const ZjqDeviceInfo& d = m_deviceInfo;
  // Bit 0 is keep-alive, bit 2 is flag A, bits 3 and 4 are copied from m_nHeaderFlagBits, and bit
  // 5 is flag B. Keep-alive with flag A and flag bits 0x08 gives 0x0D.
  uint8_t flags = (keepAlive != 0 ? 0x01 : 0) | (d.m_nHeaderFlagA != 0 ? 0x04 : 0) |
                  (static_cast<uint32_t>(d.m_nHeaderFlagBits) & 0x18) |
                  (d.m_nHeaderFlagB != 0 ? 0x20 : 0);
  CArrayOutputStream out;
  out.m_bBigEndian = 1;
  out.Open(packet, packetLen);
  out.WriteUInt8(1);
  // The fixed header written here is 18 bytes. With an 8-byte optional header the byte becomes (18
  // + 8) / 2 = 13.
  out.WriteUInt8(static_cast<uint8_t>((zjq::kHeaderSize + optHeaderLen) / 2));
  out.WriteUInt16(static_cast<uint16_t>(payloadLen));
  out.WriteUInt8(static_cast<uint8_t>(d.m_nHeaderByte1));
  out.WriteUInt8(static_cast<uint8_t>(d.m_nHeaderByte2));
  out.WriteUInt8(static_cast<uint8_t>(d.m_nHeaderByte3));
  out.WriteUInt8(static_cast<uint8_t>(d.m_nHeaderByte4));
  out.WriteUInt16(static_cast<uint16_t>(d.m_nHeaderWord1));
  out.WriteUInt16(static_cast<uint16_t>(d.m_nHeaderWord2));
  out.WriteUInt16(0);
  out.WriteUInt16(0);  // MAC, filled in below
  out.WriteUInt8(static_cast<uint8_t>(request));
  out.WriteUInt8(flags);
  // Write errors are gathered and acted on once, after the MAC, so a single exit frees the packet.
  bool failed = out.m_bError != 0;
  if (optHeaderLen > 0) {
    out.Write(optHeader, static_cast<uint32_t>(optHeaderLen));
    failed |= out.m_bError != 0;
  }
  out.Write(payload, static_cast<uint32_t>(payloadLen));
  failed |= out.m_bError != 0;

  char password[8];
  CVorlinkUtil::CalcMacPassword(password, d.m_nHeaderWord1, d.m_nHeaderByte4 & 0xFF,
                                d.m_nHeaderByte1, d.m_nHeaderByte2, d.m_nHeaderWord2,
                                d.m_nHeaderByte3, d.m_pszMacText != nullptr ? d.m_pszMacText : "",
                                m_nMacStartValue);
  // The MAC covers the header while its own two bytes are still zero. It must be computed after
  // all other fields are written and before the MAC is stored, and whoever checks it has to zero
  // those bytes again.
  uint16_t mac =
      CVorlinkUtil::CalculateMAC(password, sizeof(password), packet, zjq::kHeaderSize, optHeader,
                                 optHeaderLen, payload, payloadLen, m_nMacStartValue);
  memset(password, 0, sizeof(password));
  CArrayOutputStream macOut;
  macOut.m_bBigEndian = 1;
  // Offset 14 is the sum of the fields before the MAC: 1 + 1 + 2 + 4 + 2 + 2 + 2. Moving a header
  // field means changing this number too.
  macOut.Open(packet + 14, packetLen - 14);
  macOut.WriteUInt16(mac);
  failed |= macOut.m_bError != 0;
  if (failed) {
    np_free(packet);
    return kErrMalformed;
  }

  // From here the object owns the packet. It stays allocated after a failed try, so a retry can
  // send the same bytes, and ResetForNextRequest frees it.
  memcpy(m_url, formatted, strlen(formatted) + 1);
  m_pPacket = packet;
  m_nPacketLen = packetLen;
  m_nExpectedType = expected;
  m_nProtocol = protocol;
  m_bKeepAlive = keepAlive;
  m_nTriesLeft = maxTries;
  m_nState = 1;
  int started = StartTransport();
  // State 2 means finished. A failed start ends there as well, so code that polls the state sees
  // the error like one that came later.
  if (started != 0) {
    m_nError = started;
    m_nState = 2;
  }
  return started;
}

// Used for the first try and for each retry, so it works only from the stored members and not from
// SendPacketSync's arguments.
int CVorlink::StartTransport() {
  if (m_nProtocol == kVorlinkHttp)
    return m_http.Send(m_deviceInfo, m_url, m_pPacket, m_nPacketLen, m_bKeepAlive, nullptr,
                       nullptr);
  return m_zjq.Send(m_deviceInfo, m_url, m_pPacket, m_nPacketLen, m_bKeepAlive);
}

// Does nothing unless a request is running (state 1). Once the transport is no longer busy,
// HandleResponse either finishes the request or starts the next try.
void CVorlink::HandleUpdate(int elapsedMs) {
  if (m_nState != 1) return;
  if (m_nProtocol == kVorlinkHttp) {
    m_http.HandleUpdate(elapsedMs);
    if (m_http.IsBusy()) return;
  } else {
    m_zjq.HandleUpdate(elapsedMs);
    if (m_zjq.IsBusy()) return;
  }
  HandleResponse();
}

void CVorlink::HandleResponse() {
  bool http = m_nProtocol == kVorlinkHttp;
  m_nError = http ? m_http.GetError() : m_zjq.GetError();
  m_nSocketError = http ? m_http.GetSocketError() : m_zjq.GetSocketError();
  if (m_nError == 0) {
    ClearResponse();
    m_nResponseLen = static_cast<int>(http ? m_http.GetResponseLen() : m_zjq.GetResponseLen());
    // Ownership of the buffer passes from the transport to this object. A null buffer counts as
    // length 0 and so ends as malformed below.
    m_pResponse = http ? m_http.DetachResponse() : m_zjq.DetachResponse();
    if (m_pResponse == nullptr) m_nResponseLen = 0;
    // The type is byte 4 of the packet, so the length must be checked before it is read.
    if (m_nResponseLen < 6) {
      m_nError = kErrMalformed;
    } else {
      m_nResponseType = m_pResponse[4];
      // Types from 240 up are server errors and are tested first, so they are reported as such
      // even when another type was expected. An expected type of 0 accepts every type below 240.
      if (m_nResponseType >= 240)
        m_nError = kErrServer;
      else if (m_nExpectedType != 0 && m_nExpectedType != m_nResponseType)
        m_nError = kErrMalformed;
    }
  } else if (m_nError >= 240 && m_nError != 243 &&
             !(http ? m_http.RequestMayHaveArrived() : m_zjq.RequestMayHaveArrived())) {
    // Only failures before the first request byte left are sent again, so
    // the server never sees a request twice.
    --m_nTriesLeft;
    // maxTries counts the first send too. With 3, the first failure leaves 2 and sends again, the
    // second leaves 1 and sends again, and the third leaves 0 and ends the request. With 1 or less
    // there is no retry.
    if (m_nTriesLeft > 0) {
      ClearResponse();
      m_nError = 0;
      m_nSocketError = 0;
      int started = StartTransport();
      // The state is still 1 here, so the next HandleUpdate drives the new try.
      if (started == 0) return;
      m_nError = started;
    }
  }
  m_nState = 2;
}

int CVorlink::GetStatus(int* percent) const {
  return m_nProtocol == kVorlinkHttp ? m_http.GetStatus(percent) : m_zjq.GetStatus(percent);
}

// The caller takes over the buffer and must free it with np_free. A later reset no longer touches
// it.
uint8_t* CVorlink::DetachResponse() {
  uint8_t* response = m_pResponse;
  m_pResponse = nullptr;
  m_nResponseLen = 0;
  return response;
}

void CVorlink::ClearResponse() {
  np_free(m_pResponse);
  m_pResponse = nullptr;
  m_nResponseLen = 0;
}

// The transports are stopped first because the raw one keeps a pointer to m_pPacket, which the
// reset then frees.
void CVorlink::Cancel() {
  m_zjq.Cancel();
  m_http.Cancel();
  ResetForNextRequest();
}

// Frees the packet and any response not yet detached. The device information and the MAC start
// value are kept, as they apply to all requests.
void CVorlink::ResetForNextRequest() {
  m_nState = 0;
  m_nError = 0;
  m_nSocketError = 0;
  m_url[0] = 0;
  np_free(m_pPacket);
  m_pPacket = nullptr;
  m_nPacketLen = 0;
  ClearResponse();
  m_nProtocol = kVorlinkZjq;
  m_bKeepAlive = 0;
  m_nTriesLeft = 0;
  m_nExpectedType = 0;
  m_nResponseType = 0;
}

// The block holds a 16-bit big-endian byte count followed by that many UTF-8 bytes: 00 03 and
// three letters make a block of length 5. Missing arguments give 1 and a block under two bytes
// gives 5. If the count does not match the block length, text is left unwritten and the result is
// still 0, so preset text before the call.
int CVorlink::GetErrorMessageText(const sDataBlock& block, wchar_t* text, int capacity) {
  if (block.m_nLength == 0 || block.m_pData == nullptr || text == nullptr || capacity <= 0)
    return 1;
  if (block.m_nLength < 2) return 5;
  uint32_t count = uint32_t{block.m_pData[0]} << 8 | block.m_pData[1];
  if (block.m_nLength == count + 2)
    CUtf::Utf8ToWcs(block.m_pData + 2, static_cast<int>(count), text, capacity);
  return 0;
}
