// Runs one response packet through every service's response handling, the
// packet layer's error-text reader and the data-block readers. Shared by the
// fuzz target and the damaged-response test.
#ifndef VAYLO_NET_FUZZ_NET_PARSERS_H
#define VAYLO_NET_FUZZ_NET_PARSERS_H

#include <stddef.h>
#include <stdint.h>

#include "CInputStream.h"
#include "CNetAPI.h"
#include "CNetServices.h"
#include "CVorlink.h"

namespace net_parsers {

// Never contacted: requests are only started, not driven.
constexpr const char* kUnusedUrl = "127.0.0.1:9/unused";

inline void ParseWith(CNetAPI& service, const uint8_t* packet, size_t size) {
  int length = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  ZjqResponse type = size > 4 ? packet[4] : 0;
  service.ParseResponsePacket(packet, length, type);
  service.ClearResponseData();
}

inline void RunNetParsers(const uint8_t* data, size_t size) {
  CNetHighscore highscore;
  CNetGame game;
  CNetRoom room;
  CNetStat stat;
  ParseWith(highscore, data, size);
  ParseWith(game, data, size);
  ParseWith(room, data, size);
  ParseWith(stat, data, size);

  // The resource parser reads as many records as the request asked for.
  CVorlink vorlink;
  CNetResource resource;
  resource.SetVorlink(&vorlink);
  resource.SetServerURL(kUnusedUrl, 0);
  uint8_t numbers[255];
  for (int i = 0; i < 255; ++i) numbers[i] = static_cast<uint8_t>(i);
  int asked = size > 5 ? 1 + data[5] % 8 : 1;
  resource.GetResources(3, numbers, asked);
  ParseWith(resource, data, size);
  resource.Cancel();

  sDataBlock block = {static_cast<uint32_t>(size), const_cast<uint8_t*>(data)};
  wchar_t text[64];
  CVorlink::GetErrorMessageText(block, text, 64);

  CArrayInputStream in;
  if (in.Open(data, static_cast<uint32_t>(size)) != 0) {
    in.m_bBigEndian = 1;
    wchar_t* wide = nullptr;
    CVorlinkUtil::ParseJMUTFBlock(wide, in);
    np_free(wide);
    sDataBlock read = {0, nullptr};
    CVorlinkUtil::ParseSerializedBlock(read, in);
    CVorlinkUtil::FreeDataBlockData(read);
  }
}

}  // namespace net_parsers

#endif  // VAYLO_NET_FUZZ_NET_PARSERS_H
