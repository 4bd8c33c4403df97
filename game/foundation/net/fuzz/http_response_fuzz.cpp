// libFuzzer entry over the HTTP transport's reading of an answer: the input is
// the whole answer, which a listening socket of this process on 127.0.0.1
// sends to the transport's GET and then closes. One thread: the server side
// is stepped between the transport's updates, never waiting.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "CHttpTransport.h"

namespace {

// Bounds the steps of one input, whatever the transport does with it.
constexpr int kMaxSteps = 200000;

int Listener(uint16_t* port) {
  static int fd = -1;
  static uint16_t bound = 0;
  if (fd < 0) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return -1;
    bound = ntohs(a.sin_port);
  }
  *port = bound;
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint16_t port = 0;
  const int listener = Listener(&port);
  if (listener < 0) return 0;
  ZjqDeviceInfo info{};
  info.m_nIoTimeout = 5000;
  info.m_nConnectTimeout = 5000;
  info.m_pszMacText = "";
  CHttpTransport transport;
  const std::string url = "127.0.0.1:" + std::to_string(port) + "/f";
  if (transport.Get(info, url.c_str(), 0, nullptr) != 0) return 0;
  int conn = -1;
  std::string request;
  size_t sent = 0;
  bool closed = false;
  for (int step = 0; step < kMaxSteps && transport.IsBusy(); ++step) {
    transport.HandleUpdate(0);
    if (closed) continue;
    if (conn < 0) {
      conn = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
      continue;
    }
    // The answer goes out once the request's header block is in.
    if (request.find("\r\n\r\n") == std::string::npos) {
      char buf[512];
      const ssize_t got = recv(conn, buf, sizeof(buf), 0);
      if (got > 0) request.append(buf, static_cast<size_t>(got));
      if (got == 0) closed = true;
      continue;
    }
    if (sent < size) {
      const ssize_t n = send(conn, data + sent, size - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) closed = true;
      continue;
    }
    closed = true;
    close(conn);
    conn = -1;
  }
  if (conn >= 0) close(conn);
  // A request that did not end in the steps allowed is dropped; one that did
  // leaves a response within the cap.
  if (transport.IsBusy()) transport.Cancel();
  if (transport.GetResponseLen() > zjq::kMaxHttpResponse) __builtin_trap();
  return 0;
}
