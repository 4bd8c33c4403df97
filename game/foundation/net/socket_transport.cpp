// Socket, response and error handling shared by the HTTP and packet transports.
#include "CSocketTransport.h"
#include "ICSocket.h"
#include "np_mem.h"

// Being noexcept, a null return makes the new expression yield null without running the
// constructor. The limit keeps the size from turning negative in the cast to int.
void* CSocketTransport::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFFu ? nullptr : np_malloc(static_cast<int>(size));
}
void CSocketTransport::operator delete(void* block) { np_free(block); }

// The comparisons of states rely on connecting coming before sendingState and sendingState before
// finishedState; finishedState + 1 is used as the done state.
CSocketTransport::CSocketTransport(uint32_t sendingState, uint32_t finishedState,
                                   bool keepNeedsIdleSocket)
    : m_nSendingState(sendingState),
      m_nFinishedState(finishedState),
      m_bKeepNeedsIdleSocket(keepNeedsIdleSocket) {
  m_pSocket = ICSocket::CreateInstance();
}

CSocketTransport::~CSocketTransport() {
  delete m_pSocket;
  m_pSocket = nullptr;
}

// The caller becomes the owner and must release the buffer with np_free. Clearing the pointer
// keeps ClearResponse from freeing it.
uint8_t* CSocketTransport::DetachResponse() {
  uint8_t* response = m_pResponse;
  m_pResponse = nullptr;
  m_nResponseLen = 0;
  return response;
}

void CSocketTransport::ClearResponse() {
  np_free(m_pResponse);
  m_pResponse = nullptr;
  m_nResponseLen = 0;
}

void CSocketTransport::Cancel() {
  if (m_pSocket != nullptr) m_pSocket->Disconnect();
  ResetForNextRequest();
}

// States between connecting and finished are left to GetStepStatus. Finished and done report 5 and
// 6, both with 100 percent, even after an error.
int CSocketTransport::GetStatus(int* percent) const {
  int code = 0;
  uint32_t pct = 0;
  if (m_nState == kStateReady) {
    code = 1;
  } else if (m_nState == kStateConnecting) {
    code = 2;
  } else if (m_nState == m_nFinishedState || m_nState == m_nFinishedState + 1) {
    code = m_nState == m_nFinishedState ? 5 : 6;
    pct = 100;
  } else if (m_nState > kStateConnecting && m_nState < m_nFinishedState) {
    code = GetStepStatus(&pct);
  }
  if (percent != nullptr) *percent = static_cast<int>(pct);
  return code;
}

void CSocketTransport::ResetShared() {
  m_host.ReleaseMemory();
  m_nPort = 0;
  m_nIoTimeout = 0;
  m_nConnectTimeout = 0;
  m_bKeepAlive = 0;
  ClearResponse();
  m_nState = kStateIdle;
  m_nError = 0;
  m_nSocketError = 0;
  m_bRequestSent = 0;
  m_nRequestTimeout = zjq::kDefaultRequestTimeout;
  m_nRequestElapsed = 0;
}

// Returns 1 if it ended the request and 0 if there was nothing to do. Once finished, later errors
// are ignored, so the first one is kept.
int CSocketTransport::AbortOnError(int code) {
  if (code == 0) return 0;
  if (m_nState == m_nFinishedState) return 0;
  // Retries are safe only while no byte of the request can have left.
  if (m_nState > m_nSendingState ||
      (m_nState == m_nSendingState && m_pSocket != nullptr && m_pSocket->GetDataLen() > 0))
    m_bRequestSent = 1;
  m_nError = code;
  // Read before Disconnect, which clears the socket's error and its byte count.
  m_nSocketError = m_pSocket != nullptr ? m_pSocket->GetSocketError() : 0;
  if (m_pSocket != nullptr) m_pSocket->Disconnect();
  m_nState = m_nFinishedState;
  return 1;
}

// Returns true only when the current socket operation has ended and the derived transport should
// take its next step. Starting the connection, time-outs, failures and the final move to done are
// handled here and return false.
bool CSocketTransport::HandleSharedUpdate(int elapsedMs) {
  const uint32_t done = m_nFinishedState + 1;
  if (m_pSocket == nullptr) {
    // Without a socket the request fails as if memory had run out.
    if (IsBusy() && m_nState != m_nFinishedState) AbortOnError(2);
    if (m_nState == m_nFinishedState) m_nState = done;
    return false;
  }
  m_pSocket->HandleUpdate(elapsedMs);
  if (m_nState == kStateReady) {
    m_nState = kStateConnecting;
    AbortOnError(m_pSocket->Connect(ICSocket::kProtocolTcp, m_host.m_pData, m_nPort,
                                    static_cast<int>(m_nConnectTimeout)));
    return false;
  }
  if (m_nState == m_nFinishedState) {
    // The connection is kept only if that was asked for and the request succeeded; some transports
    // also require the socket to be idle.
    bool keep =
        m_bKeepAlive != 0 && m_nError == 0 && !(m_bKeepNeedsIdleSocket && m_pSocket->IsBusy());
    if (!keep) m_pSocket->Disconnect();
    m_nState = done;
    return false;
  }
  if (m_nState == kStateIdle || m_nState == done) return false;
  // Each socket operation has its own time-out, which a peer sending a byte
  // now and then keeps renewing; the request as a whole has one too.
  if (elapsedMs > 0) m_nRequestElapsed += static_cast<uint64_t>(elapsedMs);
  if (m_nRequestElapsed >= m_nRequestTimeout) {
    AbortOnError(ICSocket::kErrTimeout);
    return false;
  }
  if (m_pSocket->IsBusy()) return false;
  const int error = m_pSocket->GetError();
  // For a response that is ended by the peer closing, this error is the normal end and must not
  // reach AbortOnError.
  if (error != 0 && m_pSocket->PeerClosed() && EndsAtPeerClose()) return true;
  return AbortOnError(error) == 0;
}
