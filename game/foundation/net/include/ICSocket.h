// The engine's network primitive: a TCP client connection over IPv4 that
// never blocks. A request (connect, send or receive) is started by one call
// and advanced a step at a time by HandleUpdate, which the owner calls every
// frame with the elapsed milliseconds. After a successful request the
// connection stays open for kIdleTimeoutMs of inactivity and is reused by the
// next connect to the same address and port.
#ifndef VAYLO_ICSOCKET_H
#define VAYLO_ICSOCKET_H

#include <stdint.h>

#include "CClass.h"
#include "CStrChar.h"

class ICSocket : public CClass {
 public:
  enum eProtocol : int32_t { kProtocolTcp = 0 };

  // Request results (GetError) besides 0 = success.
  enum : int {
    kErrResolve = 241,   // the host name could not be resolved
    kErrNoSocket = 242,  // no socket, the peer closed, or the poll failed
    kErrTimeout = 243,   // the request's time-out ran out
    kErrCreate = 244,    // the socket could not be created
    kErrConnect = 246,   // the connection could not be made
    kErrReceive = 247,   // receiving failed
    kErrSend = 248,      // sending failed
  };

  // A new CSocket_Android without a socket; the caller owns it. Null when
  // memory is short.
  static ICSocket* CreateInstance();

  ICSocket() {}
  explicit ICSocket(uint32_t classId) : CClass(classId) {}
  ~ICSocket() override {}

  virtual bool IsBusy() const = 0;
  // -1 while busy, else the result of the last request.
  virtual int GetError() const = 0;
  // The system error number saved when the last request failed.
  virtual int GetSocketError() const = 0;
  virtual uint8_t* GetDataPtr() const = 0;
  // Bytes transferred so far in the current or last request.
  virtual uint32_t GetDataLen() const = 0;
  // -1 when busy; otherwise 0 and the connect runs in the next updates.
  virtual int Connect(eProtocol protocol, const char* host, uint16_t port, int timeoutMs) = 0;
  virtual void Disconnect() = 0;
  // -1 busy, 242 no socket, 1 no data or length 0, else 0.
  virtual int Send(const uint8_t* data, uint32_t length, int timeoutMs) = 0;
  // -1 busy, 242 no socket, 1 no buffer, else 0. One successful read ends it.
  virtual int Receive(uint8_t* buffer, uint32_t room, int timeoutMs) = 0;
  // Whether the last receive ended because the peer closed the connection
  // (end of stream; its error is then 242).
  virtual bool PeerClosed() const = 0;
  virtual void HandleUpdate(int elapsedMs) = 0;
};

class CSocket_Android : public ICSocket {
 public:
  static constexpr uint32_t kClassId = 0xD6595D28;
  static constexpr int kIdleTimeoutMs = 30000;

  enum State : uint32_t {
    kIdle = 0,
    kConnectRequested = 1,
    kConnecting = 2,
    kConnectPending = 3,
    kSending = 4,
    kReceiving = 5,
    kFinished = 6,
    kDone = 7,
  };

  // Host lookup: 1 with the IPv4 address in network byte order, else 0. The
  // default takes dotted addresses as they are and asks getaddrinfo (IPv4,
  // stream) for names. Tests put their own in place.
  typedef int (*ResolveFn)(const char* host, uint32_t* addressBE);
  static int DefaultResolve(const char* host, uint32_t* addressBE);
  // Null restores the default.
  static void SetResolver(ResolveFn resolve);

  CSocket_Android() : ICSocket(kClassId) {}
  ~CSocket_Android() override;

  bool IsBusy() const override { return m_nState >= kConnectRequested && m_nState <= kFinished; }
  int GetError() const override { return IsBusy() ? -1 : static_cast<int>(m_nError); }
  int GetSocketError() const override { return m_nSocketError; }
  uint8_t* GetDataPtr() const override { return m_pBuffer; }
  uint32_t GetDataLen() const override { return m_nTransferred; }
  int Connect(eProtocol protocol, const char* host, uint16_t port, int timeoutMs) override;
  void Disconnect() override;
  int Send(const uint8_t* data, uint32_t length, int timeoutMs) override;
  int Receive(uint8_t* buffer, uint32_t room, int timeoutMs) override;
  bool PeerClosed() const override { return m_bPeerClosed != 0; }
  void HandleUpdate(int elapsedMs) override;

  bool HasSocket() const { return m_fd >= 0; }

 private:
  void ResetForNextRequest();
  void CloseSocket();
  // Ends the request with code (0 = success); sysErr is kept as the socket error.
  void Finish(uint32_t code, int sysErr);
  void StepResolveAndConnect();
  void StepConnectPoll();
  void StepSend();
  void StepReceive();
  void StepCleanup();
  // 1 ready, 0 not yet, -1 poll failed.
  int PollReady(short events, short* revents);

  int32_t m_fd = -1;
  CStrChar m_host;
  uint16_t m_nPort = 0;
  uint32_t m_nAddress = 0;  // network byte order
  uint16_t m_nConnectedPort = 0;
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_nLength = 0;
  uint32_t m_nTransferred = 0;
  uint32_t m_nState = kIdle;
  uint32_t m_nError = 0;
  int32_t m_nSocketError = 0;
  uint8_t m_bPeerClosed = 0;
  int32_t m_nTimer = 0;
};

#endif  // VAYLO_ICSOCKET_H
