// Non-blocking TCP client over BSD sockets, advanced one system call a step.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ICSocket.h"

namespace {
// Shared by all sockets and called without a null check; SetResolver keeps that valid by putting
// DefaultResolve back when given null.
CSocket_Android::ResolveFn g_socketResolver = &CSocket_Android::DefaultResolve;
}  // namespace

ICSocket* ICSocket::CreateInstance() { return new CSocket_Android(); }

int CSocket_Android::DefaultResolve(const char* host, uint32_t* addressBE) {
  if (host == nullptr || addressBE == nullptr || host[0] == '\0') return 0;
  in_addr numeric;
  // A dotted address is answered at once, without a name lookup, which can block the caller.
  if (inet_pton(AF_INET, host, &numeric) == 1) {
    *addressBE = numeric.s_addr;
    return 1;
  }
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return 0;
  int ok = 0;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr != nullptr &&
        entry->ai_addrlen >= sizeof(sockaddr_in)) {
      *addressBE = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
      // The first usable IPv4 entry wins. Its address is already copied out in network byte order,
      // so the list can be freed afterwards.
      ok = 1;
      break;
    }
  }
  freeaddrinfo(found);
  return ok;
}

void CSocket_Android::SetResolver(ResolveFn resolve) {
  g_socketResolver = resolve != nullptr ? resolve : &CSocket_Android::DefaultResolve;
}

CSocket_Android::~CSocket_Android() { Disconnect(); }

// Leaves m_fd, the host, the port and the connected address alone, so an open connection survives
// from one request to the next. Clearing the timer also stops the idle countdown that StepCleanup
// started.
void CSocket_Android::ResetForNextRequest() {
  m_pBuffer = nullptr;
  m_nLength = 0;
  m_nTransferred = 0;
  m_nState = kIdle;
  m_nError = 0;
  m_nSocketError = 0;
  m_bPeerClosed = 0;
  m_nTimer = 0;
}

void CSocket_Android::CloseSocket() {
  if (m_fd >= 0) {
    shutdown(m_fd, SHUT_RDWR);
    close(m_fd);
    m_fd = -1;
  }
}

// Only records the request; HandleUpdate does the work. An open socket is deliberately left open
// here, because StepResolveAndConnect may find that it already leads to the wanted address.
// Returns -1 while another operation is running.
int CSocket_Android::Connect(eProtocol, const char* host, uint16_t port, int timeoutMs) {
  if (IsBusy()) return -1;
  ResetForNextRequest();
  m_host.ReleaseMemory();
  if (host != nullptr && m_host.Concatenate(host) == 0) {
    // No memory for the name: the lookup of the empty name fails with 241.
    m_host.ReleaseMemory();
  }
  m_nPort = port;
  m_nTimer = timeoutMs;
  m_nState = kConnectRequested;
  return 0;
}

void CSocket_Android::Disconnect() {
  CloseSocket();
  ResetForNextRequest();
}

// The data is not copied, so it must stay valid until the operation ends. Success is reported only
// after all bytes have been handed to the system, over as many updates as that takes.
int CSocket_Android::Send(const uint8_t* data, uint32_t length, int timeoutMs) {
  if (IsBusy()) return -1;
  ResetForNextRequest();
  if (m_fd < 0) return kErrNoSocket;
  if (data == nullptr || length == 0) return 1;
  m_pBuffer = const_cast<uint8_t*>(data);
  m_nLength = length;
  m_nTimer = timeoutMs;
  m_nState = kSending;
  return 0;
}

// Completes after the first read that yields data, which may be fewer bytes than room; a caller
// that needs more has to call again. The buffer must stay valid until then.
int CSocket_Android::Receive(uint8_t* buffer, uint32_t room, int timeoutMs) {
  if (IsBusy()) return -1;
  ResetForNextRequest();
  if (m_fd < 0) return kErrNoSocket;
  if (buffer == nullptr) return 1;
  m_pBuffer = buffer;
  m_nLength = room;
  m_nTimer = timeoutMs;
  m_nState = kReceiving;
  return 0;
}

// A system error is kept only beside a failure code. The socket is not touched yet: StepCleanup
// closes or keeps it on a later update.
void CSocket_Android::Finish(uint32_t code, int sysErr) {
  m_nError = code;
  m_nSocketError = code != 0 ? sysErr : 0;
  m_nState = kFinished;
}

void CSocket_Android::HandleUpdate(int elapsedMs) {
  if (!IsBusy()) {
    // Between operations the timer is the idle limit of a kept connection, and the socket is
    // closed when it runs out.
    if (m_nTimer > 0) {
      m_nTimer -= elapsedMs;
      if (m_nTimer <= 0) {
        m_nTimer = 0;
        CloseSocket();
      }
    }
    return;
  }
  // A time-out of 0 or less means no limit. With 100 ms and updates of 40 ms the timer goes 60,
  // 20, -20, so the third update fails the operation and cleans up in the same call.
  if (m_nTimer > 0) {
    m_nTimer -= elapsedMs;
    if (m_nTimer <= 0) {
      m_nTimer = 0;
      Finish(kErrTimeout, 0);
      StepCleanup();
      return;
    }
  }
  switch (m_nState) {
    case kConnectRequested:
      // The lookup and connect wait for the next update, so one update never does more than one
      // step.
      m_nState = kConnecting;
      break;
    case kConnecting:
      StepResolveAndConnect();
      break;
    case kConnectPending:
      StepConnectPoll();
      break;
    case kSending:
      StepSend();
      break;
    case kReceiving:
      StepReceive();
      break;
    case kFinished:
      StepCleanup();
      break;
    default:
      break;
  }
}

