// Game-room, messaging, statistics, buddy and resource requests and the
// parsers of their responses.
#include <string.h>

#include "CInputStream.h"
#include "CNetServices.h"
#include "COutputStream.h"
#include "CUtf.h"
#include "CVorlink.h"
#include "np_mem.h"

namespace {
// A counted list's records, cleared, for at most as many as the bytes left can
// hold at minWire bytes each, so a lying count cannot claim memory; *allocated
// below count means the list cannot be complete.
void* NetAllocRecords(uint32_t count, uint32_t available, uint32_t minWire, uint32_t recordSize,
                      uint32_t* allocated) {
  // The division rounds down, so a partial record gets no slot: with 30 bytes left and a minimum
  // of 14, fit is 2, and a count of 1000 allocates 2 records. minWire must not be 0.
  uint32_t fit = available / minWire;
  *allocated = count < fit ? count : fit;
  if (*allocated == 0) return nullptr;
  return np_calloc(static_cast<int>(*allocated), static_cast<int>(recordSize));
}

// A counted list of records into records and stored, each read by read(record),
// which answers 0 or an error; kErrMalformed when the bytes left cannot hold
// all count records.
template <typename Record, typename Count, typename Read>
int NetReadRecords(CArrayInputStream& in, uint32_t count, uint32_t minWire, Record*& records,
                   Count& stored, Read read) {
  uint32_t allocated = 0;
  records = static_cast<Record*>(
      NetAllocRecords(count, in.Available(), minWire, sizeof(Record), &allocated));
  // A null result means out of memory only if something was to be allocated; a count of 0, or too
  // few bytes for one record, gives null too.
  if (records == nullptr && allocated > 0) return CNetAPI::kErrNoMemory;
  // Stored before the first read, so that after a failure halfway the owner's destructor still
  // walks the whole array. The records not reached are zeroed and hold null pointers.
  stored = static_cast<Count>(allocated);
  int result = 0;
  for (uint32_t i = 0; i < allocated && result == 0; ++i) result = read(records[i]);
  if (result == 0 && allocated < count) result = CNetAPI::kErrMalformed;
  return result;
}

// A data argument: a null pointer only with length 0, at most 65,535 bytes.
bool NetDataArgumentOk(const uint8_t* data, int64_t length) {
  // The 64-bit parameter takes both int and uint32_t lengths unchanged, so a negative int is still
  // negative here.
  if (length < 0 || length > 0xFFFF) return false;
  return data != nullptr || length == 0;
}

// Sticky failure over a sequence of writes (the stream reports the last only).
struct NetPayloadWriter {
  CArrayOutputStream& out;
  bool failed = false;
  void U8(uint32_t v) {
    out.WriteUInt8(static_cast<uint8_t>(v));
    failed |= out.m_bError != 0;
  }
  void U16(uint32_t v) {
    out.WriteUInt16(static_cast<uint16_t>(v));
    failed |= out.m_bError != 0;
  }
  void U32(uint32_t v) {
    out.WriteUInt32(v);
    failed |= out.m_bError != 0;
  }
  void Bytes(const uint8_t* data, uint32_t length) {
    if (data != nullptr && length > 0) {
      out.Write(data, length);
      failed |= out.m_bError != 0;
    }
  }
};

}  // namespace

// BeginRequest's refusal first, then kErrBadArgument unless argsOk, then a
// payload of exactly size bytes written by write and sent.
template <typename Write>
int CNetAPI::SendRequest(uint64_t size, ZjqRequest type, ZjqResponse expected, Write write,
                         bool argsOk) {
  int result = BeginRequest();
  if (result != 0) return result;
  // size may come from a bad length, so this test has to precede AllocPayload: Join with length -1
  // computes 10 plus 2^64 - 1, which wraps to 9.
  if (!argsOk) return kErrBadArgument;
  CArrayOutputStream out;
  if ((result = AllocPayload(size, out)) != 0) return result;
  NetPayloadWriter w{out};
  // The callback runs inside this call, while the caller's arguments it captured by reference are
  // alive. What it writes must add up to size, so a new field means changing both.
  write(w);
  if (w.failed) return kErrMalformed;
  return SendPayload(out, type, expected);
}

