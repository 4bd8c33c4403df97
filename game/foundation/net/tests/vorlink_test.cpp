// The packet layer and the raw packet transport against packet servers of the
// test's own on 127.0.0.1; the MAC is checked by a hash written here.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "../fuzz/net_seed_answers.h"
#include "AppScope.h"
#include "CApplet.h"
#include "COutputStream.h"
#include "ICCore.h"
#include "CVorlink.h"
#include "ICSocket.h"
#include "LoopbackServer.h"

namespace {

using loopback::Drive;

// The signed one-at-a-time hash, computed in 64 bits and cut to 32 after each step.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF)); }
// Hashes the key, then the data, starting from h, and mixes once more at the end. Because of that
// last mixing, two chained calls differ from one call over the joined bytes. Width 4 returns all
// 32 bits; other widths fold the halves together, so 0x12345678 becomes 0x5678 ^ 0x1234 = 0x444C.
int32_t ReferenceHash(int32_t h, const std::vector<uint8_t>& key, const std::vector<uint8_t>& data,
                      int width) {
  auto feed = [&](uint8_t b) {
    // Bytes count as signed: 0x80 adds -128, not 128.
    h = Wrap(int64_t{h} + static_cast<int8_t>(b));
    h = Wrap(int64_t{h} + (int64_t{h} << 10));
    // The value is signed, so the shift fills with copies of the sign bit; an unsigned h would
    // lead to other results.
    h = h ^ (h >> 6);
  };
  for (uint8_t b : key) feed(b);
  for (uint8_t b : data) feed(b);
  h = Wrap(int64_t{h} + (int64_t{h} << 3));
  h = h ^ (h >> 11);
  h = Wrap(int64_t{h} + (int64_t{h} << 15));
  uint32_t u = static_cast<uint32_t>(h);
  if (width == 4) return h;
  return static_cast<int32_t>((u & 0xFFFF) ^ (u >> 16));
}

// Builds the expected MAC from the device info and a finished packet of at least 18 bytes. The MAC
// text and then the numbers are hashed into a password, which keys the hash over the header and,
// chained onto that, over the rest of the packet.
uint16_t ReferenceMac(const ZjqDeviceInfo& d, uint32_t start, const std::vector<uint8_t>& packet) {
  std::string text = d.m_pszMacText;
  // The order and the underscores are part of the hashed text. Only m_nHeaderByte4 is cut to 8
  // bits first, so 0x1FF enters as 255.
  std::string numbers =
      std::to_string(d.m_nHeaderWord1) + "_" + std::to_string(d.m_nHeaderByte4 & 0xFF) + "_" +
      std::to_string(d.m_nHeaderByte1) + "_" + std::to_string(d.m_nHeaderByte2) + "_" +
      std::to_string(d.m_nHeaderWord2) + "_" + std::to_string(d.m_nHeaderByte3);
  int32_t p = ReferenceHash(static_cast<int32_t>(start), {}, {text.begin(), text.end()}, 4);
  p = ReferenceHash(p, {}, {numbers.begin(), numbers.end()}, 4);
  // The password is the 4 bytes of the hash, high byte first, written twice: 0x01020304 gives 1,
  // 2, 3, 4, 1, 2, 3, 4.
  std::vector<uint8_t> password;
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 4; ++i)
      password.push_back(static_cast<uint8_t>(static_cast<uint32_t>(p) >> (24 - 8 * i)));
  std::vector<uint8_t> header(packet.begin(), packet.begin() + 18);
  // Bytes 14 and 15 hold the MAC itself, which was not known when it was computed, so they count
  // as zero.
  header[14] = header[15] = 0;
  int32_t mac = ReferenceHash(static_cast<int32_t>(start), password, header, 2);
  std::vector<uint8_t> rest(packet.begin() + 18, packet.end());
  // An empty rest must be skipped and not hashed as nothing: the password and the last mixing
  // would still change the result.
  if (!rest.empty()) mac = ReferenceHash(mac, password, rest, 2);
  return static_cast<uint16_t>(mac);
}

