// Raw packet transport: one packet out, one packet back, its size taken from
// the first 4 bytes of the response.
#include <string.h>

#include "CVorlink.h"
#include "ICSocket.h"
#include "np_mem.h"

// m_nState is shared with the base class, which uses its own constants for it, so the common
// states must have the same numbers in both enums.
static_assert(CZjqTransport::kIdle == CSocketTransport::kStateIdle &&
              CZjqTransport::kReady == CSocketTransport::kStateReady &&
              CZjqTransport::kConnecting == CSocketTransport::kStateConnecting &&
              CZjqTransport::kDone == CZjqTransport::kFinished + 1);

CZjqTransport::CZjqTransport() : CSocketTransport(kSending, kFinished, true) {}

CZjqTransport::~CZjqTransport() { Cancel(); }

// Only prepares the request; HandleUpdate does the network work. The packet is borrowed and must
// stay alive until the transport is finished or cancelled, while the url is no longer needed after
// the call. Returns -1 when busy and 1 for a bad url or packet.
int CZjqTransport::Send(const ZjqDeviceInfo& info, const char* url, uint8_t* packet,
                        uint32_t length, uint8_t keepAlive) {
  if (IsBusy()) return -1;
  if (url == nullptr || packet == nullptr) return 1;
  ResetForNextRequest();
  CStrChar path;
  // The path is parsed but dropped, as a raw connection needs only host and port.
  if (CVorlinkUtil::ParseUrl(url, m_host, m_nPort, path) != 0) return 1;
  m_nIoTimeout = info.m_nIoTimeout;
  m_nConnectTimeout = info.m_nConnectTimeout;
  SetRequestTimeout(info.m_nRequestTimeout);
  m_pRequest = packet;
  m_nRequestLen = length;
  m_bKeepAlive = keepAlive;
  m_nState = kReady;
  return 0;
}

// percent is written only while sending and while receiving the rest, so the caller must preset it
// for the other states.
int CZjqTransport::GetStepStatus(uint32_t* percent) const {
  switch (m_nState) {
    case kSending:
      *percent = Percent(m_nReceived, m_nRequestLen);
      return 3;
    case kReceivingRest:
      *percent = Percent(m_nReceived, m_nResponseLen);
      return 4;
    default:
      return 4;
  }
}

void CZjqTransport::ResetForNextRequest() {
  ResetShared();
  // Only the pointer is dropped, because the packet belongs to the caller.
  m_pRequest = nullptr;
  m_nRequestLen = 0;
  memset(m_header, 0, sizeof(m_header));
  m_nReceived = 0;
}

// Asks for the bytes still missing, or finishes when none are. A response of just the 4 head bytes
// therefore finishes without another receive.
void CZjqTransport::ReceiveRest() {
  if (m_nReceived < m_nResponseLen) {
    m_nState = kReceivingRest;
    AbortOnError(m_pSocket->Receive(m_pResponse + m_nReceived, m_nResponseLen - m_nReceived,
                                    static_cast<int>(m_nIoTimeout)));
  } else {
    m_nState = kFinished;
  }
}

// Each case runs when the step its state names is over, and starts the next one. The new state is
// set before the socket call, so that nothing overwrites what AbortOnError does on a failure.
void CZjqTransport::HandleUpdate(int elapsedMs) {
  if (!HandleSharedUpdate(elapsedMs)) return;
  switch (m_nState) {
    case kConnecting:
      m_nState = kSending;
      AbortOnError(m_pSocket->Send(m_pRequest, m_nRequestLen, static_cast<int>(m_nIoTimeout)));
      return;
    case kSending:
      m_bRequestSent = 1;
      m_nState = kReceivingHeader;
      m_nReceived = 0;
      AbortOnError(m_pSocket->Receive(m_header, sizeof(m_header), static_cast<int>(m_nIoTimeout)));
      return;
    case kReceivingHeader: {
      // TCP may deliver the head in pieces: read on until all 4 bytes are here.
      m_nReceived += m_pSocket->GetDataLen();
      if (m_nReceived < sizeof(m_header)) {
        AbortOnError(m_pSocket->Receive(m_header + m_nReceived, sizeof(m_header) - m_nReceived,
                                        static_cast<int>(m_nIoTimeout)));
        return;
      }
      // Byte 1 is the header length in 16-bit words and bytes 2 and 3 are the big-endian payload
      // length, as SendPacketSync writes them. 9 words and 20 payload bytes give 38. The largest
      // possible size is 510 + 65535 = 66045, which bounds the allocation.
      uint32_t size = 2u * m_header[1] + (uint32_t{m_header[2]} << 8 | m_header[3]);
      // The size covers the 4 bytes already here; less cannot be a packet.
      if (size < sizeof(m_header)) {
        AbortOnError(5);
        return;
      }
      m_pResponse = static_cast<uint8_t*>(np_malloc(static_cast<int>(size)));
      if (m_pResponse == nullptr) {
        AbortOnError(2);
        return;
      }
      m_nResponseLen = size;
      // The head is put back in front so that the response is the whole packet and offsets count
      // from its first byte.
      memcpy(m_pResponse, m_header, sizeof(m_header));
      m_nReceived = sizeof(m_header);
      ReceiveRest();
      return;
    }
    case kReceivingRest:
      m_nReceived += m_pSocket->GetDataLen();
      ReceiveRest();
      return;
    default:
      return;
  }
}
