// Online services: small request objects that turn a call into the payload of
// one packet, send it through the shared packet layer (CVorlink) and turn the
// response payload into a result object (CNetData). One request is in flight
// at a time across all services sharing a CVorlink; the owner calls the
// service's HandleUpdate once a frame while it is busy.
#ifndef VAYLO_CNETAPI_H
#define VAYLO_CNETAPI_H

#include <stdint.h>
#include <wchar.h>

#include "CLinkList.h"
#include "ZjqTypes.h"

class CVorlink;
class CArrayInputStream;
class CArrayOutputStream;

class CNetData {
 public:
  CNetData() {}
  virtual ~CNetData() {}

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  ZjqRequest GetRequestType() const { return m_nRequestType; }
  ZjqResponse GetResponseType() const { return m_nResponseType; }
  void SetRequestType(ZjqRequest type) { m_nRequestType = type; }
  void SetResponseType(ZjqResponse type) { m_nResponseType = type; }

 protected:
  ZjqRequest m_nRequestType = 0;
  ZjqResponse m_nResponseType = 0;

 private:
  CNetData(const CNetData&) = delete;
  CNetData& operator=(const CNetData&) = delete;
};

class CNetAPI {
 public:
  enum : int {
    kErrBusy = -1,
    kErrBadArgument = 1,
    kErrNoMemory = 2,
    kErrNoScores = 3,
    kErrMalformed = 5,
  };

  CNetAPI() { m_url[0] = 0; }
  virtual ~CNetAPI();

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // A new result object for the current response (the base: a plain CNetData).
  virtual CNetData* CreateDataInstance();
  // Fills the result object from the payload; the base reads nothing.
  virtual int ParseResponseData(CArrayInputStream& in);
  // Whether a response of this type carries no payload at all (an empty
  // payload is then accepted).
  virtual bool ResponseHasNoPayload(ZjqResponse type) const;

  void SetVorlink(CVorlink* vorlink) { m_pVorlink = vorlink; }
  // URL or template (with one integer conversion) of at most 99 characters;
  // a longer one is refused (1) and leaves the setting empty, as a null does.
  int SetServerURL(const char* url, uint8_t isTemplate);
  void SetServerID(uint8_t id) { m_nServerId = id; }
  void SetProtocol(eVorlinkProtocol protocol) { m_nProtocol = protocol; }
  void SetMaxTries(int tries) { m_nMaxTries = tries; }
  void SetKeepAlive(uint8_t keepAlive) { m_bKeepAlive = keepAlive; }

  bool IsBusy() const { return m_nState == 1; }
  int GetError() const { return m_nError; }
  CNetData* GetResponsePtr() const { return m_pResponseData; }
  CNetData* DetachResponse();
  bool CanSendRequest() const;
  int SendRequest();
  int Resend() { return SendRequest(); }
  void HandleUpdate(int elapsedMs);
  void HandleResponse();
  // Step of HandleResponse after the packet layer succeeded: the payload
  // (from 2 x packet byte 1 to the end) through the service's parser into a
  // new result object. Answers the error.
  int ParseResponsePacket(const uint8_t* packet, int length, ZjqResponse type);
  void Cancel();
  void ResetForNextRequest(uint8_t clearRequest);
  void ClearRequestData();
  void ClearResponseData();
  static int ParseOtherData(sDataBlock& block, CArrayInputStream& in);
  // Common ending of every parser: the parser's error, else 0 only when the
  // stream is intact and fully read, else 5.
  static int FinishParse(CArrayInputStream& in, int parsed);

  const uint8_t* GetPayload() const { return m_pPayload; }
  int GetPayloadLen() const { return m_nPayloadLen; }
  ZjqRequest GetRequestType() const { return m_nRequestType; }

