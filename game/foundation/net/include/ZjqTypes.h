// Types shared by the transports, the packet layer and the online services.
#ifndef VAYLO_ZJQTYPES_H
#define VAYLO_ZJQTYPES_H

#include <stdint.h>

// Device description and connection settings handed to the packet layer.
struct ZjqDeviceInfo {
  int32_t m_nHeaderWord2;
  int32_t m_nHeaderByte1;
  int32_t m_nHeaderByte2;
  int32_t m_nHeaderByte3;
  int32_t m_nHeaderWord1;
  int32_t m_nHeaderByte4;
  uint32_t m_nIoTimeout;       // ms for each socket send and receive
  uint32_t m_nConnectTimeout;  // ms for a connect
  const char* m_pszMacText;    // hashed into the MAC password; not owned
  int32_t m_nHeaderFlagA;
  int32_t m_nHeaderFlagBits;
  int32_t m_nHeaderFlagB;
  // ms for a whole request, from the connect to the last byte of the answer,
  // however the peer spreads its bytes; 0: zjq::kDefaultRequestTimeout.
  uint32_t m_nRequestTimeout;
};

// Request and response type numbers (one byte on the wire). The services
// list the values they use.
typedef uint32_t ZjqRequest;
typedef uint32_t ZjqResponse;

// 1 is HTTP; every other value is the raw packet transport.
enum eVorlinkProtocol : int32_t { kVorlinkZjq = 0, kVorlinkHttp = 1 };

// A length-prefixed piece of a response; the holder frees the bytes with
// CVorlinkUtil::FreeDataBlockData.
struct sDataBlock {
  uint32_t m_nLength;
  uint8_t* m_pData;
};

namespace zjq {
// Largest response body the HTTP transport accepts (Content-Length or the sum
// of the chunks). A response packet is at most 2 x 255 + 65,535 bytes.
constexpr uint32_t kMaxHttpResponse = 1u << 20;
// Most bytes of header lines, and of trailer lines after the last chunk, the
// HTTP transport reads for one request.
constexpr uint32_t kMaxHttpHeaderBytes = 32u << 10;
// Time allowed for a whole request when the device information sets none.
constexpr uint32_t kDefaultRequestTimeout = 60000;
// Request URLs, formatted templates included, hold at most this many characters.
constexpr int kMaxUrlLength = 99;
constexpr int kUrlBufferSize = kMaxUrlLength + 1;
constexpr uint32_t kHeaderSize = 18;
// Wire limits of the packet header and of 16-bit length fields.
constexpr uint32_t kMaxPayload = 0xFFFF;
constexpr uint32_t kMaxOptHeader = 255 * 2 - kHeaderSize;
}  // namespace zjq

#endif  // VAYLO_ZJQTYPES_H
