// Online services against packet servers of the test's own on 127.0.0.1.
#include <gtest/gtest.h>
#include <limits.h>

#include <functional>
#include <string>
#include <vector>

#include "CNetAPI.h"
#include "CNetServices.h"
#include "CVorlink.h"
#include "LoopbackServer.h"
#include "../fuzz/net_parsers.h"
#include "../fuzz/net_seed_answers.h"

namespace {

using loopback::Drive;

using net_seeds::Answer;
using net_seeds::Be16;
using net_seeds::Be32;
using net_seeds::Text;

// A request packet as the server saw it, cut down to the type byte and the bytes after the header.
struct Sent {
  uint8_t type = 0;
  std::string payload;
};

// Byte 1 gives the header length in 2-byte units, so a value of 9 puts the payload at offset 18.
// An optional header raises that value and is skipped as well. A packet below 18 bytes, such as
// the empty record of a request that did not arrive, gives type 0 and no payload.
Sent Split(const std::string& packet) {
  Sent s;
  if (packet.size() < 18) return s;
  s.type = static_cast<uint8_t>(packet[16]);
  s.payload = packet.substr(2u * static_cast<uint8_t>(packet[1]));
  return s;
}

// One service request against a server answering `answer`; returns what the
// server received. The request's start result must be 0.
class ServiceRig {
 public:
  // The MAC text points to a literal, so it outlives the local struct. The fields not set here are
  // zero.
  ServiceRig() {
    ZjqDeviceInfo d{};
    d.m_nIoTimeout = 2000;
    d.m_nConnectTimeout = 2000;
    d.m_pszMacText = "t";
    m_vorlink.SetZjqDeviceInfo(d);
  }

  // The handler holds `answer` by reference, which works because the server is a local of this
  // call. The service keeps using m_vorlink afterwards, so a test declares the rig before its
  // services and they are destroyed first.
  Sent Run(CNetAPI& service, const std::function<int()>& request, const std::string& answer) {
    loopback::Server server(1, [&](loopback::Conn& c, int i) {
      c.Record(i, c.ReadPacket());
      c.Write(answer);
    });
    std::string url = server.url();
    service.SetVorlink(&m_vorlink);
    service.SetProtocol(kVorlinkZjq);
    service.SetServerURL(url.c_str(), 0);
    EXPECT_EQ(request(), 0);
    // Updates of 0 ms let the request proceed without using up the 2000 ms time-outs, so a slow
    // machine does not turn an answer into a time-out.
    EXPECT_TRUE(Drive([&] { return !service.IsBusy(); }, [&] { service.HandleUpdate(0); }));
    server.Stop();
    return Split(server.Recorded(0));
  }

  // The one packet layer behind the services of a test. It is public so that a test can attach a
  // service before Run does, or ask whether a request is in flight.
  CVorlink m_vorlink;
};

TEST(NetHighscore, QueryAndTables) {
  ServiceRig rig;
  CNetHighscore hs;
  // The answer is a table count, then for each table an ID, an entry count and the score and name
  // pairs. The explicit length 1 keeps the first part to a single byte.
  std::string tables =
      std::string("\x02", 1) +
      // descending table 5: 100, MIN, 7
      "\x05\x03" + Be32(100) + Text("ann") + Be32(0x80000000u) + Text("") + Be32(7) + Text("bob") +
      // ascending table 0x81: 10, 20, MAX
      "\x81\x03" + Be32(10) + Text("c") + Be32(20) + Text("d") + Be32(INT_MAX) + Text("e");
  Sent sent = rig.Run(
      hs, [&] { return hs.QueryServer(3); }, Answer(87, tables));
  EXPECT_EQ(sent.type, 88);
  EXPECT_EQ(sent.payload, std::string("\x03", 1));
  ASSERT_EQ(hs.GetError(), 0);
  CNetHighscoreData* data = static_cast<CNetHighscoreData*>(hs.GetResponsePtr());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetResponseType(), 87u);
  EXPECT_EQ(data->GetTableCount(), 2);
  EXPECT_EQ(data->GetTableID(1), 0x81);
  EXPECT_EQ(data->GetTableID(2), -1);
  // Three entries were sent, but the size stops at the first unused one: the lowest int ends a
  // descending table and the highest an ascending one. So 100, MIN, 7 counts 1 and 10, 20, MAX
  // counts 2.
  EXPECT_EQ(data->GetTableSize(5), 1);
  EXPECT_EQ(data->GetTableSize(0x81), 2);
  EXPECT_EQ(data->GetTableSize(9), -1);
  // The order follows from the ID alone, with no table loaded: the call is static.
  EXPECT_EQ(CNetHighscoreData::IsDescending(5), 1);
  EXPECT_EQ(CNetHighscoreData::IsDescending(0x81), 0);
  // The entry behind the end mark is still stored, so a reader of the arrays must stop at
  // GetTableSize and not at the first gap in the data.
  EXPECT_EQ(data->GetScores(5)[2], 7);
  EXPECT_STREQ(data->GetNames(5)[0], L"ann");
  // An empty name comes back as a null pointer, not as an empty string, so callers must test it
  // before use.
  EXPECT_EQ(data->GetNames(5)[1], nullptr);