 protected:
  // -1 unless a request can be sent; otherwise drops the previous request
  // and result and answers 0.
  int BeginRequest();
  // Allocates the payload of exactly size bytes and opens out on it: 1 when
  // size is 0 or above 65,535, 2 without memory.
  int AllocPayload(uint64_t size, CArrayOutputStream& out);
  // 5 unless out holds exactly the payload; else stores the types and sends.
  int SendPayload(CArrayOutputStream& out, ZjqRequest type, ZjqResponse expected);
  // The three steps above with a payload written by write(NetPayloadWriter&):
  // kErrBadArgument after BeginRequest unless argsOk; 5 when a write fails.
  template <typename Write>
  int SendRequest(uint64_t size, ZjqRequest type, ZjqResponse expected, Write write,
                  bool argsOk = true);

  CVorlink* m_pVorlink = nullptr;
  char m_url[zjq::kUrlBufferSize];
  uint8_t m_bUrlIsTemplate = 0;
  uint8_t m_nServerId = 0;
  eVorlinkProtocol m_nProtocol = kVorlinkHttp;
  int m_nMaxTries = 3;
  uint8_t m_bKeepAlive = 0;
  ZjqRequest m_nRequestType = 0;
  uint8_t* m_pPayload = nullptr;
  int m_nPayloadLen = 0;
  uint8_t* m_pOptHeader = nullptr;
  int m_nOptHeaderLen = 0;
  ZjqResponse m_nExpectedType = 0;
  ZjqResponse m_nResponseType = 0;
  CNetData* m_pResponseData = nullptr;
  uint32_t m_nState = 0;
  int m_nError = 0;

 private:
  CNetAPI(const CNetAPI&) = delete;
  CNetAPI& operator=(const CNetAPI&) = delete;
};

// A pending score; its texts are copies the entry owns.
class CNetHighscoreSubmission : public CLinkListNode {
 public:
  CNetHighscoreSubmission() {}
  ~CNetHighscoreSubmission() override;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  uint8_t m_nTable = 0;
  wchar_t* m_pszName = nullptr;
  int32_t m_nScore = 0;
  wchar_t* m_pszExtra = nullptr;
};

class CNetHighscoreData : public CNetData {
 public:
  ~CNetHighscoreData() override;

  int GetTableCount() const;
  int GetTableID(int position) const;
  int FindTable(uint8_t id) const;
  const int32_t* GetScores(uint8_t id) const;
  wchar_t* const* GetNames(uint8_t id) const;
  // The table's valid count (entries before the first empty slot), -1 when absent.
  int GetTableSize(uint8_t id) const;
  static int IsDescending(uint8_t id) { return (id & 0x80) == 0 ? 1 : 0; }
  const sDataBlock& GetBlock() const { return m_block; }

  // Response 87.
  uint8_t m_nTableCount = 0;
  uint8_t* m_pTableIds = nullptr;
  uint8_t* m_pTableSizes = nullptr;
  uint8_t* m_pValidCounts = nullptr;
  int32_t** m_ppScores = nullptr;
  wchar_t*** m_pppNames = nullptr;
  // Other responses but 80: the whole payload.
  sDataBlock m_block = {0, nullptr};
};

class CNetHighscore : public CNetAPI {
 public:
  enum : uint32_t {
    kRequestQuery = 88,
    kResponseTables = 87,
    kRequestSubmit = 90,
    kResponseAck = 80
  };
  static constexpr const wchar_t* cszXXX = L"xxx";
  static constexpr int kMaxSubmissions = 255;

  ~CNetHighscore() override;

  CNetData* CreateDataInstance() override;
  int ParseResponseData(CArrayInputStream& in) override;
  bool ResponseHasNoPayload(ZjqResponse type) const override { return type == kResponseAck; }

  int QueryServer(uint8_t what);
  // The texts are copied. -1 while a request cannot be sent, 1 for table 0,
  // 2 without memory.
  int AddScore(uint8_t table, const wchar_t* name, int32_t score, const wchar_t* extra);
  // -1, 3 without pending entries, 1 for more than 255 entries or a payload
  // above 65,535 bytes (the entries stay), else the send result.
  int SubmitScores();
  void FreeScores();
  int PendingCount() const { return m_scores.Count(); }

 private:
  int ParseAnonScoreData(CArrayInputStream& in, CNetHighscoreData& data);

  CLinkList m_scores;
};

#endif  // VAYLO_CNETAPI_H