namespace {
// The fixed part is 4 + 2 + 4 bytes, and the minimum of 14 given to NetReadRecords leaves two for
// each block. A change of layout here has to change that number too.
int NetReadRoomStatus(RoomStatusInfo& r, CArrayInputStream& in) {
  r.m_nFirst = in.ReadUInt32();
  uint16_t flags = in.ReadUInt16();
  r.m_nSecond = in.ReadUInt32();
  if (in.m_bError) return 5;
  // Only the low two bits and the top bit of the flags are kept: 0x8002 gives m_nTwoBits 2 and
  // m_bFlag 1.
  r.m_nTwoBits = static_cast<uint8_t>(flags & 3);
  r.m_bFlag = static_cast<uint8_t>((flags >> 15) & 1);
  int result = CVorlinkUtil::ParseSerializedBlock(r.m_first, in);
  if (result == 0) result = CVorlinkUtil::ParseSerializedBlock(r.m_second, in);
  return result;
}

int NetReadBuddy(BuddyInfo& b, CArrayInputStream& in) {
  b.m_nBuddy = in.ReadUInt32();
  uint16_t flags = in.ReadUInt16();
  if (in.m_bError) return 5;
  b.m_bFlag = static_cast<uint8_t>((flags >> 15) & 1);
  // The second block starts where the first ends, so it can be read only once the first has
  // succeeded.
  int result = CVorlinkUtil::ParseSerializedBlock(b.m_first, in);
  if (result == 0) result = CVorlinkUtil::ParseSerializedBlock(b.m_second, in);
  return result;
}
}  // namespace

// ---- game messages ----

CNetGameData::~CNetGameData() {
  if (m_pRooms != nullptr) {
    for (int i = 0; i < m_nRoomCount; ++i) {
      CVorlinkUtil::FreeDataBlockData(m_pRooms[i].m_first);
      CVorlinkUtil::FreeDataBlockData(m_pRooms[i].m_second);
    }
    np_free(m_pRooms);
  }
  CVorlinkUtil::FreeDataBlockData(m_block);
  CVorlinkUtil::FreeDataBlockData(m_block2);
}

// The second argument is written before the first, as in BailOut, Post and Get. The fixed 10 bytes
// are the two numbers, the flag and a zero byte.
int CNetGame::Join(uint32_t a, uint32_t b, uint8_t flag, uint8_t* data, int length) {
  return SendRequest(
      10 + static_cast<uint64_t>(length), 128, 128,
      [&](NetPayloadWriter& w) {
        w.U32(b);
        w.U32(a);
        w.U8(flag != 0 ? 1 : 0);
        w.U8(0);
        w.Bytes(data, static_cast<uint32_t>(length));
      },
      NetDataArgumentOk(data, length));
}

int CNetGame::BailOut(uint32_t a, uint32_t b) {
  return SendRequest(8, 131, 131, [&](NetPayloadWriter& w) {
    w.U32(b);
    w.U32(a);
  });
}

int CNetGame::GetRoomsStatus(uint32_t a, uint16_t b) {
  return SendRequest(7, 135, 135, [&](NetPayloadWriter& w) {
    w.U32(a);
    w.U16(b);
    w.U8(0);
  });
}

// The 17 fixed bytes are three 32-bit numbers, two 16-bit lengths and a closing zero. The second
// block is written before the first: with lengths 3 and 5 the size is 25, and the 5 bytes precede
// the 3.
int CNetGame::Post(uint32_t a, uint32_t b, uint32_t c, uint8_t* first, int firstLen,
                   uint8_t* second, int secondLen) {
  uint64_t size = 17 + static_cast<uint64_t>(firstLen) + static_cast<uint64_t>(secondLen);
  return SendRequest(
      size, 136, 136,
      [&](NetPayloadWriter& w) {
        w.U32(b);
        w.U32(a);
        w.U32(c);
        w.U16(static_cast<uint32_t>(secondLen));
        w.Bytes(second, static_cast<uint32_t>(secondLen));
        w.U16(static_cast<uint32_t>(firstLen));
        w.Bytes(first, static_cast<uint32_t>(firstLen));
        w.U8(0);
      },
      NetDataArgumentOk(first, firstLen) && NetDataArgumentOk(second, secondLen));
}

