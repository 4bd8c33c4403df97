// The packet layer of the online services: request packets (an 18-byte
// header, an optional header, a payload) with their message authentication
// code, sent over HTTP (as a POST body) or the raw packet transport, retried
// after connection failures, and the header of the response checked.
//
// Packets travel in the clear: the MAC only ties a packet to the shared start
// value and the device's MAC text. The start value is a setting of the packet
// layer (CVorlink::SetMacStartValue; default kDefaultMacStartValue); neither
// it nor the MAC password is ever logged.
#ifndef VAYLO_CVORLINK_H
#define VAYLO_CVORLINK_H

#include <stdint.h>
#include <wchar.h>

#include "CHttpTransport.h"
#include "CSingleton.h"
#include "CStrChar.h"
#include "ZjqTypes.h"

class ICSocket;
class CArrayInputStream;
class CArrayOutputStream;

class CVorlinkUtil {
 public:
  // Start value of the MAC chain unless the packet layer is given another.
  static constexpr uint32_t kDefaultMacStartValue = 0x5EED1E57;

  // One-at-a-time hash seeded with seed over the key bytes, then the data
  // bytes, each taken as a signed byte; width 4: 32 bits, 2: folded to 16,
  // other: folded to 8.
  static uint32_t SimpleHash(uint32_t seed, const int8_t* key, int keyLen, const int8_t* data,
                             int dataLen, int width);
  // 16-bit MAC over up to three parts (null or empty parts are skipped).
  static uint16_t CalculateMAC(const char* password, int passwordLen, const uint8_t* part1,
                               int len1, const uint8_t* part2, int len2, const uint8_t* part3,
                               int len3, uint32_t startValue = kDefaultMacStartValue);
  // Fills out[0..7] with the MAC password derived from six numbers and a text.
  static void CalcMacPassword(char* out, int n1, int n2, int n3, int n4, int n5, int n6,
                              const char* text, uint32_t startValue = kDefaultMacStartValue);
  static int GetSizeOfOptHdrDisplayInfo() { return 8; }
  // The display-information optional header: 2, 8, target width and height
  // (16-bit), 16, the standard control width. Without a graphics device or
  // core the numbers are 0.
  static void WriteOptHdrDisplayInfo(CArrayOutputStream& out);
  static void FreeDataBlockData(sDataBlock& block);
  // size bytes of the stream into a new block: 0, 2 (memory) or 5 (short).
  static int ReadSerializedBlock(sDataBlock& block, CArrayInputStream& in, uint32_t size);
  // A 16-bit length, then that many bytes.
  static int ParseSerializedBlock(sDataBlock& block, CArrayInputStream& in);
  // A 16-bit byte count and modified UTF-8 into a new wide text (null for 0).
  static int ParseJMUTFBlock(wchar_t*& text, CArrayInputStream& in);
  // Scrambles two texts of at most 255 characters each into one block.
  static int MakeObfuscatedStrings(sDataBlock& block, const wchar_t* a, const wchar_t* b);
  // Splits a URL into host, port (80 unless given) and path. 1 for a null URL
  // or a port above 65,535, else 0.
  static int ParseUrl(const char* url, CStrChar& host, uint16_t& port, CStrChar& path);
  // 1 when text is a URL template holding exactly one integer conversion
  // (%d, %i, %u, %x or %X with optional flags, width and precision digits)
  // and otherwise only "%%".
  static int IsValidUrlTemplate(const char* text);
};

// Raw packet transport: the packet written unchanged, the response read as a
// 4-byte header that gives its size, then the rest.
class CZjqTransport : public CSocketTransport {
 public:
  enum State : uint32_t {
    kIdle = 0,
    kReady = 1,
    kConnecting = 2,
    kSending = 3,
    kReceivingHeader = 4,
    kReceivingRest = 5,
    kFinished = 6,
    kDone = 7,
  };

  CZjqTransport();
  ~CZjqTransport() override;