  rig.Run(
      hs, [&] { return hs.QueryServer(3); }, Answer(87, tables + "x"));
  EXPECT_EQ(hs.GetError(), 5);  // one byte more than the parser reads
}

TEST(NetHighscore, SubmissionsAndAcknowledgement) {
  ServiceRig rig;
  CNetHighscore hs;
  hs.SetVorlink(&rig.m_vorlink);
  wchar_t name[8] = L"al";
  ASSERT_EQ(hs.AddScore(1, name, 11, nullptr), 0);
  ASSERT_EQ(hs.AddScore(2, L"", -1, L"x"), 0);
  // Table ID 0 is refused and adds no entry, which is why the payload below counts two.
  EXPECT_EQ(hs.AddScore(0, L"a", 1, nullptr), 1);
  name[0] = L'Z';  // the entry keeps its own copy
  Sent sent = rig.Run(
      hs, [&] { return hs.SubmitScores(); }, Answer(80, ""));
  EXPECT_EQ(sent.type, 90);
  // Entries go out newest first: table 2 comes before table 1. The score -1 is sent as 0xFFFFFFFF,
  // the empty name is replaced by xxx, and a null text becomes a bare length of 0.
  EXPECT_EQ(sent.payload, std::string("\x02", 1) + "\x02" + Be32(0xFFFFFFFFu) + Text("xxx") +
                              Text("x") + "\x01" + Be32(11) + Text("al") + Be16(0));
  EXPECT_EQ(hs.GetError(), 0);  // the acknowledgement carries no payload
  EXPECT_EQ(hs.PendingCount(), 0);
  ASSERT_NE(hs.GetResponsePtr(), nullptr);
  EXPECT_EQ(hs.GetResponsePtr()->GetResponseType(), 80u);

  // The acknowledgement emptied the list, so there is nothing to submit and the call returns 3
  // without starting a request.
  EXPECT_EQ(hs.SubmitScores(), 3);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(hs.AddScore(1, L"n", i, nullptr), 0);
  EXPECT_EQ(hs.SubmitScores(), 1);  // the count would not fit its byte
  // A refused submission keeps its entries, so they have to be dropped by hand.
  EXPECT_EQ(hs.PendingCount(), 256);
  hs.FreeScores();
}

// Two services share one packet layer, which carries one request at a time. A start attempt
// returns -1 while it is busy, whether it comes from the other service or from the one already
// waiting; Cancel makes the layer free again.
TEST(NetServices, OneRequestInFlight) {
  loopback::SilentListener silent;
  ServiceRig rig;
  CNetGame game;
  CNetStat stat;
  std::string url = "127.0.0.1:" + std::to_string(silent.port());
  game.SetVorlink(&rig.m_vorlink);
  stat.SetVorlink(&rig.m_vorlink);
  game.SetServerURL(url.c_str(), 0);
  game.SetProtocol(kVorlinkZjq);
  ASSERT_EQ(game.BailOut(1, 2), 0);
  EXPECT_EQ(stat.GetSummary(1), -1);
  EXPECT_EQ(game.BailOut(1, 2), -1);
  game.Cancel();
  EXPECT_FALSE(rig.m_vorlink.IsBusy());
  EXPECT_EQ(stat.GetSummary(1), 0);  // accepted once the layer is idle; never driven
  stat.Cancel();
  EXPECT_FALSE(rig.m_vorlink.IsBusy());
  CNetStat detached;
  EXPECT_EQ(detached.GetSummary(1), -1);  // no packet layer
}

