// The HTTP transport against HTTP/1.1 servers of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "CHttpTransport.h"
#include "CVorlink.h"
#include "ICSocket.h"
#include "LoopbackServer.h"
#include "http_seed_answers.h"

namespace {

using loopback::Drive;

// The braces zero whatever is not set here, m_nRequestTimeout among it, so a test that needs a
// limit on the whole request sets that field in its own copy.
ZjqDeviceInfo HttpDeviceInfo() {
  ZjqDeviceInfo info{};
  info.m_nIoTimeout = 2000;
  info.m_nConnectTimeout = 2000;
  info.m_pszMacText = "";
  return info;
}

// Steps the transport on the test's own thread until it is idle. With elapsed 0 no frame time is
// reported, so a stuck exchange ends through Drive's wall-clock limit of 5000 ms, and false then
// means that the transport is still busy.
bool DriveHttp(CHttpTransport& t, int elapsed = 0) {
  return Drive([&] { return !t.IsBusy(); }, [&] { t.HandleUpdate(elapsed); });
}

// Copies by pointer and length, so zero bytes inside a body survive. A null response pointer gives
// the same empty string as a body of length 0; a test that cares about the difference has to ask
// GetResponsePtr() itself.
std::string Body(const CHttpTransport& t) {
  return t.GetResponsePtr() == nullptr
             ? std::string()
             : std::string(reinterpret_cast<const char*>(t.GetResponsePtr()), t.GetResponseLen());
}

// One request to a server that reads it, answers `response` (in pieces of
// `piece` bytes when non-zero) and closes.
struct Exchange {
  // GetError() read once the transport has been driven to its end.
  int error;
  std::string body;
  // The raw request bytes as the server's script read them, header block and body.
  std::string request;
};

// The script borrows response and piece by reference, so its thread has to be joined before this
// function returns; Stop() does that. The connection closes because Server::Run closes the socket
// as soon as the script returns, which is what ends a body without a stated length.
Exchange PostOnce(const std::string& response, size_t piece = 0) {
  loopback::Server server(1, [&](loopback::Conn& c, int i) {
    std::string request = c.ReadHttpRequest();
    if (piece == 0) {
      c.Write(response);
    } else {
      // substr shortens the last piece: 89 bytes in pieces of 20 go out as 20, 20, 20, 20 and 9.
      // Server::Run sets TCP_NODELAY so that small writes are not held back, but the receiver may
      // still find several pieces in one receive.
      for (size_t at = 0; at < response.size(); at += piece) c.Write(response.substr(at, piece));
    }
    // Recording follows the write, so the client can be finished before the record exists; only
    // the join in Stop() makes Recorded(0) certain.
    c.Record(i, request);
  });
  CHttpTransport t;
  uint8_t body[5] = {'h', 'e', 'l', 'l', 'o'};
  std::string url = server.url("/p");
  // EXPECT and not ASSERT here and below: the ASSERT macros return without a value, which a
  // function returning Exchange cannot do.
  EXPECT_EQ(t.Post(HttpDeviceInfo(), url.c_str(), body, 5, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(DriveHttp(t));
  server.Stop();
  return {t.GetError(), Body(t), server.Recorded(0)};
}

using http_seeds::Chunk;

// A server's answer and what the transport makes of it.
struct Answer {
  // Shown by SCOPED_TRACE with a failure, as all rows share the same check lines.
  const char* name;
  std::string response;
  // The GetError() expected: in these tables 0 is a complete response, 4 a status other than 200,
  // 5 an answer that is malformed or over a limit, and 242 a connection closed before the body was
  // complete.
  int error;
  // Counts only in rows with error 0 or 242; in other rows the empty string is a filler that is
  // not compared.
  std::string body;
};

// Each answer to a POST of its own; the body where the request ends well or with the close.
void ExpectAnswers(const std::vector<Answer>& answers) {
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    Exchange e = PostOnce(a.response);
    EXPECT_EQ(e.error, a.error);
    if (a.error == 0 || a.error == 242) {
      // Compares with == inside EXPECT_TRUE so that a mismatch prints two sizes; EXPECT_EQ would
      // print both bodies, and some of them are as long as kMaxHttpResponse.
      EXPECT_TRUE(e.body == a.body) << e.body.size() << " bytes, not " << a.body.size();
    }
  }
}

TEST(HttpTransport, PostSendsExactlyItsRequest) {
  loopback::Server server(1, [](loopback::Conn& c, int i) {
    // Unlike in PostOnce, the request is recorded before the answer goes out, so it is there by
    // the time the client has its response.
    c.Record(i, c.ReadHttpRequest());
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
  });
  CHttpTransport t;
  uint8_t body[5] = {1, 2, 3, 4, 5};
  std::string url = server.url("/p");
  ASSERT_EQ(t.Post(HttpDeviceInfo(), url.c_str(), body, 5, 0, nullptr, nullptr), 0);
  // Status 1 is what Post leaves behind before the first HandleUpdate.
  EXPECT_EQ(t.GetStatus(nullptr), 1);
  // One transport carries one request at a time: a Send while it is busy gives -1. The single
  // request recorded below shows that the first one went out undisturbed.
  EXPECT_EQ(t.Send(HttpDeviceInfo(), url.c_str(), body, 5, 0, nullptr, nullptr), -1);
  // -1 is also what GetError() gives while a request is still running; it becomes 0 once the
  // response is complete.
  EXPECT_EQ(t.GetError(), -1);
  ASSERT_TRUE(DriveHttp(t));
  server.Stop();
  std::string host = "127.0.0.1:" + std::to_string(server.port());
  // Compares the whole request byte for byte, so a changed header order or an added header fails
  // here. The null agent and content type passed to Post show up as the two default values.
  EXPECT_EQ(server.Recorded(0),
            "POST /p HTTP/1.1\r\nHost: " + host +
                "\r\nUser-Agent: Zemra Native\r\nContent-Type: application/octet-stream\r\n"
                "Content-Length: 5\r\n\r\n" +
                std::string("\x01\x02\x03\x04\x05", 5));
  EXPECT_EQ(t.GetError(), 0);
  EXPECT_EQ(Body(t), "abc");
  // Starts at a value that is no percentage, so the check below fails if GetStatus leaves it
  // unwritten.
  int percent = -1;
  EXPECT_EQ(t.GetStatus(&percent), 6);
  EXPECT_EQ(percent, 100);
  EXPECT_FALSE(t.GetSocket()->IsBusy());
}

TEST(HttpTransport, GetWithoutPathSendsSlash) {
  loopback::Server server(1, [](loopback::Conn& c, int i) {
    c.Record(i, c.ReadHttpRequest());
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  CHttpTransport t;
  // The scheme is any text before "://"; it must not show up in the request, and the missing path
  // must become "/".
  std::string url = "x://127.0.0.1:" + std::to_string(server.port());
  ASSERT_EQ(t.Get(HttpDeviceInfo(), url.c_str(), 0, "agent/2"), 0);
  ASSERT_TRUE(DriveHttp(t));
  server.Stop();
  // A GET carries neither Content-Type nor Content-Length, and the agent given replaces the
  // default.
  EXPECT_EQ(server.Recorded(0),
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                "\r\nUser-Agent: agent/2\r\n\r\n");
  EXPECT_EQ(Body(t), "ok");
}

TEST(HttpTransport, ResponsesPlainAndChunked) {
  // 26 letters, because the chunk-size lines below say 1a and 1A, and hex 1a is 16 + 10 = 26.
  const std::string a26(26, 'a');
  const std::string b26(26, 'b');
  // A single line of 8 + 1100 + 2 = 1110 bytes, too long for the transport's line buffer, so the
  // answer is refused with error 5.
  const std::string longLine = "X-Long: " + std::string(1100, 'x') + "\r\n";
  // The counterpart to longLine: ten lines of 101 bytes and ten of 102 make 2030 bytes, more than
  // longLine, yet each line is short. This answer must succeed, which shows that the buffer limits
  // a line and not the whole header.
  std::string manyLines;
  for (int i = 0; i < 20; ++i)
    manyLines += "X-Line" + std::to_string(i) + ": " + std::string(90, 'y') + "\r\n";
  // In the row on the chunk sum, each size alone would pass: 0x80000 + 0x80001 = 0x100001, or
  // 1048577 bytes. The error has to come from the running total at the second size line, since no
  // data follows it. In the row with bytes beyond the length, "def" arrives behind a length of 3
  // and must not reach the body.
  ExpectAnswers({
      {"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0, ""},
      {"no length, no chunks", "HTTP/1.1 200 OK\r\nServer: t\r\n\r\n", 0, ""},
      {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nz", 5, ""},
      {"not a status line", "HTTX/1.1 200 OK\r\n\r\n", 5, ""},
      {"302", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 2\r\n\r\nzz", 4, ""},
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 4, ""},
      {"Chunked with a capital C",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n" + Chunk("1a", a26) + "0\r\n\r\n", 0,
       a26},
      {"length before chunked: the chunks count",
       "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n" +
           Chunk("a", "0123456789") + "0\r\n\r\n",
       0, "0123456789"},
      {"bytes beyond the length are dropped", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef",
       0, "abc"},
      {"chunk sizes 1a and 1A;name=value",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk("1a", a26) +
           Chunk("1A;name=value", b26) + "0\r\n\r\n",
       0, a26 + b26},
      {"chunked with a trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk("3", "xyz") +
           "0\r\nX-Trailer: 1\r\n\r\n",
       0, "xyz"},
      {"first chunk 0", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 0, ""},
      {"chunk without CRLF after its data",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nxyzAB0\r\n\r\n", 5, ""},
      {"empty chunk-size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", 5, ""},
      {"chunked 404", "HTTP/1.1 404 No\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 4, ""},
      {"header line over the buffer",
       "HTTP/1.1 200 OK\r\n" + longLine + "Content-Length: 0\r\n\r\n", 5, ""},
      {"many lines beyond the buffer in all",
       "HTTP/1.1 200 OK\r\n" + manyLines + "Content-Length: 2\r\n\r\nhi", 0, "hi"},
      {"length above the cap", "HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n", 5, ""},
      {"chunk size above the cap",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\n", 5, ""},
      {"chunk sum above the cap",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n80000\r\n" +
           std::string(0x80000, 'q') + "\r\n80001\r\n",
       5, ""},
      // What arrived, not the declared length over bytes that never came.
      {"peer closes inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", 242,
       "abc"},
  });
  // The header first, then part of the body in receives of its own, then the close.
  Exchange cut =
      PostOnce("HTTP/1.1 200 OK\r\nContent-Length: 90\r\n\r\n" + std::string(50, 'c'), 20);
  // The header is 17 + 20 + 2 = 39 bytes, so the second piece of 20 ends with the first body byte
  // and the rest of the body comes in later pieces. The close then leaves 50 of the 90 declared
  // bytes, and the body must hold those 50.
  EXPECT_EQ(cut.error, 242);
  EXPECT_EQ(cut.body, std::string(50, 'c'));
  // The same chunked answer a few bytes at a time.
  Exchange split = PostOnce("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                Chunk("1a", a26) + Chunk("1A;name=value", b26) + "0\r\n\r\n",
                            3);
  // The header takes 17 + 28 + 2 = 47 bytes, so the sixteenth piece of 3 ends with the "1" of the
  // size line "1a". A parser that took what had arrived for the whole line would read a size of 1.
  EXPECT_EQ(split.error, 0);
  EXPECT_EQ(split.body, a26 + b26);
}

// How an answer states its body's length: header names in any case and blanks around the value;
// a sign, other text, or two different lengths leave the body unknown (error 5); no length and no
// chunks, the body is what comes before the close, at most the largest response taken.
TEST(HttpTransport, BodyLengthsAsTheWireStatesThem) {
  // Ends with the CRLF of the status line; each row adds its header lines and the blank line.
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::string big(5000, 'w');
  // The rows without a length rely on PostOnce's server closing after its answer, since only the
  // close marks the end of such a body. The row with 0 and then 5 shows that a stated 0 counts as
  // a length and conflicts with the 5, where a parser using 0 for "none yet" would let the 5
  // replace it. The two cap rows sit on both sides of the limit: kMaxHttpResponse bytes pass, one
  // more is error 5.
  ExpectAnswers({
      {"name in lower case", ok + "content-length: 5\r\n\r\nhello", 0, "hello"},
      {"name in upper case", ok + "CONTENT-LENGTH: 5\r\n\r\nhello", 0, "hello"},
      {"no blank after the colon", ok + "Content-Length:5\r\n\r\nhello", 0, "hello"},
      {"blanks and a tab around the value", ok + "Content-Length: \t 5 \r\n\r\nhello", 0, "hello"},
      {"negative length", ok + "Content-Length: -5\r\n\r\nhello", 5, ""},
      {"no number", ok + "Content-Length: \r\n\r\nhello", 5, ""},
      {"number and text", ok + "Content-Length: 5x\r\n\r\nhello", 5, ""},
      {"two different lengths", ok + "Content-Length: 5\r\nContent-Length: 7\r\n\r\nhello", 5, ""},
      {"length 0, then another", ok + "Content-Length: 0\r\ncontent-length: 5\r\n\r\nhello", 5, ""},
      {"the same length twice", ok + "Content-Length: 5\r\ncontent-length: 5\r\n\r\nhello", 0,
       "hello"},
      {"no length, body ended by the close", ok + "Server: t\r\n\r\nhello world", 0, "hello world"},
      {"no length, a body larger than the buffers", ok + "\r\n" + big, 0, big},
      {"no length, a body over the cap", ok + "\r\n" + std::string(zjq::kMaxHttpResponse + 1, 'v'),
       5, ""},
      {"no length, a body of the cap", ok + "\r\n" + std::string(zjq::kMaxHttpResponse, 'v'), 0,
       std::string(zjq::kMaxHttpResponse, 'v')},
      {"no length, not 200", "HTTP/1.1 404 No\r\n\r\nmissing", 4, ""},
      {"transfer coding in lower case",
       ok + "transfer-encoding: CHUNKED\r\n\r\n" + Chunk("5", "hello") + "0\r\n\r\n", 0, "hello"},
  });
  // The same body without a length in small pieces, each its own receive.
  Exchange pieces = PostOnce(ok + "\r\n" + big, 700);
  // 19 header bytes and 5000 of body make seven pieces of 700 and a last one of 119, so the body
  // has to be collected over several receives before the close ends it.
  EXPECT_EQ(pieces.error, 0);
  EXPECT_TRUE(pieces.body == big) << pieces.body.size() << " bytes";
}

// A POST on a kept-alive connection answered with `response` (the server
// closing right after it when `closes`), then a GET on the same transport,
// which the server answers with "next" on whatever connection it comes.
struct KeptExchange {
  int error;
  std::string body;
  // The error of the GET that follows; it shows whether the transport is still usable after the
  // first answer.
  int nextError;
  std::string nextBody;
  // Connections the server accepted: 1 when the GET reused the POST's connection, 2 when the
  // transport opened a new one.
  int connections;
};

// The server runs its scripts one after the other on one thread, so a second connection is
// answered only once the script of the first has returned. When the transport gives up the first
// connection, its close makes ReadHttpRequest return empty there, and the accept loop moves on to
// the GET.
KeptExchange PostThenGet(const std::string& response, bool closes) {
  // Shared by both connections, because the GET may come on either one. It is declared before the
  // server so that it outlives the server's thread.
  std::atomic<bool> answered{false};
  loopback::Server server(2, [&](loopback::Conn& c, int) {
    for (int n = 0; n < 2; ++n) {
      // Empty means that the peer closed, the wait timed out or the server is stopping; in each
      // case there is no request left to answer here.
      if (c.ReadHttpRequest().empty()) return;
      // exchange returns the old value, so it is false for the first request only: that one gets
      // the response under test and any later one gets "next".
      if (answered.exchange(true)) {
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
        continue;
      }
      c.Write(response);
      // Returning is what closes the connection, as Server::Run closes the socket after the
      // script.
      if (closes) return;
    }
    // Reached once both requests came over this connection. It stays open so that a close by the
    // server cannot influence the GET's result.
    c.Hold();
  });
  CHttpTransport t;
  uint8_t body[5] = {'h', 'e', 'l', 'l', 'o'};
  std::string url = server.url("/p");
  KeptExchange e{};
  // The 1 after the body length asks to keep the connection; PostOnce passes 0 there.
  EXPECT_EQ(t.Post(HttpDeviceInfo(), url.c_str(), body, 5, 1, nullptr, nullptr), 0);
  EXPECT_TRUE(DriveHttp(t));
  // Error and body of the POST are copied out now, because the GET below runs on the same
  // transport and replaces them.
  e.error = t.GetError();
  e.body = Body(t);
  EXPECT_EQ(t.Get(HttpDeviceInfo(), url.c_str(), 1, nullptr), 0);
  EXPECT_TRUE(DriveHttp(t));
  e.nextError = t.GetError();
  e.nextBody = Body(t);
  t.Cancel();
  server.Stop();
  // Read after Stop() has joined the thread, when the count can no longer change.
  e.connections = server.accepted();
  return e;
}

// How the body is framed and coded: transfer-coding lists, chunk-size lines,
// a length beside transfer codings and content codings. Each answer gives the
// body that was sent with error 0, or an error; the next request goes over the
// same connection only where the answer left it clean.
TEST(HttpTransport, BodyFramingsAndCodingsAsSent) {
  using http_seeds::Chunked;
  using http_seeds::Deflate;
  using http_seeds::Gzip;
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::string text = "hello world";
  // Chunks of 5 and 6 bytes that join to the 11 bytes of text, followed by the last chunk and an
  // empty trailer.
  const std::string chunks = Chunk("5", "hello") + Chunk("6", " world") + "0\r\n\r\n";
  // gz is a complete gzip member and zl carries the zlib wrapper; the row with RawDeflate shows
  // that "deflate" without that wrapper is refused.
  const std::string gz = Gzip(text), zl = Deflate(text);
  const std::string cap(zjq::kMaxHttpResponse, 'z');
  // Makes one header line per call. Two calls in a row give two lines, which the transport must
  // read as one list in that order.
  auto te = [](const std::string& codings) { return "Transfer-Encoding: " + codings + "\r\n"; };
  auto ce = [](const std::string& codings) { return "Content-Encoding: " + codings + "\r\n"; };
  auto len = [](size_t n) { return "Content-Length: " + std::to_string(n) + "\r\n"; };
  // A gzip member ends with a 4-byte CRC and a 4-byte length, so the byte 8 from the end is the
  // first of the CRC. Flipping one bit there leaves the compressed data intact, and only the
  // checksum can reveal the error. The string is taken by value, so gz itself stays unchanged.
  auto badCrc = [](std::string g) {
    g[g.size() - 8] = static_cast<char>(g[g.size() - 8] ^ 1);
    return g;
  };
  struct Case {
    const char* name;
    std::string response;
    bool closes;  // the server closes the connection after the answer
    // The error of the POST; the GET after it must end with 0 in every row.
    int error;
    // Compared in every row, errors included, so "" here means that no part of the body may be
    // handed out.
    std::string body;
    bool kept;  // the next request comes on the same connection
  };
  // The size "10000000000000000005" is 2^76 + 5; in 64 bits it would wrap to 5, exactly the length
  // of "hello", so accepting it would go unnoticed without this row. Twenty digits with leading
  // zeros are fine, as their value is 11. A length beside chunked does not shorten the body, all
  // 11 bytes arrive despite the 3, but it costs the connection, as do bytes left over behind the
  // body. Cut by the close, a plain length yields what came, while chunked yields nothing.
  const Case cases[] = {
      // Transfer-coding lists.
      {"chunked", ok + te("chunked") + "\r\n" + chunks, false, 0, text, true},
      {"Chunked", ok + te("Chunked") + "\r\n" + chunks, false, 0, text, true},
      {"blanks around chunked", ok + te(" \tchunked ") + "\r\n" + chunks, false, 0, text, true},
      {"gzip, chunked", ok + te("gzip, chunked") + "\r\n" + Chunked(gz, 4), false, 0, text, true},
      {"X-GZIP,chunked", ok + te("X-GZIP,chunked") + "\r\n" + Chunked(gz, 100), false, 0, text,
       true},
      {"deflate , chunked", ok + te("deflate , chunked") + "\r\n" + Chunked(zl, 3), false, 0, text,
       true},
      {"lines gzip then chunked", ok + te("gzip") + te("chunked") + "\r\n" + Chunked(gz, 5), false,
       0, text, true},
      {"empty list elements", ok + te(", chunked ,") + "\r\n" + chunks, false, 0, text, true},
      {"gzip alone, to the close", ok + te("gzip") + "\r\n" + gz, true, 0, text, false},
      {"chunked, gzip", ok + te("chunked, gzip") + "\r\n" + Gzip(chunks), true, 5, "", false},
      {"lines chunked then gzip", ok + te("chunked") + te("gzip") + "\r\n" + chunks, false, 5, "",
       false},
      {"chunked twice", ok + te("chunked, chunked") + "\r\n" + chunks, false, 5, "", false},
      {"unknown coding", ok + te("br, chunked") + "\r\n" + chunks, false, 5, "", false},
      {"transfer coding identity", ok + te("identity") + len(11) + "\r\n" + text, false, 5, "",
       false},
      {"chunked with a parameter", ok + te("chunked;q=1") + "\r\n" + chunks, false, 5, "", false},
      {"no coding at all", ok + te(" , ") + len(11) + "\r\n" + text, false, 5, "", false},
      {"gzip, chunked over bytes that are not gzip", ok + te("gzip, chunked") + "\r\n" + chunks,
       false, 5, "", false},
      // Chunk-size lines.
      {"hex in any case",
       ok + te("chunked") + "\r\n" + Chunk("aB", std::string(0xab, 'h')) + "0\r\n\r\n", false, 0,
       std::string(0xab, 'h'), true},
      {"leading zeros, 20 digits",
       ok + te("chunked") + "\r\n" + Chunk("0000000000000000000b", text) + "0000\r\n\r\n", false, 0,
       text, true},
      {"extensions",
       ok + te("chunked") + "\r\n" + Chunk("5;name=value", "hello") +
           Chunk("6 ; a = \"b;c\"", " world") + "0;last\r\n\r\n",
       false, 0, text, true},
      {"empty size line", ok + te("chunked") + "\r\n" + Chunk("", "hello") + "0\r\n\r\n", false, 5,
       "", false},
      {"size ZZ", ok + te("chunked") + "\r\n" + Chunk("ZZ", "hello") + chunks, false, 5, "", false},
      {"size -5", ok + te("chunked") + "\r\n" + Chunk("-5", "hello") + chunks, false, 5, "", false},
      {"size behind a blank", ok + te("chunked") + "\r\n" + Chunk(" 5", "hello") + chunks, false, 5,
       "", false},
      {"size and text", ok + te("chunked") + "\r\n" + Chunk("5x", "hello") + chunks, false, 5, "",
       false},
      {"size of 20 hex digits",
       ok + te("chunked") + "\r\n" + Chunk("10000000000000000005", "hello") + chunks, false, 5, "",
       false},
      {"size past the body limit", ok + te("chunked") + "\r\n100001\r\n" + text, false, 5, "",
       false},
      {"no CRLF after the data", ok + te("chunked") + "\r\n" + "5\r\nhello6\r\n world\r\n0\r\n\r\n",
       false, 5, "", false},
      {"no last chunk", ok + te("chunked") + "\r\n" + Chunk("5", "hello"), true, 242, "", false},
      {"cut inside a chunk", ok + te("chunked") + "\r\n" + "6\r\nhel", true, 242, "", false},
      {"trailers, framing lines among them",
       ok + te("chunked") + "\r\n" + Chunk("b", text) + "0\r\nX-T: 1\r\n" + ce("gzip") +
           te("gzip") + "Content-Length: 2\r\n\r\n",
       false, 0, text, true},
      {"bytes behind the last chunk", ok + te("chunked") + "\r\n" + chunks + "junk", false, 0, text,
       false},
      // A length beside transfer codings.
      {"length 3, then chunked", ok + len(3) + te("chunked") + "\r\n" + chunks, false, 0, text,
       false},
      {"chunked, then length 3", ok + te("chunked") + len(3) + "\r\n" + chunks, false, 0, text,
       false},
      {"length and gzip alone", ok + len(5) + te("gzip") + "\r\n" + gz, true, 0, text, false},
      {"bytes behind the length", ok + len(5) + "\r\nhello world", false, 0, "hello", false},
      // Content codings.
      {"gzip", ok + ce("gzip") + len(gz.size()) + "\r\n" + gz, false, 0, text, true},
      {"GZIP chunked", ok + ce("GZIP") + te("chunked") + "\r\n" + Chunked(gz, 7), false, 0, text,
       true},
      {"deflate", ok + ce("deflate") + len(zl.size()) + "\r\n" + zl, false, 0, text, true},
      {"content coding identity", ok + ce("identity") + len(11) + "\r\n" + text, false, 0, text,
       true},
      {"gzip then deflate",
       ok + ce("gzip, deflate") + len(Deflate(gz).size()) + "\r\n" + Deflate(gz), false, 0, text,
       true},
      {"two gzip members", ok + ce("gzip") + len(2 * gz.size()) + "\r\n" + gz + gz, false, 0,
       text + text, true},
      {"gzip to the close", ok + ce("gzip") + "\r\n" + gz, true, 0, text, false},
      {"gzip, empty body", ok + ce("gzip") + len(0) + "\r\n", false, 0, "", true},
      {"gzip of the largest body", ok + ce("gzip") + len(Gzip(cap).size()) + "\r\n" + Gzip(cap),
       false, 0, cap, true},
      {"gzip of a body over the cap",
       ok + ce("gzip") + len(Gzip(cap + "z").size()) + "\r\n" + Gzip(cap + "z"), false, 5, "",
       false},
      {"unknown content coding", ok + ce("br") + len(11) + "\r\n" + text, false, 5, "", false},
      {"gzip with a bad checksum", ok + ce("gzip") + len(gz.size()) + "\r\n" + badCrc(gz), false, 5,
       "", false},
      {"gzip cut short",
       ok + ce("gzip") + len(gz.size() - 3) + "\r\n" + gz.substr(0, gz.size() - 3), false, 5, "",
       false},
      {"gzip cut short by the close", ok + ce("gzip") + "\r\n" + gz.substr(0, gz.size() - 3), true,
       5, "", false},
      {"gzip followed by other bytes", ok + ce("gzip") + len(gz.size() + 4) + "\r\n" + gz + "abcd",
       false, 5, "", false},
      {"deflate without its zlib wrapper",
       ok + ce("deflate") + len(http_seeds::RawDeflate(text).size()) + "\r\n" +
           http_seeds::RawDeflate(text),
       false, 5, "", false},
      {"more codings than taken", ok + ce("gzip, gzip, gzip, gzip, gzip") + len(11) + "\r\n" + text,
       false, 5, "", false},
      // A body cut short by the close.
      {"length cut short", ok + len(20) + "\r\n" + text, true, 242, text, false},
  };
  // Each row gets a server and a transport of its own, so no connection carries over from one row
  // to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptExchange e = PostThenGet(c.response, c.closes);
    EXPECT_EQ(e.error, c.error);
    EXPECT_TRUE(e.body == c.body) << e.body.size() << " bytes, not " << c.body.size();
    EXPECT_EQ(e.nextError, 0);
    EXPECT_EQ(e.nextBody, "next");
    // Checks both directions: a connection that should be reused and is not fails here, and so
    // does one that should be dropped but is used again.
    EXPECT_EQ(e.connections, c.kept ? 1 : 2);
  }
}

TEST(HttpTransport, StalledAnswerTimesOut) {
  loopback::Server server(1, [](loopback::Conn& c, int) {
    c.ReadHttpRequest();
    // Declares 10 bytes and sends 3, so the transport is left waiting for 7.
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    // Without this the script would return and the connection close, giving the error of a body
    // cut short and not a time-out.
    c.Hold();
  });
  CHttpTransport t;
  uint8_t body[1] = {7};
  std::string url = server.url("/s");
  ZjqDeviceInfo info = HttpDeviceInfo();
  info.m_nIoTimeout = 1000;
  ASSERT_EQ(t.Post(info, url.c_str(), body, 1, 0, nullptr, nullptr), 0);
  // Real progress first, until the body receive waits for the missing bytes.
  ASSERT_TRUE(Drive(
      [&] {
        // Status 4 alone is not enough, since it already holds while header lines are being
        // received. A length of 10, the declared one, shows that the header has been parsed, and a
        // busy socket shows that a receive is under way.
        return t.GetStatus(nullptr) == 4 && t.GetSocket()->IsBusy() && t.GetResponseLen() == 10;
      },
      [&] { t.HandleUpdate(0); }));
  // Time passes only as the frame time handed in, without sleeping: at 100 a step, ten steps add
  // up to the time-out of 1000. The bound of 200 steps ends the loop if no time-out comes.
  for (int i = 0; i < 200 && t.IsBusy(); ++i) t.HandleUpdate(100);
  EXPECT_EQ(t.GetError(), ICSocket::kErrTimeout);
  EXPECT_FALSE(t.GetSocket()->IsBusy());
  server.Stop();
}

// Header and trailer lines without end: the request ends as malformed once
// they pass the cap, even though every line is short.
TEST(HttpTransport, EndlessHeaderOrTrailerLinesAreCapped) {
  // No blank line ends these lines, so the transport cannot reach the end of the header or
  // trailer; only its cap can end the request.
  std::string lines;
  for (int i = 0; lines.size() <= zjq::kMaxHttpHeaderBytes + 1000; ++i)
    lines += "X-Line" + std::to_string(i) + ": " + std::string(90, 'y') + "\r\n";
  // The second answer has a valid header and a complete chunk, so its lines count as trailer lines
  // behind the last chunk.
  const std::string heads[] = {
      "HTTP/1.1 200 OK\r\n" + lines,
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk("3", "xyz") + "0\r\n" + lines,
  };
  for (const std::string& head : heads) {
    loopback::Server server(1, [&](loopback::Conn& c, int) {
      c.ReadHttpRequest();
      c.Write(head);
      // Keeps the connection open, so that the error comes from the cap and not from the server's
      // close.
      c.Hold();
    });
    CHttpTransport t;
    std::string url = server.url("/h");
    ASSERT_EQ(t.Get(HttpDeviceInfo(), url.c_str(), 0, nullptr), 0);
    ASSERT_TRUE(DriveHttp(t));
    EXPECT_EQ(t.GetError(), CHttpTransport::kErrMalformed);
    server.Stop();
  }
  // Right at the cap in all is still a response.
  std::string fits;
  const std::string status = "HTTP/1.1 200 OK\r\n", end = "Content-Length: 2\r\n\r\n";
  // A filler line is 8 + 90 + 2 = 100 bytes, and the loop adds one as long as another 100 fit.
  // What is left after it is less than 100 bytes.
  while (status.size() + fits.size() + end.size() + 100 <= zjq::kMaxHttpHeaderBytes)
    fits += "X-Fill: " + std::string(90, 'z') + "\r\n";
  // "X-Last: " and the CRLF take 10 bytes, so the letters fill what remains less 10: with 46 bytes
  // left, 36 letters. The remainder must be at least 10, as the subtraction is unsigned.
  fits +=
      "X-Last: " +
      std::string(zjq::kMaxHttpHeaderBytes - status.size() - fits.size() - end.size() - 10, 'w') +
      "\r\n";
  // Guards the arithmetic above: a header even one byte short would no longer test the limit
  // itself.
  ASSERT_EQ(status.size() + fits.size() + end.size(), zjq::kMaxHttpHeaderBytes);
  EXPECT_EQ(PostOnce(status + fits + end + "ok").body, "ok");
}

// A server that sends one header line, or two body bytes, each time the test
// lets it. Every socket receive gets a byte before its own time-out; the
// request's time-out ends it all the same.
TEST(HttpTransport, TricklingServerMeetsTheRequestTimeout) {
  // Both steps stay below the socket's time-out of 1000 set further down, so that time-out alone
  // would not end either case.
  struct Case {
    const char* name;
    std::string first;  // sent at once
    std::string piece;  // then one per step
    int stepMs;         // frame time of a step
  } cases[] = {
      {"a header line per step", "HTTP/1.1 200 OK\r\n", "X-Slow: 1\r\n", 100},
      {"two body bytes per step", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "ab", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // m guards allowed, written and stop, which the test and the server's thread share. All of
    // them are declared before the server, so they still exist when its destructor joins the
    // thread.
    std::mutex m;
    std::condition_variable cv;
    // allowed is the number of pieces the test has released, written the number the server has
    // sent; the test waits until both are equal before it steps the transport.
    int allowed = 0, written = 0;
    bool stop = false;
    loopback::Server server(1, [&](loopback::Conn& conn, int) {
      conn.ReadHttpRequest();
      conn.Write(c.first);
      for (int n = 0;; ++n) {
        std::unique_lock<std::mutex> lock(m);
        // Piece n goes out once allowed exceeds n, so the first needs allowed to be 1. If nothing
        // is released within kWaitMs or stop is set, the script returns and the connection closes.
        if (!cv.wait_for(lock, std::chrono::milliseconds(loopback::kWaitMs),
                         [&] { return stop || allowed > n; }) ||
            stop)
          return;
        // The lock is not held during the write, so a send that blocks cannot keep the test from
        // taking m.
        lock.unlock();
        conn.Write(c.piece);
        lock.lock();
        ++written;
        cv.notify_all();
      }
    });
    CHttpTransport t;
    ZjqDeviceInfo info = HttpDeviceInfo();
    info.m_nIoTimeout = 1000;
    info.m_nRequestTimeout = 3000;
    std::string url = server.url("/t");
    ASSERT_EQ(t.Get(info, url.c_str(), 0, nullptr), 0);
    // Lets the transport take in the part sent at once, until a receive is waiting for the first
    // slow piece. No frame time is used up before the steps begin.
    ASSERT_TRUE(Drive([&] { return t.GetStatus(nullptr) == 4 && t.GetSocket()->IsBusy(); },
                      [&] { t.HandleUpdate(0); }));
    int steps = 0;
    for (; steps < 200 && t.IsBusy(); ++steps) {
      {
        std::unique_lock<std::mutex> lock(m);
        ++allowed;
        cv.notify_all();
        // By now the piece has been handed to the kernel, so the step's frame time does not run
        // against a receive that has nothing to read.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::milliseconds(loopback::kWaitMs),
                                [&] { return written == allowed; }));
      }
      // The piece waits in the socket: one update takes it, the next asks for more.
      t.HandleUpdate(c.stepMs);
      // Asks for the next piece without adding time, so that only the call before it counts toward
      // the limits.
      t.HandleUpdate(0);
    }
    EXPECT_FALSE(t.IsBusy());
    EXPECT_EQ(t.GetError(), ICSocket::kErrTimeout);
    // One step over the limit of 3000 is allowed, as the time-out can only show at the end of a
    // step: at most 31 steps of 100, or 7 of 500.
    EXPECT_LE(steps * c.stepMs, 3000 + c.stepMs);
    {
      std::lock_guard<std::mutex> lock(m);
      // Server::Stop() wakes a script through its pipe, which a wait on cv does not notice.
      // Without this flag and the notify, the join could last until kWaitMs runs out.
      stop = true;
      cv.notify_all();
    }
    server.Stop();
  }
}

// Each refused call returns 1 at once and leaves the transport idle. A space or line break in the
// URL would break up the request line, and a line break in the agent or content type would start a
// header line of its own.
TEST(HttpTransport, RefusesWhatWouldBreakTheRequest) {
  CHttpTransport t;
  uint8_t body[1] = {1};
  ZjqDeviceInfo info = HttpDeviceInfo();
  EXPECT_EQ(t.Send(info, nullptr, body, 1, 0, nullptr, nullptr), 1);
  EXPECT_EQ(t.Post(info, "127.0.0.1:1/p", nullptr, 1, 0, nullptr, nullptr), 1);
  EXPECT_EQ(t.Post(info, "127.0.0.1:1/p", body, 0, 0, nullptr, nullptr), 1);
  EXPECT_EQ(t.Post(info, "127.0.0.1:1/p q", body, 1, 0, nullptr, nullptr), 1);
  EXPECT_EQ(t.Post(info, "127.0.0.1:1/p\r\nX: y", body, 1, 0, nullptr, nullptr), 1);
  EXPECT_EQ(t.Post(info, "127.0.0.1:1/p", body, 1, 0, "agent\r\nX-Injected: 1", nullptr), 1);
  EXPECT_EQ(t.Post(info, "127.0.0.1:1/p", body, 1, 0, nullptr, "text/plain\n"), 1);
  // 99999 does not fit a 16-bit port, whose largest value is 65535.
  EXPECT_EQ(t.Post(info, "127.0.0.1:99999/p", body, 1, 0, nullptr, nullptr), 1);
  EXPECT_FALSE(t.IsBusy());
  // Spaces are fine in header values.
  ASSERT_EQ(t.Post(info, "127.0.0.1:1/p", body, 1, 0, "My Agent", "text/plain; charset=utf-8"), 0);
  EXPECT_TRUE(t.IsBusy());
  // Cancel leaves the transport as if nothing had been sent: idle, status 0 and no response
  // pointer. No HandleUpdate runs before it, so nothing needs to listen on port 1.
  t.Cancel();
  EXPECT_FALSE(t.IsBusy());
  EXPECT_EQ(t.GetStatus(nullptr), 0);
  EXPECT_EQ(t.GetResponsePtr(), nullptr);
}

TEST(HttpTransport, ParseUrl) {
  struct Case {
    const char* url;
    int result;
    const char* host;
    // Without a port the result is 80. A colon without digits, as in "h:/p", gives 0 and still
    // succeeds.
    uint16_t port;
    const char* path;
  } cases[] = {
      {"x://host:8080", 0, "host", 8080, ""},
      {"host/a:b", 0, "host", 80, "/a:b"},
      {"host", 0, "host", 80, ""},
      {"http://h:81/p/q", 0, "h", 81, "/p/q"},
      {"h:/p", 0, "h", 0, "/p"},
      {"h:65535", 0, "h", 65535, ""},
      {"h:65536/p", 1, "", 80, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CStrChar host, path;
    // Starts at 1, a value no row expects, so each row shows that ParseUrl writes the port. That
    // includes the refused 65536, which leaves 80 and empty strings.
    uint16_t port = 1;
    EXPECT_EQ(CVorlinkUtil::ParseUrl(c.url, host, port, path), c.result);
    // A CStrChar may hold a null pointer for an empty string, which EXPECT_STREQ would not count
    // as equal to "".
    EXPECT_STREQ(host.m_pData != nullptr ? host.m_pData : "", c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_STREQ(path.m_pData != nullptr ? path.m_pData : "", c.path);
  }
  CStrChar host, path;
  uint16_t port = 0;
  // For a null URL only the result is checked, not what the outputs hold.
  EXPECT_EQ(CVorlinkUtil::ParseUrl(nullptr, host, port, path), 1);
}

}  // namespace