int CNetGame::Get(uint32_t a, uint32_t b) {
  return SendRequest(9, 137, 137, [&](NetPayloadWriter& w) {
    w.U32(b);
    w.U32(a);
    w.U8(0);
  });
}

// The response type, not the request made, selects the layout, and m_pResponseData must point to a
// CNetGameData. Whatever was stored before an error stays there for the destructor to free.
int CNetGame::ParseResponseData(CArrayInputStream& in) {
  CNetGameData& d = *static_cast<CNetGameData*>(m_pResponseData);
  int result = 0;
  switch (m_nResponseType) {
    case 128: {
      d.m_nValue1 = in.ReadUInt8();
      d.m_nValue2 = in.ReadUInt8();
      d.m_nNumber = in.ReadUInt32();
      // The block has no length field here; its length is what remains. Of a 20-byte payload the
      // values take 6, the block 13 and the reserved byte 1. Refusing left == 0 also keeps left -
      // 1 from wrapping around.
      uint32_t left = in.Available();
      // The block takes all but the reserved last byte, which must be there.
      if (in.m_bError || left == 0) {
        result = kErrMalformed;
        break;
      }
      result = CVorlinkUtil::ReadSerializedBlock(d.m_block, in, left - 1);
      if (result == 0) in.ReadUInt8();
      break;
    }
    case 131:
      d.m_bFlag = in.ReadUInt8() & 1;
      in.ReadUInt8();
      break;
    case 135: {
      uint16_t count = in.ReadUInt16();
      if (in.m_bError) {
        result = kErrMalformed;
        break;
      }
      if (count > 0) {
        result = NetReadRecords(in, count, 14, d.m_pRooms, d.m_nRoomCount,
                                [&](RoomStatusInfo& r) { return NetReadRoomStatus(r, in); });
      }
      if (result == 0) in.ReadUInt8();
      break;
    }
    case 136:
    case 137: {
      uint16_t word = in.ReadUInt16();
      uint32_t status = (word >> 12) & 7;
      // Bits 12 to 14 carry the status, and values outside 1 to 3 become 0: a word of 0x2000 gives
      // 2, 0x5000 gives 0.
      d.m_nRoomStatus = status >= 1 && status <= 3 ? status : 0;
      if (in.m_bError) {
        result = kErrMalformed;
        break;
      }
      result = CVorlinkUtil::ParseSerializedBlock(d.m_block, in);
      if (result == 0) result = CVorlinkUtil::ParseSerializedBlock(d.m_block2, in);
      break;
    }
    default:
      result = ParseOtherData(d.m_block, in);
      break;
  }
  return FinishParse(in, result);
}

// ---- rooms ----

CNetRoomData::~CNetRoomData() {
  // Summaries hold plain numbers and go in one call, whereas each type owns a name that must be
  // freed before the array. The two lists share m_nCount, as one response fills at most one of
  // them.
  np_free(m_pSummaries);
  if (m_pTypes != nullptr) {
    for (int i = 0; i < m_nCount; ++i) np_free(m_pTypes[i].m_pszName);
    np_free(m_pTypes);
  }
  CVorlinkUtil::FreeDataBlockData(m_block);
}

int CNetRoom::GetSummary(uint32_t a, uint32_t b, uint8_t flag) {
  return SendRequest(10, 117, 117, [&](NetPayloadWriter& w) {
    w.U32(a);
    w.U32(b);
    w.U8(flag != 0 ? 1 : 0);
    w.U8(0);
  });
}