void CSocket_Android::StepResolveAndConnect() {
  uint32_t address = 0;
  const char* host = m_host.m_pData != nullptr ? m_host.m_pData : "";
  if (g_socketResolver(host, &address) == 0) {
    Finish(kErrResolve, 0);
    return;
  }
  if (m_fd >= 0) {
    if (address == m_nAddress && m_nPort == m_nConnectedPort) {
      // The kept-alive connection already leads there.
      Finish(0, 0);
      return;
    }
    CloseSocket();
  }
  // These are compared only while m_fd is open. A failed attempt closes it in StepCleanup, so its
  // address cannot be mistaken for a live connection later.
  m_nAddress = address;
  m_nConnectedPort = m_nPort;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    Finish(kErrCreate, errno);
    return;
  }
  m_fd = fd;
  int on = 1;
  // Must precede connect, which would otherwise wait for the handshake instead of returning
  // EINPROGRESS.
  if (ioctl(m_fd, FIONBIO, &on) != 0) {
    Finish(kErrConnect, errno);
    return;
  }
  sockaddr_in peer;
  memset(&peer, 0, sizeof(peer));
  peer.sin_family = AF_INET;
  peer.sin_port = htons(m_nPort);
  peer.sin_addr.s_addr = address;
  if (connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0) {
    Finish(0, 0);
  } else if (errno == EINPROGRESS) {
    m_nState = kConnectPending;
  } else if (errno == EISCONN) {
    Finish(0, 0);
  } else {
    Finish(kErrConnect, errno);
  }
}

// Returns 1 when an event is reported, 0 when there is none yet and -1 on failure, with errno left
// for the caller. The zero time-out makes poll return at once, and an interrupted call counts as
// not ready, so it is repeated on the next update.
int CSocket_Android::PollReady(short events, short* revents) {
  pollfd entry;
  entry.fd = m_fd;
  entry.events = events;
  entry.revents = 0;
  int ready = poll(&entry, 1, 0);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  *revents = entry.revents;
  return ready > 0 ? 1 : 0;
}

void CSocket_Android::StepConnectPoll() {
  if (m_fd < 0) {
    Finish(kErrNoSocket, 0);
    return;
  }
  short revents = 0;
  int ready = PollReady(POLLOUT, &revents);
  if (ready == 0) return;
  if (ready < 0) {
    Finish(kErrConnect, errno);
    return;
  }
  // A refused connect reports writable too: its pending error decides.
  int pending = 0;
  socklen_t size = sizeof(pending);
  if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) {
    Finish(kErrConnect, errno);
  } else if (pending != 0) {
    Finish(kErrConnect, pending);
  } else if ((revents & POLLOUT) != 0) {
    Finish(0, 0);
  } else {
    Finish(kErrConnect, 0);
  }
}

void CSocket_Android::StepSend() {
  if (m_fd < 0) {
    Finish(kErrNoSocket, 0);
    return;
  }
  short revents = 0;
  int ready = PollReady(POLLOUT, &revents);
  if (ready < 0) {
    Finish(kErrNoSocket, errno);
    return;
  }
  if (ready == 0) return;  // buffer full for now; the time-out bounds the wait
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
  // could end the process. A partial send advances m_nTransferred and the next update continues
  // from there.
  ssize_t sent = send(m_fd, m_pBuffer + m_nTransferred, m_nLength - m_nTransferred, MSG_NOSIGNAL);
  if (sent > 0) {
    m_nTransferred += static_cast<uint32_t>(sent);
    if (m_nTransferred >= m_nLength) Finish(0, 0);
  } else if (sent == 0) {
    Finish(kErrNoSocket, 0);
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    // stays in the state
  } else {
    Finish(kErrSend, errno);
  }
}

void CSocket_Android::StepReceive() {
  if (m_fd < 0) {
    Finish(kErrNoSocket, 0);
    return;
  }
  short revents = 0;
  int ready = PollReady(POLLIN, &revents);
  if (ready < 0) {
    Finish(kErrNoSocket, errno);
    return;
  }
  if (ready == 0) return;  // nothing yet; the time-out bounds the wait
  if (m_nLength <= m_nTransferred) {
    // No room left: nothing can be read into this request.
    Finish(0, 0);
    return;
  }
  ssize_t got = recv(m_fd, m_pBuffer + m_nTransferred, m_nLength - m_nTransferred, 0);
  if (got > 0) {
    m_nTransferred += static_cast<uint32_t>(got);
    Finish(0, 0);
  } else if (got == 0) {
    // A read of 0 bytes is the peer's orderly close. It ends as an error, but this flag lets the
    // transport accept it where the close marks the end of a response.
    m_bPeerClosed = 1;
    Finish(kErrNoSocket, 0);
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    // stays in the state
  } else {
    Finish(kErrReceive, errno);
  }
}

// After a failure the socket is closed, so the next Send or Receive is refused until a new
// Connect. After a success it stays open and the timer becomes the idle limit.
void CSocket_Android::StepCleanup() {
  if (m_nError != 0) {
    CloseSocket();
  } else {
    m_nTimer = kIdleTimeoutMs;
  }
  m_nState = kDone;
}