// Several values are wider than their place in the header, so that the layout test sees them cut:
// 70000 is 0x11170 and goes out as 0x1170, 0x1FF as 0xFF, and -3 as 0xFD.
ZjqDeviceInfo PacketDeviceInfo() {
  ZjqDeviceInfo d{};
  d.m_nHeaderWord2 = 0x1234;
  d.m_nHeaderByte1 = 7;
  d.m_nHeaderByte2 = -3;
  d.m_nHeaderByte3 = 200;
  d.m_nHeaderWord1 = 70000;
  d.m_nHeaderByte4 = 0x1FF;
  d.m_nIoTimeout = 2000;
  d.m_nConnectTimeout = 2000;
  d.m_pszMacText = "device-text";
  return d;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Updates the layer until its request has ended, passing `elapsed` ms each time; 0 leaves the
// time-outs standing still.
bool DriveVorlink(CVorlink& v, int elapsed = 0) {
  return Drive([&] { return !v.IsBusy(); }, [&] { v.HandleUpdate(elapsed); });
}

int g_resolves = 0;
// Resolves as the default does and counts the calls. A connect asks the resolver once, so the
// count is the number of connection attempts, including those that no server ever sees.
int CountingResolver(const char* host, uint32_t* address) {
  ++g_resolves;
  return CSocket_Android::DefaultResolve(host, address);
}
// Zeroes the count and installs the resolver for one test; the destructor restores the default on
// an early return too.
struct CountingResolverScope {
  CountingResolverScope() {
    g_resolves = 0;
    CSocket_Android::SetResolver(&CountingResolver);
  }
  ~CountingResolverScope() { CSocket_Android::SetResolver(nullptr); }
};

const uint8_t kPayload5[5] = {'a', 'b', 'c', 'd', 'e'};

// The same packet must come out of the raw transport and of an HTTP request body, so both runs
// share one set of checks.
TEST(Vorlink, PacketLayoutAndMacOverBothTransports) {
  for (eVorlinkProtocol protocol : {kVorlinkZjq, kVorlinkHttp}) {
    SCOPED_TRACE(protocol);
    loopback::Server server(1, [&](loopback::Conn& c, int i) {
      if (protocol == kVorlinkHttp) {
        std::string request = c.ReadHttpRequest();
        // The body starts 4 bytes after the start of the blank line's mark, past both line ends.
        c.Record(i, request.substr(request.find("\r\n\r\n") + 4));
        std::string answer = net_seeds::Answer(0x10, "");
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" +
                answer);
      } else {
        c.Record(i, c.ReadPacket());
        c.Write(net_seeds::Answer(0x10, ""));
      }
    });
    CVorlink v;
    ZjqDeviceInfo d = PacketDeviceInfo();
    d.m_nHeaderFlagBits = 0x1F;
    v.SetZjqDeviceInfo(d);
    // A start value other than the default, so that the last check below can tell whether it was
    // used at all.
    v.SetMacStartValue(0xA5A5F00D);
    std::string url = server.url("/z");
    ASSERT_EQ(
        v.SendPacketSync(protocol, 0x21, 0, url.c_str(), 0, 0, 1, 3, nullptr, 0, kPayload5, 5), 0);
    EXPECT_EQ(v.GetError(), -1);
    ASSERT_TRUE(DriveVorlink(v));
    server.Stop();
    EXPECT_EQ(v.GetError(), 0);
    EXPECT_EQ(v.GetResponseType(), 0x10u);
    // The length covers the whole answer: with an empty payload the 6 bytes of its header remain.
    EXPECT_EQ(v.GetResponseLen(), 6);

    std::vector<uint8_t> packet = Bytes(server.Recorded(0));
    // An 18-byte header and 5 bytes of payload. Byte 1 counts the header in 2-byte units, hence 9.
    ASSERT_EQ(packet.size(), 23u);
    EXPECT_EQ(packet[0], 1);
    EXPECT_EQ(packet[1], 9);
    EXPECT_EQ(packet[2], 0);
    EXPECT_EQ(packet[3], 5);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 4, packet.begin() + 14),
              (std::vector<uint8_t>{7, 0xFD, 200, 0xFF, 0x11, 0x70, 0x12, 0x34, 0, 0}));
    EXPECT_EQ(packet[16], 0x21);
    // The device info set 0x1F, so this also shows that its bits 0x06 do not reach the packet.
    EXPECT_EQ(packet[17], 0x19);  // keep-alive and the two copied flag bits
    EXPECT_EQ(std::string(packet.begin() + 18, packet.end()), "abcde");
    // The MAC is stored high byte first.
    uint16_t mac = static_cast<uint16_t>(packet[14] << 8 | packet[15]);
    EXPECT_EQ(mac, ReferenceMac(d, 0xA5A5F00D, packet));
    EXPECT_NE(mac, ReferenceMac(d, CVorlinkUtil::kDefaultMacStartValue, packet));
    v.Cancel();
  }
}