TEST(NetGameAndRoom, PayloadsAndAnswers) {
  ServiceRig rig;
  CNetGame game;
  Sent s = rig.Run(
      game, [&] { return game.BailOut(1, 2); }, Answer(131, std::string("\x01\x00", 2)));
  EXPECT_EQ(s.type, 131);
  // The two arguments travel in reverse order, the second one first.
  EXPECT_EQ(s.payload, Be32(2) + Be32(1));
  EXPECT_EQ(static_cast<CNetGameData*>(game.GetResponsePtr())->m_bFlag, 1);

  uint8_t first[3] = {'f', 'g', 'h'};
  uint8_t second[2] = {'s', 't'};
  s = rig.Run(
      game, [&] { return game.Post(1, 2, 3, first, 3, second, 2); },
      Answer(136, Be16(0x5000) + Be16(1) + "a" + Be16(0)));
  // The second block goes ahead of the first, each behind a 16-bit length, and a zero byte closes
  // the payload: 12 + 2 + 2 + 2 + 3 + 1 = 22 bytes.
  EXPECT_EQ(s.payload,
            Be32(2) + Be32(1) + Be32(3) + Be16(2) + "st" + Be16(3) + "fgh" + std::string(1, '\0'));
  EXPECT_EQ(s.payload.size(), 22u);
  ASSERT_EQ(game.GetError(), 0);
  EXPECT_EQ(static_cast<CNetGameData*>(game.GetResponsePtr())->m_nRoomStatus, 0u);

  rig.Run(
      game, [&] { return game.Get(1, 2); }, Answer(137, Be16(0x3000) + Be16(0) + Be16(0)));
  // The status comes from the top four bits of the first word: 0x3000 gives 3. The 0x5000 of the
  // answer before gave 0, not 5.
  EXPECT_EQ(static_cast<CNetGameData*>(game.GetResponsePtr())->m_nRoomStatus, 3u);

  rig.Run(
      game, [&] { return game.Join(1, 2, 1, nullptr, 0); }, Answer(128, "\x01\x02" + Be32(9)));
  EXPECT_EQ(game.GetError(), 5);  // nothing after the number
  rig.Run(
      game, [&] { return game.Join(1, 2, 1, nullptr, 0); },
      Answer(128, "\x01\x02" + Be32(9) + "xyz" + "r"));
  ASSERT_EQ(game.GetError(), 0);
  // Four bytes follow the number, yet the block holds three: the last byte is not part of it.
  EXPECT_EQ(static_cast<CNetGameData*>(game.GetResponsePtr())->m_block.m_nLength, 3u);

  rig.Run(
      game, [&] { return game.GetRoomsStatus(1, 2); }, Answer(135, Be16(0) + "r"));
  EXPECT_EQ(game.GetError(), 0);
  // Bad arguments return 1 before anything is sent, so no server is needed: first a length without
  // data, then 70,000 bytes, more than the 65,535 a packet can carry.
  EXPECT_EQ(game.Join(1, 2, 0, nullptr, 3), 1);
  std::vector<uint8_t> big(70000);
  EXPECT_EQ(game.Join(1, 2, 0, big.data(), 70000), 1);

  CNetRoom room;
  s = rig.Run(
      room, [&] { return room.GetRoom(7, 8, 1, 0, 1); }, Answer(121, Be32(4) + Be16(5) + "r"));
  // The payload ends in a zero byte, so the literal needs its explicit length of 3; without it the
  // string would stop at 2.
  EXPECT_EQ(s.payload, Be32(7) + Be32(8) + std::string("\x02\x01\x00", 3));
  EXPECT_EQ(static_cast<CNetRoomData*>(room.GetResponsePtr())->m_nWait, 5);
  s = rig.Run(
      room, [&] { return room.GetRoomWithOpponent(1, 2, 3); }, Answer(118, Be32(1) + "\x02\x01r"));
  // The last two arguments change places on the wire: 1, 2, 3 is sent as 1, 3, 2.
  EXPECT_EQ(s.payload, Be32(1) + Be32(3) + Be32(2) + std::string(1, '\0'));
  EXPECT_EQ(static_cast<CNetRoomData*>(room.GetResponsePtr())->m_bFlag, 1);

  // The second record claims 9 characters and brings 3. The parse fails with 5, but the response
  // object stays and the record read before the failure can be used.
  rig.Run(
      room, [&] { return room.GetRoomTypes(1); },
      Answer(119, Be16(2) + Be32(10) + Text("first") + Be32(11) + Be16(9) + "cut"));
  EXPECT_EQ(room.GetError(), 5);
  CNetRoomData* types = static_cast<CNetRoomData*>(room.GetResponsePtr());
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->m_pTypes[0].m_nType, 10);
  EXPECT_STREQ(types->m_pTypes[0].m_pszName, L"first");
}