// f3 goes to bit 1 and f4 to bit 0 of one byte, so both set give 3; f5 has a byte of its own. This
// method and GetRoomWithOpponent pass 0 as the expected type, where the other room requests name
// one.
int CNetRoom::GetRoom(uint32_t a, uint32_t b, uint8_t f3, uint8_t f4, uint8_t f5) {
  return SendRequest(11, 118, 0, [&](NetPayloadWriter& w) {
    w.U32(a);
    w.U32(b);
    w.U8((f3 != 0 ? 2 : 0) + (f4 != 0 ? 1 : 0));
    w.U8(f5 != 0 ? 1 : 0);
    w.U8(0);
  });
}

int CNetRoom::GetRoomTypes(uint32_t a) {
  return SendRequest(5, 119, 119, [&](NetPayloadWriter& w) {
    w.U32(a);
    w.U8(0);
  });
}

int CNetRoom::ExitRoom(uint32_t a, uint32_t b) {
  return SendRequest(9, 120, 120, [&](NetPayloadWriter& w) {
    w.U32(a);
    w.U32(b);
    w.U8(0);
  });
}

int CNetRoom::GetRoomWithOpponent(uint32_t a, uint32_t b, uint32_t c) {
  return SendRequest(13, 132, 0, [&](NetPayloadWriter& w) {
    w.U32(a);
    w.U32(c);
    w.U32(b);
    w.U8(0);
  });
}

int CNetRoom::ParseResponseData(CArrayInputStream& in) {
  CNetRoomData& d = *static_cast<CNetRoomData*>(m_pResponseData);
  int result = 0;
  switch (m_nResponseType) {
    case 117: {
      d.m_nNumber = in.ReadUInt32();
      uint16_t count = in.ReadUInt16();
      if (in.m_bError) {
        result = kErrMalformed;
        break;
      }
      // A summary is exactly 8 bytes (4 + 2 + 2), and no more records are allocated than the bytes
      // left can hold, so the callback needs no error check of its own.
      result = NetReadRecords(in, count, 8, d.m_pSummaries, d.m_nCount, [&](RoomSummaryInfo& r) {
        r.m_nNumber = in.ReadUInt32();
        r.m_nFirst = in.ReadUInt16();
        r.m_nSecond = in.ReadUInt16();
        return 0;
      });
      if (result == 0) in.ReadUInt8();
      break;
    }
    case 118:
      d.m_nNumber = in.ReadUInt32();
      d.m_nValue = in.ReadUInt8();
      d.m_bFlag = in.ReadUInt8() & 1;
      in.ReadUInt8();
      break;
    case 119: {
      uint16_t count = in.ReadUInt16();
      if (in.m_bError) {
        result = kErrMalformed;
        break;
      }
      // The minimum of 6 is the 4-byte type plus two bytes for an empty name.
      result = NetReadRecords(in, count, 6, d.m_pTypes, d.m_nCount, [&](RoomTypeInfo& r) {
        r.m_nType = in.ReadInt32();
        return in.m_bError ? kErrMalformed : CVorlinkUtil::ParseJMUTFBlock(r.m_pszName, in);
      });
      if (result == 0) in.ReadUInt8();
      break;
    }
    case 120:
      d.m_bFlag = in.ReadUInt8() & 1;
      in.ReadUInt8();
      break;
    case 121:
      d.m_nNumber = in.ReadUInt32();
      d.m_nWait = in.ReadUInt16();
      in.ReadUInt8();
      break;
    default:
      result = ParseOtherData(d.m_block, in);
      break;
  }
  return FinishParse(in, result);
}

// ---- statistics and buddies ----

CNetStatData::~CNetStatData() {
  if (m_pBuddies != nullptr) {
    for (int i = 0; i < m_nBuddyCount; ++i) {
      CVorlinkUtil::FreeDataBlockData(m_pBuddies[i].m_first);
      CVorlinkUtil::FreeDataBlockData(m_pBuddies[i].m_second);
    }
    np_free(m_pBuddies);
  }
  CVorlinkUtil::FreeDataBlockData(m_block);
}

int CNetStat::GetSummary(uint32_t a) {
  return SendRequest(5, 112, 112, [&](NetPayloadWriter& w) {
    w.U32(a);
    w.U8(0);
  });
}