TEST(Vorlink, ResponseChecks) {
  // An `expected` of 0 accepts an ordinary answer of whatever type. Errors differ by cause: 7 for
  // the server's own error type, 5 for a wrong type or an impossible size, and the socket's error
  // when the connection ends too soon.
  struct Case {
    const char* name;
    std::string answer;
    uint32_t expected;
    int error;
  } cases[] = {
      {"6 bytes of type 0x10", net_seeds::Answer(0x10, ""), 0, 0},
      {"server error type 0xF0", net_seeds::Answer(0xF0, ""), 0, 7},
      {"80 when 87 is expected", net_seeds::Answer(80, ""), 87, 5},
      {"the expected type", net_seeds::Answer(87, "x"), 87, 0},
      {"a size below its own header", std::string("\x01\x00\x00\x02", 4), 0, 5},
      {"a size of 4", std::string("\x01\x00\x00\x04", 4), 0, 5},
      {"fewer than 4 bytes, then closed", std::string("\x01\x03", 2), 0, ICSocket::kErrNoSocket},
      {"cut short", net_seeds::Answer(0x10, "abcdef").substr(0, 9), 0, ICSocket::kErrNoSocket},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The connection closes when the handler returns, and that is what ends the two cases with
    // missing bytes. The cut answer has 6 + 6 = 12 bytes, of which 9 are sent.
    loopback::Server server(1, [&](loopback::Conn& conn, int) {
      conn.ReadPacket();
      conn.Write(c.answer);
    });
    CVorlink v;
    v.SetZjqDeviceInfo(PacketDeviceInfo());
    std::string url = server.url();
    ASSERT_EQ(v.SendPacketSync(kVorlinkZjq, 1, c.expected, url.c_str(), 0, 0, 0, 1, nullptr, 0,
                               kPayload5, 5),
              0);
    ASSERT_TRUE(DriveVorlink(v));
    EXPECT_EQ(v.GetError(), c.error);
    server.Stop();
  }
}

// TCP may split the 4 bytes that give a response's size: the transport reads
// on until they are whole.
TEST(Vorlink, ResponseHeadInTwoSegments) {
  const std::string answer = net_seeds::Answer(0x10, "abcdef");
  for (size_t split : {1u, 2u, 3u}) {
    SCOPED_TRACE(split);
    // Two signals set the order between the server and the test: firstWritten says the first piece
    // is out, and rest lets the second one go. They are declared before the server so that they
    // outlive its handler.
    std::promise<void> firstWritten, rest;
    std::future<void> restAllowed = rest.get_future();
    loopback::Server server(1, [&](loopback::Conn& c, int) {
      c.ReadPacket();
      c.Write(answer.substr(0, split));
      firstWritten.set_value();
      // The wait is limited, so a test that stops before releasing the rest does not leave the
      // handler waiting for good.
      if (restAllowed.wait_for(std::chrono::milliseconds(loopback::kWaitMs)) ==
          std::future_status::ready)
        c.Write(answer.substr(split));
    });
    CVorlink v;
    v.SetZjqDeviceInfo(PacketDeviceInfo());
    std::string url = server.url();
    ASSERT_EQ(
        v.SendPacketSync(kVorlinkZjq, 1, 0, url.c_str(), 0, 0, 0, 1, nullptr, 0, kPayload5, 5), 0);
    std::future<void> written = firstWritten.get_future();
    // The layer has to be updated while waiting, since the server writes its first piece only
    // after reading the request, and the request goes out through these updates.
    ASSERT_TRUE(Drive(
        [&] { return written.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        [&] { v.HandleUpdate(0); }));
    // The first piece lies in the socket: the transport takes it and waits for the rest.
    for (int i = 0; i < 100 && v.IsBusy(); ++i) v.HandleUpdate(0);
    // Still busy after 100 updates: a part of the size field is neither an error nor a finished
    // answer.
    EXPECT_TRUE(v.IsBusy());
    rest.set_value();
    ASSERT_TRUE(DriveVorlink(v));
    EXPECT_EQ(v.GetError(), 0);
    ASSERT_EQ(v.GetResponseLen(), static_cast<int>(answer.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.GetResponsePtr()), answer.size()),
              answer);
    server.Stop();
  }
}

