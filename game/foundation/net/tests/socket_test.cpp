// The engine socket against servers of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>

#include "ICSocket.h"
#include "LoopbackServer.h"

namespace {

using loopback::Drive;

// Updates the socket until its request has ended. With the default of 0 ms no time-out advances,
// so a test that wants one to expire passes the time itself.
bool DriveSocket(CSocket_Android& s, int elapsed = 0) {
  return Drive([&] { return !s.IsBusy(); }, [&] { s.HandleUpdate(elapsed); });
}

// Global because the resolver is a plain function pointer and cannot carry state; each case sets
// it back to 0.
int g_resolveCalls = 0;
int FailingResolver(const char*, uint32_t*) {
  ++g_resolveCalls;
  return 0;
}

// The resolver is static and shared by all sockets. A destructor puts the default back even when a
// failed ASSERT leaves the test early.
struct ResolverGuard {
  ~ResolverGuard() { CSocket_Android::SetResolver(nullptr); }
};

TEST(Socket, RequestsReuseAndIdleExpiry) {
  // Hold keeps the server's end open, so that a lost socket at the end of the test can be put down
  // to idling and not to the peer closing.
  loopback::Server server(1, [](loopback::Conn& c, int) {
    c.Write("0123456789");
    c.Hold();
  });
  CSocket_Android s;
  uint8_t byte = 1;
  EXPECT_EQ(s.Send(&byte, 1, 1000), ICSocket::kErrNoSocket);  // before any connect
  EXPECT_FALSE(s.IsBusy());

  ASSERT_EQ(s.Connect(ICSocket::kProtocolTcp, "127.0.0.1", server.port(), 1000), 0);
  // A return of 0 means only that the request has started; the error reads -1 until it ends. A
  // second request in that time is turned away with -1.
  EXPECT_EQ(s.GetError(), -1);
  EXPECT_EQ(s.Connect(ICSocket::kProtocolTcp, "127.0.0.1", server.port(), 1000), -1);
  ASSERT_TRUE(DriveSocket(s));
  EXPECT_EQ(s.GetError(), 0);

  EXPECT_EQ(s.Send(&byte, 0, 1000), 1);  // nothing to send
  EXPECT_FALSE(s.IsBusy());

  uint8_t buffer[100] = {};
  ASSERT_EQ(s.Receive(buffer, sizeof(buffer), 1000), 0);
  ASSERT_TRUE(DriveSocket(s));
  EXPECT_EQ(s.GetError(), 0);
  // Receive ends with what has arrived, here 10 bytes, and does not wait for the buffer of 100 to
  // fill.
  EXPECT_EQ(s.GetDataLen(), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "0123456789");

  // A connect to the same address keeps the open connection.
  ASSERT_EQ(s.Connect(ICSocket::kProtocolTcp, "127.0.0.1", server.port(), 1000), 0);
  ASSERT_TRUE(DriveSocket(s));
  EXPECT_EQ(s.GetError(), 0);
  EXPECT_TRUE(s.HasSocket());
  EXPECT_EQ(server.accepted(), 1);

  // The drives above passed 0 ms, so idle time starts from nothing: 29 updates make 29,000 ms and
  // the socket is still there.
  for (int i = 0; i < 29; ++i) s.HandleUpdate(1000);
  EXPECT_TRUE(s.HasSocket());
  s.HandleUpdate(1000);  // 30,000 ms idle
  EXPECT_FALSE(s.HasSocket());
  EXPECT_EQ(s.Send(&byte, 1, 1000), ICSocket::kErrNoSocket);
}

TEST(Socket, SilentPeerTimesOutAfterItsTime) {
  loopback::SilentListener peer;
  CSocket_Android s;
  ASSERT_EQ(s.Connect(ICSocket::kProtocolTcp, "127.0.0.1", peer.port(), 1000), 0);
  ASSERT_TRUE(DriveSocket(s));
  ASSERT_EQ(s.GetError(), 0);

  // A time-out of 0 never runs out.
  uint8_t buffer[100];
  ASSERT_EQ(s.Receive(buffer, sizeof(buffer), 0), 0);
  // This is 5,000,000 ms, far past the 30,000 ms idle limit too, so that limit does not apply
  // while a request is waiting.
  for (int i = 0; i < 50; ++i) s.HandleUpdate(100000);
  EXPECT_TRUE(s.IsBusy());
  EXPECT_EQ(s.GetError(), -1);
  // Gives up the pending receive; the connect below would otherwise be refused as busy.
  s.Disconnect();
  ASSERT_EQ(s.Connect(ICSocket::kProtocolTcp, "127.0.0.1", peer.port(), 1000), 0);
  ASSERT_TRUE(DriveSocket(s));
  ASSERT_EQ(s.GetError(), 0);

  ASSERT_EQ(s.Receive(buffer, sizeof(buffer), 1000), 0);
  // Nine updates make 900 ms. The tenth reaches exactly 1000 and that is enough to expire, which
  // also closes the socket.
  for (int i = 0; i < 9; ++i) s.HandleUpdate(100);
  EXPECT_TRUE(s.IsBusy());
  s.HandleUpdate(100);
  EXPECT_FALSE(s.IsBusy());
  EXPECT_EQ(s.GetError(), ICSocket::kErrTimeout);
  EXPECT_FALSE(s.HasSocket());
}

TEST(Socket, ConnectFailures) {
  ResolverGuard guard;
  struct Case {
    const char* host;
    uint16_t port;
    bool failingResolver;
    int error;
  } cases[] = {
      {"127.0.0.1", loopback::ClosedPort(), false, ICSocket::kErrConnect},
      {"no-such-host.invalid", 80, true, ICSocket::kErrResolve},
      {"", 80, false, ICSocket::kErrResolve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    CSocket_Android::SetResolver(c.failingResolver ? &FailingResolver : nullptr);
    g_resolveCalls = 0;
    CSocket_Android s;
    // Even an empty host starts with 0; the failure appears in GetError once the socket is driven.
    // The time-out of 0 keeps a time-out from hiding the expected error.
    ASSERT_EQ(s.Connect(ICSocket::kProtocolTcp, c.host, c.port, 0), 0);
    ASSERT_TRUE(DriveSocket(s, 10));
    EXPECT_EQ(s.GetError(), c.error);
    EXPECT_FALSE(s.HasSocket());
    if (c.failingResolver) {
      EXPECT_EQ(g_resolveCalls, 1);
    }
  }
}

TEST(Socket, DefaultResolverTakesDottedAddressesAsTheyAre) {
  uint32_t address = 0;
  ASSERT_EQ(CSocket_Android::DefaultResolve("127.0.0.1", &address), 1);
  EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(CSocket_Android::DefaultResolve(nullptr, &address), 0);
  EXPECT_EQ(CSocket_Android::DefaultResolve("", &address), 0);
}

TEST(Socket, PeerCloseEndsReceiveWith242) {
  // The handler returns at once and the connection closes without a byte, so the waiting receive
  // ends as if there were no socket.
  loopback::Server server(1, [](loopback::Conn&, int) {});
  CSocket_Android s;
  ASSERT_EQ(s.Connect(ICSocket::kProtocolTcp, "127.0.0.1", server.port(), 1000), 0);
  ASSERT_TRUE(DriveSocket(s));
  uint8_t buffer[16];
  ASSERT_EQ(s.Receive(buffer, sizeof(buffer), 1000), 0);
  ASSERT_TRUE(DriveSocket(s));
  EXPECT_EQ(s.GetError(), ICSocket::kErrNoSocket);
  EXPECT_FALSE(s.HasSocket());
}

}  // namespace
