// HTTP/1.1 answers of our own, built piece by piece: the HTTP fuzz target's
// seeds and the transport tests' answers. Codings are made with zlib.
#ifndef VAYLO_NET_FUZZ_HTTP_SEED_ANSWERS_H
#define VAYLO_NET_FUZZ_HTTP_SEED_ANSWERS_H

#include <zlib.h>

#include <string>
#include <vector>

namespace http_seeds {

// `bytes` compressed by zlib as one stream: windowBits 15 + 16 gives a gzip
// member, 15 the zlib format of the deflate coding, -15 raw deflate data.
inline std::string Compress(const std::string& bytes, int windowBits) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::string();
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return result == Z_STREAM_END ? out : std::string();
}
inline std::string Gzip(const std::string& bytes) { return Compress(bytes, 15 + 16); }
inline std::string Deflate(const std::string& bytes) { return Compress(bytes, 15); }
inline std::string RawDeflate(const std::string& bytes) { return Compress(bytes, -15); }

// One chunk: its size line (hexadecimal, maybe with an extension) and data.
inline std::string Chunk(const std::string& sizeLine, const std::string& data) {
  return sizeLine + "\r\n" + data + "\r\n";
}
// `bytes` in chunks of at most `piece` bytes, then the last chunk and the
// empty line that ends the (absent) trailer.
inline std::string Chunked(const std::string& bytes, size_t piece) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const std::string data = bytes.substr(at, piece);
    std::string size;
    for (size_t n = data.size(); n > 0; n /= 16) size.insert(size.begin(), kHex[n % 16]);
    out += Chunk(size, data);
  }
  return out + "0\r\n\r\n";
}

inline std::string Ok(const std::string& headerLines) {
  return "HTTP/1.1 200 OK\r\n" + headerLines + "\r\n";
}
inline std::string Length(size_t n) { return "Content-Length: " + std::to_string(n) + "\r\n"; }

inline std::vector<std::string> SeedAnswers() {
  const std::string text = "hello, hello, hello world";
  const std::string gz = Gzip(text), zl = Deflate(text);
  return {
      Ok(Length(text.size())) + text,
      Ok("Server: s\r\n") + text,
      Ok("Transfer-Encoding: chunked\r\n") + Chunked(text, 7),
      Ok("transfer-encoding:  Chunked \r\n") + Chunk("00004;ext=1", "abcd") +
          Chunk("A ; name=\"v\"", "0123456789") + "0\r\nX-Trailer: t\r\n\r\n",
      Ok("Transfer-Encoding: gzip, chunked\r\n") + Chunked(gz, 9),
      Ok("Transfer-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n") + Chunked(zl, 64),
      Ok("Content-Encoding: gzip\r\n" + Length(gz.size())) + gz,
      Ok("Content-Encoding: identity, deflate\r\n" + Length(zl.size())) + zl,
      Ok("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n") + Chunked(gz + gz, 16),
      Ok("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n") + Chunked(text, 5),
      Ok("Transfer-Encoding: x-gzip\r\n") + gz,
      "HTTP/1.1 404 Not Found\r\n" + Length(2) + "\r\nno",
  };
}

}  // namespace http_seeds

#endif  // VAYLO_NET_FUZZ_HTTP_SEED_ANSWERS_H