  // -1 busy, 1 missing URL or packet (or a port above 65,535), else 0.
  int Send(const ZjqDeviceInfo& info, const char* url, uint8_t* packet, uint32_t length,
           uint8_t keepAlive);
  void HandleUpdate(int elapsedMs);
  void ResetForNextRequest() override;

 private:
  int GetStepStatus(uint32_t* percent) const override;
  void ReceiveRest();

  uint8_t* m_pRequest = nullptr;
  uint32_t m_nRequestLen = 0;
  uint8_t m_header[4] = {0, 0, 0, 0};
  uint32_t m_nReceived = 0;
};

class CVorlink : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x00163824;
  static constexpr int kDefaultTries = 3;

  enum : int {
    kErrBadArgument = 1,
    kErrNoMemory = 2,
    kErrMalformed = 5,
    kErrServer = 7,
  };

  CVorlink();
  ~CVorlink() override;

  static const char* GetVersionStringPtr() { return "Vorlink Library Version: 1.2.0.0"; }
  static uint32_t GetVersionNumber() { return 0x01010000; }

  void SetZjqDeviceInfo(const ZjqDeviceInfo& info) { m_deviceInfo = info; }
  // The shared start value of the MAC chain (both ends must agree).
  void SetMacStartValue(uint32_t value) { m_nMacStartValue = value; }

  // Starts a request: -1 busy; 1 bad arguments (missing URL or payload, a
  // payload above 65,535 bytes, an optional header that does not match its
  // length, is odd or too long for the header-length byte, a URL or formatted
  // template over 99 characters, a template that is not exactly one integer
  // conversion); 2 no memory; 5 packet not writable; else the transport's
  // refusal or 0.
  int SendPacketSync(eVorlinkProtocol protocol, ZjqRequest request, ZjqResponse expected,
                     const char* url, uint8_t urlIsTemplate, uint8_t serverId, uint8_t keepAlive,
                     int maxTries, const uint8_t* optHeader, int optHeaderLen,
                     const uint8_t* payload, int payloadLen);
  void HandleUpdate(int elapsedMs);
  bool IsBusy() const { return m_nState == 1; }
  int GetStatus(int* percent) const;
  int GetError() const { return IsBusy() ? -1 : m_nError; }
  int GetSocketError() const { return m_nSocketError; }
  uint32_t GetResponseType() const { return m_nResponseType; }
  uint8_t* GetResponsePtr() const { return m_pResponse; }
  int GetResponseLen() const { return m_nResponseLen; }
  uint8_t* DetachResponse();
  void ClearResponse();
  void Cancel();
  void ResetForNextRequest();
  static void FreeDataBlockData(sDataBlock& block) { CVorlinkUtil::FreeDataBlockData(block); }
  // 1 bad arguments, 5 shorter than its count word, else 0 (the text is
  // written only when the block is exactly the count plus 2 bytes).
  static int GetErrorMessageText(const sDataBlock& block, wchar_t* text, int capacity);

  // Transports, for status and tests.
  CZjqTransport& Zjq() { return m_zjq; }
  CHttpTransport& Http() { return m_http; }
  const char* GetUrl() const { return m_url; }

 private:
  void HandleResponse();
  int StartTransport();

  ZjqDeviceInfo m_deviceInfo;
  CZjqTransport m_zjq;
  CHttpTransport m_http;
  uint32_t m_nState = 0;
  int m_nError = 0;
  int m_nSocketError = 0;
  char m_url[zjq::kUrlBufferSize];
  uint8_t* m_pPacket = nullptr;
  uint32_t m_nPacketLen = 0;
  eVorlinkProtocol m_nProtocol = kVorlinkZjq;
  uint8_t m_bKeepAlive = 0;
  int m_nTriesLeft = 0;
  uint32_t m_nExpectedType = 0;
  uint32_t m_nResponseType = 0;
  uint8_t* m_pResponse = nullptr;
  int m_nResponseLen = 0;
  uint32_t m_nMacStartValue = CVorlinkUtil::kDefaultMacStartValue;
};

#endif  // VAYLO_CVORLINK_H