// The length is widened to 64 bits before 10 is added, so the sum cannot wrap for a large
// uint32_t.
int CNetStat::SubmitScore(uint32_t a, uint32_t b, uint8_t* data, uint32_t length, uint8_t flag) {
  return SendRequest(
      10 + uint64_t{length}, 113, 113,
      [&](NetPayloadWriter& w) {
        w.U32(b);
        w.U32(a);
        w.Bytes(data, length);
        w.U8(0);
        w.U8(flag != 0 ? 1 : 0);
      },
      NetDataArgumentOk(data, length));
}

// The payload is a 16-bit total and up to two items, each a length byte, a kind byte and a value.
// The lengths count themselves: the name "Ace" with number 7 gives 2 + 6 + 7 = 15. An empty name
// or a number of 0 leaves its item out.
int CNetStat::RegisterUser(const wchar_t* name, uint32_t number) {
  bool hasName = name != nullptr && name[0] != 0;
  uint64_t nameLen = hasName ? static_cast<uint64_t>(CUtf::GetUtfLen(name, 0x7FFFFFFF)) : 0;
  uint64_t size = 2 + (number != 0 ? 6 : 0) + (hasName ? nameLen + 4 : 0);
  return SendRequest(
      size, 114, 114,
      [&](NetPayloadWriter& w) {
        w.U16(static_cast<uint32_t>(size));
        if (number != 0) {
          w.U8(6);
          w.U8(0);
          w.U32(number);
        }
        if (hasName) {
          w.U8(static_cast<uint32_t>(nameLen + 4));
          w.U8(1);
          // The 4 added to the name's length covers the two bytes above and two that WriteJMUtf
          // puts before the text. This write bypasses the writer's methods, so its error is merged
          // by hand.
          w.out.WriteJMUtf(name);
          w.failed |= w.out.m_bError != 0;
        }
      },
      // The item length byte holds the name's length plus 4.
      nameLen <= 251);
}

int CNetStat::GetLeaderboard(uint8_t flag) {
  return SendRequest(1, 115, 115, [&](NetPayloadWriter& w) { w.U8(flag != 0 ? 128 : 0); });
}

// The expected response is 113, as for SubmitScore and SetBuddy, so all three are answered by the
// same single flag.
int CNetStat::UpdateProfile(uint32_t a, uint8_t* data, uint32_t length) {
  return SendRequest(
      5 + uint64_t{length}, 116, 113,
      [&](NetPayloadWriter& w) {
        w.U32(a);
        w.Bytes(data, length);
        w.U8(0);
      },
      NetDataArgumentOk(data, length));
}

// The low two bits of kind land in bits 14 and 15: 1 gives 0x4000, 3 gives 0xC000.
int CNetStat::GetBuddies(uint32_t a, eGetBuddyType kind, uint16_t c, uint16_t d) {
  return SendRequest(10, 133, 133, [&](NetPayloadWriter& w) {
    w.U16((static_cast<uint32_t>(kind) & 3) << 14);
    w.U32(a);
    w.U16(c);
    w.U16(d);
  });
}

int CNetStat::SetBuddy(uint32_t a, uint32_t b, uint32_t c, uint8_t flag) {
  return SendRequest(14, 134, 113, [&](NetPayloadWriter& w) {
    w.U16(flag != 0 ? 0x8000 : 0);
    w.U32(a);
    w.U32(b);
    w.U32(c);
  });
}

int CNetStat::ParseResponseData(CArrayInputStream& in) {
  CNetStatData& d = *static_cast<CNetStatData*>(m_pResponseData);
  int result = 0;
  switch (m_nResponseType) {
    case 48:
    case 115:
      break;
    case 113:
      d.m_bFlag = in.ReadUInt8() & 1;
      break;
    case 114:
      d.m_nNumber = in.ReadUInt32();
      break;
    case 133: {
      d.m_nNumber = in.ReadUInt32();
      in.ReadUInt8();
      uint8_t count = in.ReadUInt8();
      if (in.m_bError) {
        result = kErrMalformed;
        break;
      }
      if (count > 0) {
        // The minimum of 10 is a number, the flags and two bytes for each of two blocks. Unlike
        // the room lists, no reserved byte is read after the records.
        result = NetReadRecords(in, count, 10, d.m_pBuddies, d.m_nBuddyCount,
                                [&](BuddyInfo& b) { return NetReadBuddy(b, in); });
      }
      break;
    }
    default:  // 112 and unknown types: the whole payload
      result = ParseOtherData(d.m_block, in);
      break;
  }
  return FinishParse(in, result);
}

