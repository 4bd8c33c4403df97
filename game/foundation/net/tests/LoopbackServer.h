// A TCP server of the test's own on 127.0.0.1: a thread accepts up to a given
// number of connections and runs a script on each. Every wait is a poll with
// a time-out, so a test that goes wrong ends instead of hanging; Stop() wakes
// a script that holds its connection open.
#ifndef VAYLO_NET_TESTS_LOOPBACKSERVER_H
#define VAYLO_NET_TESTS_LOOPBACKSERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

constexpr int kWaitMs = 5000;

// A port on 127.0.0.1 that nothing listens on.
inline uint16_t ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A listening socket that never accepts: connects complete in the kernel,
// nothing is ever answered.
class SilentListener {
 public:
  SilentListener() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(m_fd, 8);
    socklen_t len = sizeof(a);
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  ~SilentListener() { close(m_fd); }
  uint16_t port() const { return m_port; }

 private:
  int m_fd;
  uint16_t m_port;
};

class Server;

class Conn {
 public:
  Conn(int fd, int stopFd, Server* owner) : m_fd(fd), m_stopFd(stopFd), m_owner(owner) {}

  // Keeps bytes for the test to read with Server::Recorded(index).
  void Record(int index, const std::string& bytes);

  // Waits for input; false on time-out or stop.
  bool WaitReadable() {
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    if (poll(p, 2, kWaitMs) <= 0) return false;
    return (p[1].revents & POLLIN) == 0;
  }
  // Up to n bytes; stops early at end of stream or time-out.
  std::string ReadExactly(size_t n) {
    std::string out;
    while (out.size() < n && WaitReadable()) {
      char buf[4096];
      size_t want = std::min(sizeof(buf), n - out.size());
      ssize_t got = recv(m_fd, buf, want, 0);
      if (got <= 0) break;
      out.append(buf, static_cast<size_t>(got));
    }
    return out;
  }
  // An HTTP request: the header block and a body of its Content-Length.
  std::string ReadHttpRequest() {
    std::string out;
    while (out.find("\r\n\r\n") == std::string::npos && out.size() < 65536) {
      std::string more = ReadExactly(1);
      if (more.empty()) return out;
      out += more;
    }
    size_t at = out.find("Content-Length: ");
    if (at != std::string::npos) out += ReadExactly(std::stoul(out.substr(at + 16)));
    return out;
  }
  // A packet: 4 bytes, then 2 x byte 1 + bytes 2-3 in all.
  std::string ReadPacket() {
    std::string head = ReadExactly(4);
    if (head.size() < 4) return head;
    size_t size = 2u * static_cast<uint8_t>(head[1]) +
                  (size_t{static_cast<uint8_t>(head[2])} << 8 | static_cast<uint8_t>(head[3]));
    return head + ReadExactly(size > 4 ? size - 4 : 0);
  }
  void Write(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      ssize_t sent = send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return;
      at += static_cast<size_t>(sent);
    }
  }
  // Keeps the connection open until the peer closes it or the server stops.
  void Hold() {
    for (int i = 0; i < 1000 && WaitReadable(); ++i) {
      char buf[256];
      if (recv(m_fd, buf, sizeof(buf), 0) <= 0) return;
    }
  }

 private:
  int m_fd;
  int m_stopFd;
  Server* m_owner;
};

class Server {
 public:
  using Script = std::function<void(Conn&, int index)>;

  Server(int connections, Script script) : m_script(std::move(script)) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(m_listen, 16);
    socklen_t len = sizeof(a);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    pipe(m_stop);
    m_thread = std::thread([this, connections] { Run(connections); });
  }
  ~Server() { Stop(); }

  void Stop() {
    if (m_thread.joinable()) {
      write(m_stop[1], "x", 1);
      m_thread.join();
      close(m_listen);
      close(m_stop[0]);
      close(m_stop[1]);
    }
  }
  uint16_t port() const { return m_port; }
  int accepted() const { return m_accepted.load(); }
  std::string url(const std::string& path = "/p") const {
    return "127.0.0.1:" + std::to_string(m_port) + path;
  }
  // What the script recorded for connection i.
  std::string Recorded(int i) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return i < static_cast<int>(m_recorded.size()) ? m_recorded[i] : std::string();
  }
  void Record(int i, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (static_cast<int>(m_recorded.size()) <= i) m_recorded.resize(i + 1);
    m_recorded[i] = bytes;
  }

 private:
  void Run(int connections) {
    for (int i = 0; i < connections; ++i) {
      pollfd p[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
      if (poll(p, 2, kWaitMs) <= 0 || (p[1].revents & POLLIN) != 0) return;
      int fd = accept(m_listen, nullptr, nullptr);
      if (fd < 0) return;
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
      ++m_accepted;
      Conn conn(fd, m_stop[0], this);
      m_script(conn, i);
      close(fd);
    }
  }

  Script m_script;
  int m_listen = -1;
  int m_stop[2] = {-1, -1};
  uint16_t m_port = 0;
  std::atomic<int> m_accepted{0};
  std::mutex m_mutex;
  std::vector<std::string> m_recorded;
  std::thread m_thread;
};

inline void Conn::Record(int index, const std::string& bytes) { m_owner->Record(index, bytes); }

// Calls step until done() holds, at most maxSteps times and for at most
// kWaitMs of wall time; answers whether done() held.
template <class Done, class Step>
bool Drive(Done done, Step step, int maxSteps = 1000000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  for (int i = 0; i < maxSteps; ++i) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    sched_yield();
  }
  return done();
}

}  // namespace loopback

#endif  // VAYLO_NET_TESTS_LOOPBACKSERVER_H
