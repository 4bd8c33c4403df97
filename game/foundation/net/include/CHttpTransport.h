// HTTP/1.1 client for one request at a time (GET, or POST with a body) over
// one engine socket. Send only prepares the request; HandleUpdate, called once
// a frame, does the work. Responses come with a Content-Length, chunked, or
// with neither and end when the server closes the connection; either way they
// end up in one response buffer (at most zjq::kMaxHttpResponse). Transfer and
// content codings of gzip and deflate are undone (the decoded body is bounded
// by the same cap); any other coding, or a framing that cannot be read
// unambiguously, fails the request as malformed.
#ifndef VAYLO_CHTTPTRANSPORT_H
#define VAYLO_CHTTPTRANSPORT_H

#include <stdint.h>

#include "CLinkList.h"
#include "CSocketTransport.h"
#include "CStrChar.h"
#include "ZjqTypes.h"

// One received chunk of a chunked response, kept until the last one arrives.
class CHttpDataChunk : public CLinkListNode {
 public:
  CHttpDataChunk() {}
  ~CHttpDataChunk() override;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  uint8_t* m_pData = nullptr;
  uint32_t m_nSize = 0;
  uint32_t m_nFilled = 0;
};

class CHttpTransport : public CSocketTransport {
 public:
  static constexpr const char* cszUserAgentDefault = "Zemra Native";
  static constexpr const char* cszContentTypeDefault = "application/octet-stream";
  static constexpr uint32_t kBufferSize = 1024;
  // Content codings an answer may list; transfer codings, one more (chunked).
  static constexpr uint32_t kMaxCodings = 4;

  enum : int {
    kErrBadArgument = 1,
    kErrNoMemory = 2,
    kErrStatus = 4,
    kErrMalformed = 5,
  };

  enum State : uint32_t {
    kIdle = 0,
    kReady = 1,
    kConnecting = 2,
    kSendingHeader = 3,
    kSendingBody = 4,
    kFirstReceive = 5,
    kReadingHeader = 6,
    kReadingBody = 7,
    kChunkHeader = 8,
    kChunkData = 9,
    kChunkFooter = 10,
    kTrailer = 11,
    kFinished = 12,
    kDone = 13,
  };

  CHttpTransport();
  ~CHttpTransport() override;

  // -1 while busy; 1 for a missing URL, or a URL, user agent or content type
  // that would break the request (a URL with a space or control character, a
  // user agent or content type with a control character); else 0.
  int Send(const ZjqDeviceInfo& info, const char* url, uint8_t* body, uint32_t bodyLen,
           uint8_t keepAlive, const char* userAgent, const char* contentType);
  // 1 unless both body and length are non-zero; else Send.
  int Post(const ZjqDeviceInfo& info, const char* url, uint8_t* body, uint32_t bodyLen,
           uint8_t keepAlive, const char* userAgent, const char* contentType);
  int Get(const ZjqDeviceInfo& info, const char* url, uint8_t keepAlive, const char* userAgent);
  void HandleUpdate(int elapsedMs);
  void ResetForNextRequest() override;
  uint32_t GetStatusCode() const { return m_nStatusCode; }

 private:
  int GetStepStatus(uint32_t* percent) const override;
  bool EndsAtPeerClose() const override { return m_nState == kReadingBody && m_bToClose != 0; }
  void ReceiveMore();
  void ReceiveWhole();
  void ParseResponseHeader();
  int ParseHTTPHeaderLine(const char* line);
  // Adds the codings of one Transfer-Encoding or Content-Encoding value.
  void AddCodings(const char* value, size_t length, bool transfer);
  // After the header block: decides how the body is framed and starts it.
  void BeginBody();
  // The raw body is whole: undoes its codings and finishes the request.
  void FinishBody();
  void ReceiveResponse();
  // A body without a length: received into a growing response buffer until
  // the peer closes the connection.
  void ReceiveToClose();
  // One step of the request (HandleUpdate's work before its length check).
  void Advance(int elapsedMs);
  void ParseChunkHeader();
  void ParseChunkData();
  void ParseChunkFooter();
  void ConsumeBuffer(uint32_t count);
  int CreateResponseFromChunkedData();
  void FreeChunks();

  CStrChar m_path;
  CStrChar m_header;
  uint8_t* m_pBody = nullptr;
  uint32_t m_nBodyLen = 0;
  uint32_t m_nStatusCode = 0;
  uint8_t m_bChunked = 0;
  uint8_t m_bHaveLength = 0;    // a Content-Length line was read (its value may be 0)
  uint8_t m_bToClose = 0;       // the body runs to the close of the connection
  uint32_t m_nResponseCap = 0;  // bytes of the response buffer while it grows
  CLinkList m_chunks;
  uint32_t m_nChunkedTotal = 0;
  char m_buffer[kBufferSize + 1];
  uint32_t m_nBuffered = 0;
  uint32_t m_nHeaderBytes = 0;  // header and trailer line bytes read, CRLFs included
  // Codings in the order they were applied: transfer codings, chunked
  // included, as listed; content codings as listed, identity left out.
  uint8_t m_transferCodings[kMaxCodings + 1] = {};
  uint8_t m_nTransferCodings = 0;
  uint8_t m_contentCodings[kMaxCodings] = {};
  uint8_t m_nContentCodings = 0;
  uint8_t m_bHaveTransferEncoding = 0;  // a Transfer-Encoding line was read
  uint8_t m_bBadCoding = 0;             // a coding we cannot undo, or more than we take
};

#endif  // VAYLO_CHTTPTRANSPORT_H
