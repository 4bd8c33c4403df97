// What the HTTP and the raw packet transport share: one engine socket, the
// host and timeouts of the request, the response buffer, the error words and
// the connect, finish and abort steps of the per-frame update.
#ifndef VAYLO_CSOCKETTRANSPORT_H
#define VAYLO_CSOCKETTRANSPORT_H

#include <stddef.h>
#include <stdint.h>

#include "CStrChar.h"
#include "ZjqTypes.h"

class ICSocket;

class CSocketTransport {
 public:
  // States every transport starts with; its own states follow, ending with
  // finished (error words set) and done (socket released or kept).
  static constexpr uint32_t kStateIdle = 0;
  static constexpr uint32_t kStateReady = 1;
  static constexpr uint32_t kStateConnecting = 2;

  virtual ~CSocketTransport();

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  bool IsBusy() const { return m_nState >= kStateReady && m_nState <= m_nFinishedState; }
  // 0 idle, 1 ready, 2 connecting, 3 sending, 4 receiving, 5 finished, 6 done;
  // *percent (when given) how far the current step is.
  int GetStatus(int* percent) const;
  int GetError() const { return IsBusy() ? -1 : m_nError; }
  int GetSocketError() const { return m_nSocketError; }
  uint8_t* GetResponsePtr() const { return m_pResponse; }
  uint32_t GetResponseLen() const { return m_nResponseLen; }
  uint8_t* DetachResponse();
  void ClearResponse();
  void Cancel();
  virtual void ResetForNextRequest() = 0;
  // Whether any byte of the request may have reached the peer.
  bool RequestMayHaveArrived() const { return m_bRequestSent != 0; }
  ICSocket* GetSocket() const { return m_pSocket; }

 protected:
  // sendingState: the state that sends the first request bytes; finishedState:
  // the state after the last step (done follows it). keepNeedsIdleSocket: a
  // kept-alive socket must also be idle when the request finishes.
  CSocketTransport(uint32_t sendingState, uint32_t finishedState, bool keepNeedsIdleSocket);

  // Status code and *percent of a state of the transport's own (between
  // connecting and finished).
  virtual int GetStepStatus(uint32_t* percent) const = 0;
  static uint32_t Percent(uint64_t part, uint64_t whole) {
    return whole == 0 ? 0 : static_cast<uint32_t>(part * 100 / whole);
  }
  // Clears what the members of this class hold for a request.
  void ResetShared();
  // 0 for code 0 or an already finished request; else records code and the
  // socket's error, drops the connection, finishes and answers 1.
  int AbortOnError(int code);
  // Advances the socket and takes the ready, finished, idle and done steps;
  // true when the socket's last operation ended well and the transport's
  // own step for m_nState is due. A request that has run longer than its
  // time-out in all ends with the socket's time-out error.
  bool HandleSharedUpdate(int elapsedMs);
  // Whether the transport's current step reads until the peer closes the
  // connection, so that the close ends it instead of failing the request.
  virtual bool EndsAtPeerClose() const { return false; }
  // The whole request's time-out from the device information.
  void SetRequestTimeout(uint32_t ms) {
    m_nRequestTimeout = ms != 0 ? ms : zjq::kDefaultRequestTimeout;
  }

  ICSocket* m_pSocket = nullptr;
  CStrChar m_host;
  uint16_t m_nPort = 0;
  uint32_t m_nIoTimeout = 0;
  uint32_t m_nConnectTimeout = 0;
  uint8_t m_bKeepAlive = 0;
  uint8_t* m_pResponse = nullptr;
  uint32_t m_nResponseLen = 0;
  uint32_t m_nState = kStateIdle;
  int m_nError = 0;
  int m_nSocketError = 0;
  uint8_t m_bRequestSent = 0;
  uint32_t m_nRequestTimeout = zjq::kDefaultRequestTimeout;
  uint64_t m_nRequestElapsed = 0;  // ms of updates since the request left the ready state

 private:
  CSocketTransport(const CSocketTransport&) = delete;
  CSocketTransport& operator=(const CSocketTransport&) = delete;

  const uint32_t m_nSendingState;
  const uint32_t m_nFinishedState;
  const bool m_bKeepNeedsIdleSocket;
};

#endif  // VAYLO_CSOCKETTRANSPORT_H