// A request is tried again only while the server cannot have seen it, as a repeat could carry it
// out twice. Each part allows three tries and counts how many were made.
TEST(Vorlink, RetriesOnlyWhatCannotHaveArrived) {
  CountingResolverScope resolver;
  CVorlink v;
  ZjqDeviceInfo d = PacketDeviceInfo();
  v.SetZjqDeviceInfo(d);

  // A refused connection: three tries in all, then the socket's error.
  std::string refused = "127.0.0.1:" + std::to_string(loopback::ClosedPort());
  ASSERT_EQ(
      v.SendPacketSync(kVorlinkZjq, 1, 0, refused.c_str(), 0, 0, 0, 3, nullptr, 0, kPayload5, 5),
      0);
  ASSERT_TRUE(DriveVorlink(v));
  EXPECT_EQ(v.GetError(), ICSocket::kErrConnect);
  EXPECT_EQ(g_resolves, 3);

  // A time-out is not retried.
  loopback::SilentListener silent;
  d.m_nIoTimeout = 500;
  v.SetZjqDeviceInfo(d);
  std::string quiet = "127.0.0.1:" + std::to_string(silent.port());
  // The scope zeroes the count only once, so each part has to start it afresh.
  g_resolves = 0;
  ASSERT_EQ(
      v.SendPacketSync(kVorlinkZjq, 1, 0, quiet.c_str(), 0, 0, 0, 3, nullptr, 0, kPayload5, 5), 0);
  // Steps of 50 ms use up the 500 ms time-out in about ten updates, without real waiting.
  ASSERT_TRUE(DriveVorlink(v, 50));
  EXPECT_EQ(v.GetError(), ICSocket::kErrTimeout);
  EXPECT_EQ(g_resolves, 1);

  // A request the server has read is not sent again when the answer fails.
  for (eVorlinkProtocol protocol : {kVorlinkZjq, kVorlinkHttp}) {
    SCOPED_TRACE(protocol);
    // The server would take three connections, so a repeated request would be accepted and show in
    // the count. The handler reads the request and returns, closing without an answer.
    loopback::Server server(3, [&](loopback::Conn& c, int) {
      if (protocol == kVorlinkHttp)
        c.ReadHttpRequest();
      else
        c.ReadPacket();
    });
    std::string url = server.url();
    g_resolves = 0;
    ASSERT_EQ(v.SendPacketSync(protocol, 1, 0, url.c_str(), 0, 0, 0, 3, nullptr, 0, kPayload5, 5),
              0);
    ASSERT_TRUE(DriveVorlink(v));
    EXPECT_EQ(v.GetError(), ICSocket::kErrNoSocket);
    EXPECT_EQ(g_resolves, 1);
    server.Stop();
    EXPECT_EQ(server.accepted(), 1);
  }
}

