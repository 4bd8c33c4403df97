// Game-room, messaging, statistics, buddy and resource services over the
// online service base. Arguments are numbers whose meaning is the server's.
#ifndef VAYLO_CNETSERVICES_H
#define VAYLO_CNETSERVICES_H

#include <stdint.h>
#include <wchar.h>

#include "CNetAPI.h"

struct RoomStatusInfo {
  uint32_t m_nFirst;
  uint32_t m_nSecond;
  uint8_t m_nTwoBits;
  uint8_t m_bFlag;
  sDataBlock m_first;
  sDataBlock m_second;
};

struct RoomTypeInfo {
  int32_t m_nType;
  wchar_t* m_pszName;
};

struct RoomSummaryInfo {
  uint32_t m_nNumber;
  uint16_t m_nFirst;
  uint16_t m_nSecond;
};

struct BuddyInfo {
  uint32_t m_nBuddy;
  uint8_t m_bFlag;
  sDataBlock m_first;
  sDataBlock m_second;
};

enum eGetBuddyType : int32_t { kBuddyKind0 = 0, kBuddyKind1 = 1, kBuddyKind2 = 2, kBuddyKind3 = 3 };
typedef uint8_t tResourceType;

struct tResource {
  uint8_t m_bDetached;
  uint32_t m_nKind;
  uint8_t m_nNumber;
  sDataBlock m_data;
};

class CNetGameData : public CNetData {
 public:
  ~CNetGameData() override;

  // 128
  uint8_t m_nValue1 = 0;
  uint8_t m_nValue2 = 0;
  uint32_t m_nNumber = 0;
  // 131
  uint8_t m_bFlag = 0;
  // 135: entries past a record that could not be read stay cleared.
  uint16_t m_nRoomCount = 0;
  RoomStatusInfo* m_pRooms = nullptr;
  // 136, 137: room status 0 to 3.
  uint32_t m_nRoomStatus = 0;
  // 128: its block; 136, 137: the first block; other types: the whole payload.
  sDataBlock m_block = {0, nullptr};
  sDataBlock m_block2 = {0, nullptr};
};

class CNetRoomData : public CNetData {
 public:
  ~CNetRoomData() override;

  uint32_t m_nNumber = 0;  // 117, 118, 121
  uint16_t m_nCount = 0;   // 117 summaries, 119 types
  RoomSummaryInfo* m_pSummaries = nullptr;
  RoomTypeInfo* m_pTypes = nullptr;
  uint8_t m_nValue = 0;  // 118
  uint8_t m_bFlag = 0;   // 118, 120
  uint16_t m_nWait = 0;  // 121
  sDataBlock m_block = {0, nullptr};
};

class CNetGame : public CNetAPI {
 public:
  CNetData* CreateDataInstance() override { return new CNetGameData(); }
  int ParseResponseData(CArrayInputStream& in) override;

  int Join(uint32_t a, uint32_t b, uint8_t flag, uint8_t* data, int length);
  int BailOut(uint32_t a, uint32_t b);
  int GetRoomsStatus(uint32_t a, uint16_t b);
  int Post(uint32_t a, uint32_t b, uint32_t c, uint8_t* first, int firstLen, uint8_t* second,
           int secondLen);
  int Get(uint32_t a, uint32_t b);
};

class CNetRoom : public CNetAPI {
 public:
  CNetData* CreateDataInstance() override { return new CNetRoomData(); }
  int ParseResponseData(CArrayInputStream& in) override;

  int GetSummary(uint32_t a, uint32_t b, uint8_t flag);
  int GetRoom(uint32_t a, uint32_t b, uint8_t f3, uint8_t f4, uint8_t f5);
  int GetRoomByType(uint32_t a, uint32_t b, uint8_t f3, uint8_t f4) {
    return GetRoom(a, b, f3, f4, 1);
  }
  int GetRoomById(uint32_t a, uint32_t b, uint8_t f3, uint8_t f4) {
    return GetRoom(a, b, f3, f4, 0);
  }
  int GetRoomTypes(uint32_t a);
  int ExitRoom(uint32_t a, uint32_t b);
  int GetRoomWithOpponent(uint32_t a, uint32_t b, uint32_t c);
  int GetRoomWithOpponentByType(uint32_t a, uint32_t b, uint32_t c) {
    return GetRoomWithOpponent(a, b, c);
  }
  int GetRoomWithOpponentById(uint32_t a, uint32_t b, uint32_t c) {
    return GetRoomWithOpponent(a, b, c);
  }
};

class CNetStatData : public CNetData {
 public:
  ~CNetStatData() override;

  uint8_t m_bFlag = 0;        // 113
  uint32_t m_nNumber = 0;     // 114, 133
  uint8_t m_nBuddyCount = 0;  // 133
  BuddyInfo* m_pBuddies = nullptr;
  sDataBlock m_block = {0, nullptr};  // 112 and other types
};

class CNetStat : public CNetAPI {
 public:
  CNetData* CreateDataInstance() override { return new CNetStatData(); }
  int ParseResponseData(CArrayInputStream& in) override;
  bool ResponseHasNoPayload(ZjqResponse type) const override { return type == 48 || type == 115; }

  int GetSummary(uint32_t a);
  int SubmitScore(uint32_t a, uint32_t b, uint8_t* data, uint32_t length, uint8_t flag);
  // 1 for a name whose modified UTF-8 form is longer than 251 bytes.
  int RegisterUser(const wchar_t* name, uint32_t number);
  int GetLeaderboard(uint8_t flag);
  int UpdateProfile(uint32_t a, uint8_t* data, uint32_t length);
  int GetBuddies(uint32_t a, eGetBuddyType kind, uint16_t c, uint16_t d);
  int SetBuddy(uint32_t a, uint32_t b, uint32_t c, uint8_t flag);
};

class CNetResourceData : public CNetData {
 public:
  ~CNetResourceData() override;

  // -1 unless the result is of response type 1; else the position of the
  // first record of that kind and number, -1 when none. See the service.
  int GetSingleResourceInfo(tResourceType kind, uint8_t number, sDataBlock* out, uint8_t takeOver);

  uint8_t m_nCount = 0;
  tResource* m_pResources = nullptr;
  sDataBlock m_block = {0, nullptr};
};

class CNetResource : public CNetAPI {
 public:
  static constexpr int kMaxResources = 255;

  CNetData* CreateDataInstance() override { return new CNetResourceData(); }
  int ParseResponseData(CArrayInputStream& in) override;

  // -1 busy, 1 for no list, a count of 0 or less or above 255.
  int GetResources(tResourceType kind, const uint8_t* numbers, int count);

 private:
  int m_nAsked = 0;
};

#endif  // VAYLO_CNETSERVICES_H