TEST(NetStatAndResource, PayloadsAndAnswers) {
  ServiceRig rig;
  CNetStat stat;
  Sent s = rig.Run(
      stat, [&] { return stat.RegisterUser(nullptr, 7); }, Answer(114, Be32(99)));
  EXPECT_EQ(s.type, 114);
  // The first word counts the whole payload and the third byte counts from itself on, here 8 and
  // 6. The byte after that is 0 when a number follows and 1 when a name does.
  EXPECT_EQ(s.payload, std::string("\x00\x08\x06\x00\x00\x00\x00\x07", 8));
  EXPECT_EQ(static_cast<CNetStatData*>(stat.GetResponsePtr())->m_nNumber, 99u);
  s = rig.Run(
      stat, [&] { return stat.RegisterUser(L"abc", 0); }, Answer(114, Be32(1)));
  // The literal is split before abc because a hex escape takes in all hex digits that follow, and
  // a, b and c are such digits.
  EXPECT_EQ(s.payload, std::string("\x00\x09\x07\x01\x00\x03"
                                   "abc",
                                   9));
  // The third byte would have to count 1 + 1 + 2 + 252 = 256, one more than it can hold.
  std::wstring longName(252, L'n');
  EXPECT_EQ(stat.RegisterUser(longName.c_str(), 0), 1);

  s = rig.Run(
      stat, [&] { return stat.GetBuddies(1, kBuddyKind2, 3, 4); },
      Answer(133, Be32(5) + "s" + std::string(1, '\0')));
  EXPECT_EQ(s.payload.substr(0, 2), Be16(0x8000));
  EXPECT_EQ(stat.GetError(), 0);
  s = rig.Run(
      stat, [&] { return stat.SetBuddy(1, 2, 3, 5); }, Answer(113, "\x01"));
  EXPECT_EQ(s.payload, Be16(0x8000) + Be32(1) + Be32(2) + Be32(3));
  s = rig.Run(
      stat, [&] { return stat.GetLeaderboard(1); }, Answer(115, ""));
  EXPECT_EQ(s.payload, std::string("\x80", 1));
  EXPECT_EQ(stat.GetError(), 0);

  CNetResource res;
  uint8_t numbers[2] = {4, 9};
  s = rig.Run(
      res, [&] { return res.GetResources(3, numbers, 2); },
      Answer(1, std::string("\x03\x04", 2) + Be16(2) + "-" + "ab" + "\x03\x09" + Be16(0) + "-"));
  EXPECT_EQ(s.type, 1);
  // Each number becomes four bytes: the first argument as 16 bits, then the number twice.
  EXPECT_EQ(s.payload, std::string("\x00\x03\x04\x04\x00\x03\x09\x09", 8));
  ASSERT_EQ(res.GetError(), 0);
  CNetResourceData* data = static_cast<CNetResourceData*>(res.GetResponsePtr());
  sDataBlock got{};
  // With 1 as the last argument the data passes to the caller, who must free it. A second fetch
  // still finds the entry and returns 0, but with a null pointer; an unknown number gives -1.
  EXPECT_EQ(data->GetSingleResourceInfo(3, 4, &got, 1), 0);
  ASSERT_EQ(got.m_nLength, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got.m_pData), 2), "ab");
  CVorlinkUtil::FreeDataBlockData(got);
  EXPECT_EQ(data->GetSingleResourceInfo(3, 4, &got, 1), 0);
  EXPECT_EQ(got.m_pData, nullptr);
  EXPECT_EQ(data->GetSingleResourceInfo(3, 5, &got, 0), -1);
  std::vector<uint8_t> many(256, 1);
  EXPECT_EQ(res.GetResources(3, many.data(), 256), 1);
  EXPECT_EQ(res.GetResources(3, nullptr, 1), 1);
}

// Every parser on truncated and bit-flipped forms of valid answers.
TEST(NetServices, DamagedAnswersFailCleanly) {
  std::vector<std::string> answers = net_seeds::SeedAnswers();
  int runs = 0;
  for (const std::string& a : answers) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(a.data());
    // The cut runs up to the full size, so the undamaged answer is parsed too. No result is
    // checked in these loops: a bad parser shows itself by a crash. An answer of 6 bytes makes 7
    // cuts and 48 flips.
    for (size_t cut = 0; cut <= a.size(); ++cut, ++runs) net_parsers::RunNetParsers(bytes, cut);
    for (size_t bit = 0; bit < a.size() * 8; ++bit, ++runs) {
      std::string flipped = a;
      flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
      net_parsers::RunNetParsers(reinterpret_cast<const uint8_t*>(flipped.data()), flipped.size());
    }
  }
  EXPECT_GT(runs, 0);

  // The truncations end with 5 where the parser asks for more.
  CNetRoom room;
  // This relies on the order of the seed list: entry 5 has to remain the answer of type 119.
  std::string types = answers[5];
  EXPECT_EQ(room.ParseResponsePacket(reinterpret_cast<const uint8_t*>(types.data()),
                                     static_cast<int>(types.size()), 119),
            0);
  EXPECT_EQ(room.ParseResponsePacket(reinterpret_cast<const uint8_t*>(types.data()),
                                     static_cast<int>(types.size()) - 3, 119),
            5);
  // A count far beyond the bytes claims no memory for records that are not there.
  std::string lying = Answer(135, Be16(0xFFFF) + "r");
  CNetGame game;
  EXPECT_EQ(game.ParseResponsePacket(reinterpret_cast<const uint8_t*>(lying.data()),
                                     static_cast<int>(lying.size()), 135),
            5);
  EXPECT_EQ(static_cast<CNetGameData*>(game.GetResponsePtr())->m_nRoomCount, 0);
}

}  // namespace