TEST(Vorlink, UrlsTemplatesAndLengths) {
  CVorlink v;
  v.SetZjqDeviceInfo(PacketDeviceInfo());
  // Starts a request and returns only the start result, 0 for accepted and 1 for refused
  // arguments. The Cancel is needed between cases, because a layer still busy would turn the next
  // one away.
  auto send = [&](const char* url, uint8_t isTemplate, uint8_t server, const uint8_t* opt,
                  int optLen, const uint8_t* payload, int payloadLen) {
    int r = v.SendPacketSync(kVorlinkZjq, 1, 0, url, isTemplate, server, 0, 1, opt, optLen, payload,
                             payloadLen);
    v.Cancel();  // nothing is contacted: the transport only starts on the next update
    return r;
  };
  ASSERT_EQ(v.SendPacketSync(kVorlinkZjq, 1, 0, "127.0.0.1:9/s%d/x", 1, 0, 0, 1, nullptr, 0,
                             kPayload5, 5),
            0);
  // Server number 0 is written as 1, while the 7 below goes in as it is. A doubled percent sign
  // becomes a single one and does not count as a conversion.
  EXPECT_STREQ(v.GetUrl(), "127.0.0.1:9/s1/x");
  v.Cancel();
  ASSERT_EQ(v.SendPacketSync(kVorlinkZjq, 1, 0, "127.0.0.1:9/%%/%03u", 1, 7, 0, 1, nullptr, 0,
                             kPayload5, 5),
            0);
  EXPECT_STREQ(v.GetUrl(), "127.0.0.1:9/%/007");
  v.Cancel();

  std::string url99(99, 'h');
  std::string url150(150, 'h');
  // The limit of 99 applies to the formatted text. Server 0 prints as the single digit 1, so these
  // come to 97 + 1 = 98 and 97 + 1 + 2 = 100 characters.
  std::string template98 = std::string(97, 'h') + "%d";     // 98 characters once formatted
  std::string template100 = std::string(97, 'h') + "%d00";  // 100 characters once formatted
  std::vector<uint8_t> big(70000, 1);
  // The header length byte counts 2-byte units, so an optional header must be even and may have at
  // most 492 bytes: (18 + 492) / 2 = 255 fits, while (18 + 494) / 2 = 256 does not.
  std::vector<uint8_t> opt(494, 0);
  // One set of arguments with its start result. Sizes are checked on both sides of a limit, such
  // as payloads of 65,535 and 65,536 bytes, the most a 16-bit length can hold and one more.
  struct Case {
    const char* name;
    const char* url;
    uint8_t isTemplate;
    const uint8_t* opt;
    int optLen;
    const uint8_t* payload;
    int payloadLen;
    int result;
  } cases[] = {
      {"URL of 99", url99.c_str(), 0, nullptr, 0, kPayload5, 5, 0},
      {"URL of 150", url150.c_str(), 0, nullptr, 0, kPayload5, 5, 1},
      {"template that fits", template98.c_str(), 1, nullptr, 0, kPayload5, 5, 0},
      {"template past 99 once formatted", template100.c_str(), 1, nullptr, 0, kPayload5, 5, 1},
      {"template with a text conversion", "h/%s", 1, nullptr, 0, kPayload5, 5, 1},
      {"template with %n", "h/%d%n", 1, nullptr, 0, kPayload5, 5, 1},
      {"template with two numbers", "h/%d/%d", 1, nullptr, 0, kPayload5, 5, 1},
      {"template with a star width", "h/%*d", 1, nullptr, 0, kPayload5, 5, 1},
      {"template without a conversion", "h/x", 1, nullptr, 0, kPayload5, 5, 1},
      {"template with a huge width", "h/%500d", 1, nullptr, 0, kPayload5, 5, 1},
      {"no URL", nullptr, 0, nullptr, 0, kPayload5, 5, 1},
      {"no payload", "h", 0, nullptr, 0, nullptr, 5, 1},
      {"payload of 0", "h", 0, nullptr, 0, kPayload5, 0, 1},
      {"payload of 65,535", "h", 0, nullptr, 0, big.data(), 65535, 0},
      {"payload of 65,536", "h", 0, nullptr, 0, big.data(), 65536, 1},
      {"header without length", "h", 0, opt.data(), 0, kPayload5, 5, 1},
      {"length without header", "h", 0, nullptr, 4, kPayload5, 5, 1},
      {"odd optional header", "h", 0, opt.data(), 3, kPayload5, 5, 1},
      {"optional header of 492", "h", 0, opt.data(), 492, kPayload5, 5, 0},
      {"optional header of 494", "h", 0, opt.data(), 494, kPayload5, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(send(c.url, c.isTemplate, 0, c.opt, c.optLen, c.payload, c.payloadLen), c.result);
  }
}

// Construction enters the object in the table under its class ID and destruction takes it out
// again, so a lookup after the delete finds null and not a dead pointer.
TEST(Vorlink, LivesInTheSingletonTable) {
  AppScope scope;
  CVorlink* v = new CVorlink();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CVorlink::kClassId), static_cast<CSingleton*>(v));
  EXPECT_STREQ(CVorlink::GetVersionStringPtr(), "Vorlink Library Version: 1.2.0.0");
  EXPECT_EQ(CVorlink::GetVersionNumber(), 0x01010000u);
  delete v;
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CVorlink::kClassId), nullptr);
}

TEST(Vorlink, HashAndMacParts) {
  const int8_t high[1] = {static_cast<int8_t>(0x80)};
  EXPECT_EQ(static_cast<int32_t>(CVorlinkUtil::SimpleHash(0, nullptr, 0, high, 1, 4)),
            ReferenceHash(0, {}, {0x80}, 4));
  // The byte adds -128: the same as starting 256 lower and adding +128.
  const int8_t plus[1] = {0x7F};
  // Both sides stand at -128 after the first addition, 0 - 128 and -255 + 127, so all later steps
  // agree.
  EXPECT_EQ(CVorlinkUtil::SimpleHash(0, nullptr, 0, high, 1, 4),
            CVorlinkUtil::SimpleHash(static_cast<uint32_t>(-255), nullptr, 0, plus, 1, 4));
  uint32_t h32 = CVorlinkUtil::SimpleHash(5, nullptr, 0, plus, 1, 4);
  uint32_t h16 = CVorlinkUtil::SimpleHash(5, nullptr, 0, plus, 1, 2);
  uint32_t h8 = CVorlinkUtil::SimpleHash(5, nullptr, 0, plus, 1, 1);
  // Narrower results are folded from the wider ones, not cut: a 16-bit 0x444C gives 0x4C ^ 0x44 =
  // 0x08 for one byte.
  EXPECT_EQ(h16, (h32 & 0xFFFF) ^ (h32 >> 16));
  EXPECT_EQ(h8, (h16 & 0xFF) ^ (h16 >> 8));
  // Absent or empty parts are skipped.
  const uint8_t part[3] = {1, 2, 3};
  // A part counts as absent when its pointer is null, whatever the length says, or when its length
  // is 0.
  EXPECT_EQ(CVorlinkUtil::CalculateMAC("pw", 2, part, 3, nullptr, 0, part, 0),
            CVorlinkUtil::CalculateMAC("pw", 2, part, 3, nullptr, 5, nullptr, 0));
}