// ---- resources ----

CNetResourceData::~CNetResourceData() {
  if (m_pResources != nullptr) {
    // A block taken over through GetSingleResourceInfo is null with length 0 by now, which is what
    // keeps it from being freed here under its new owner.
    for (int i = 0; i < m_nCount; ++i) CVorlinkUtil::FreeDataBlockData(m_pResources[i].m_data);
    np_free(m_pResources);
  }
  CVorlinkUtil::FreeDataBlockData(m_block);
}

// Returns the index of the first record with this kind and number, or -1. Without takeOver, out
// shares memory that this object still frees in its destructor; with it, the caller owns the
// bytes. The record itself stays, so a later search finds it again but yields an empty block. If
// the response type is not 1, out is left untouched.
int CNetResourceData::GetSingleResourceInfo(tResourceType kind, uint8_t number, sDataBlock* out,
                                            uint8_t takeOver) {
  if (m_nResponseType != 1) return -1;
  int found = -1;
  for (int i = 0; i < m_nCount && m_pResources != nullptr; ++i) {
    if (m_pResources[i].m_nKind == kind && m_pResources[i].m_nNumber == number) {
      found = i;
      break;
    }
  }
  if (out != nullptr) {
    if (found >= 0) {
      *out = m_pResources[found].m_data;
      if (takeOver != 0) {
        m_pResources[found].m_bDetached = 1;
        m_pResources[found].m_data.m_pData = nullptr;
        m_pResources[found].m_data.m_nLength = 0;
      }
    } else {
      out->m_pData = nullptr;
      out->m_nLength = 0;
    }
  }
  return found;
}

// Each resource takes four bytes: a zero, the kind and its number twice, so 3 resources make 12
// bytes.
int CNetResource::GetResources(tResourceType kind, const uint8_t* numbers, int count) {
  return SendRequest(
      4 * static_cast<uint64_t>(count), 1, 1,
      [&](NetPayloadWriter& w) {
        for (int i = 0; i < count; ++i) {
          w.U8(0);
          w.U8(kind);
          w.U8(numbers[i]);
          w.U8(numbers[i]);
        }
        // The response carries no count of records, so ParseResponseData relies on this number. It
        // is set before the payload is sent.
        if (!w.failed) m_nAsked = count;
      },
      numbers != nullptr && count > 0 && count <= kMaxResources);
}

int CNetResource::ParseResponseData(CArrayInputStream& in) {
  CNetResourceData& d = *static_cast<CNetResourceData*>(m_pResponseData);
  int result = 0;
  if (m_nResponseType == 1) {
    // The clamp bounds the allocation and turns a negative number into 0, for which no record is
    // read.
    int asked = m_nAsked < 0 ? 0 : (m_nAsked > kMaxResources ? kMaxResources : m_nAsked);
    if (asked > 0) {
      d.m_pResources = static_cast<tResource*>(np_calloc(asked, sizeof(tResource)));
      if (d.m_pResources == nullptr) return kErrNoMemory;
      d.m_nCount = static_cast<uint8_t>(asked);
    }
    for (int i = 0; i < asked && result == 0; ++i) {
      tResource& r = d.m_pResources[i];
      r.m_nKind = in.ReadUInt8();
      r.m_nNumber = in.ReadUInt8();
      // A record is five header bytes and then length bytes of data, so a length of 300 takes 305.
      // The error test comes before the block is read, as length means nothing after a failed
      // read.
      uint16_t length = in.ReadUInt16();
      in.ReadUInt8();
      result =
          in.m_bError ? kErrMalformed : CVorlinkUtil::ReadSerializedBlock(r.m_data, in, length);
    }
  } else {
    result = ParseOtherData(d.m_block, in);
  }
  return FinishParse(in, result);
}