TEST(Vorlink, ErrorTextsBlocksAndDisplayHeader) {
  uint8_t seven[7] = {0, 5, 'h', 'e', 'l', 'l', 'o'};
  uint8_t eight[8] = {0, 5, 'h', 'e', 'l', 'l', 'o', '!'};
  wchar_t text[16] = L"untouched";
  // The block is a 16-bit length and the text, and the two must match exactly: 2 + 5 = 7.
  EXPECT_EQ(CVorlink::GetErrorMessageText({7, seven}, text, 16), 0);
  EXPECT_STREQ(text, L"hello");
  wcscpy(text, L"untouched");
  // One byte too many still returns 0 but leaves the text alone, so the return value does not tell
  // whether a message was written.
  EXPECT_EQ(CVorlink::GetErrorMessageText({8, eight}, text, 16), 0);
  EXPECT_STREQ(text, L"untouched");
  // One byte cannot hold the length, which is a parse error, 5. An empty block or a text buffer of
  // size 0 is a bad argument, 1.
  EXPECT_EQ(CVorlink::GetErrorMessageText({1, seven}, text, 16), 5);
  EXPECT_EQ(CVorlink::GetErrorMessageText({0, seven}, text, 16), 1);
  EXPECT_EQ(CVorlink::GetErrorMessageText({7, seven}, text, 0), 1);

  sDataBlock block{};
  EXPECT_EQ(CVorlinkUtil::MakeObfuscatedStrings(block, L"ab", L"xyz"), 0);
  // Two length bytes, then 4 bytes for each of the 2 + 3 characters, 22 in all. The caller owns
  // the block and frees it.
  ASSERT_EQ(block.m_nLength, 2u + 4 * 5);
  EXPECT_EQ(block.m_pData[0], 2);
  EXPECT_EQ(block.m_pData[1], 3);
  // Characters are stored high byte first, so the low byte of the first one lies at offset 2 + 3 =
  // 5; it is combined with the first character of the other string.
  EXPECT_EQ(block.m_pData[5], 'a' ^ 'x');
  CVorlinkUtil::FreeDataBlockData(block);
  // A null string is accepted and an empty one is refused; after both calls the block holds no
  // data.
  EXPECT_EQ(CVorlinkUtil::MakeObfuscatedStrings(block, nullptr, L"x"), 0);
  EXPECT_EQ(CVorlinkUtil::MakeObfuscatedStrings(block, L"", L"x"), 1);
  EXPECT_EQ(block.m_pData, nullptr);

  // Without a graphics device or core the numbers are 0.
  uint8_t header[8];
  CArrayOutputStream out;
  out.Open(header, sizeof(header));
  CVorlinkUtil::WriteOptHdrDisplayInfo(out);
  EXPECT_EQ(out.m_nCount, 8u);
  EXPECT_EQ(std::vector<uint8_t>(header, header + 8),
            (std::vector<uint8_t>{2, 8, 0, 0, 0, 0, 16, 0}));

  // The platform core gives the standard control width.
  ICCore* core = ICCore::CreateInstance();
  ASSERT_NE(core, nullptr);
  // The core pointer is static and outlives the test, so the old one is put back before this core
  // is deleted; otherwise later code would find a dead pointer.
  ICCore* saved = CApplet::m_pCore;
  CApplet::m_pCore = core;
  CArrayOutputStream again;
  again.Open(header, sizeof(header));
  CVorlinkUtil::WriteOptHdrDisplayInfo(again);
  CApplet::m_pCore = saved;
  delete core;
  EXPECT_EQ(header[7], 6);
}

}  // namespace
