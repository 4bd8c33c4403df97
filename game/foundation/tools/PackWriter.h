// Writer of resource packs for tests, demos and fuzz seeds: both id-table
// forms, entry headers of any size, compressed entries, aggregate entries with
// every table-of-contents variant, and the meta stream.
#ifndef VAYLO_TOOLS_PACKWRITER_H
#define VAYLO_TOOLS_PACKWRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace packwriter {

using Bytes = std::vector<uint8_t>;

struct Entry {
  uint32_t index = 0;  // low 15 bits of the handles that address it
  uint32_t mime = 0;
  Bytes data;               // the bytes handed out
  uint16_t headerSize = 4;  // 4 or more
  bool compressed = false;
  Bytes trailing;  // appended after the stored data (damaged entries)
};

struct Member {
  uint32_t id = 0;  // low 15 bits of the member handles
  uint32_t mime = 0;
  Bytes data;
  uint16_t headerSize = 4;
};

struct Aggregate {
  std::vector<Member> members;
  bool consecutiveIds = false;  // ids must then run on from the first member's
  bool offsets32 = false;
  bool mimeKeys = true;
};

struct Locale {
  uint32_t aggregateHandle = 0;
  std::string code;  // NUL-padded to the code length
  std::string name;  // UTF-8, NUL-padded to the name length
};

struct Meta {
  std::vector<uint32_t> aliases;
  std::vector<Locale> locales;
  uint32_t codeLength = 4;
  uint32_t nameLength = 16;
  std::vector<uint32_t> aggregates;
};

struct Pack {
  std::vector<Entry> entries;  // written in index order
  bool rangeTable = false;
};

// Table of contents and members of an aggregate entry's data.
Bytes BuildAggregate(const Aggregate& aggregate);
// Size of the table of contents BuildAggregate writes.
uint32_t TocSize(const Aggregate& aggregate);
Bytes BuildMeta(const Meta& meta);
Bytes BuildPack(const Pack& pack);
bool WriteFile(const std::string& path, const Bytes& bytes);

// The sample pack used by the application's start-up in tests and demos:
// meta stream with aliases and the locales "en", "de" and "fr", one locale
// aggregate each (text member 5, raw member 6), raw blocks (one compressed)
// and a key set.
namespace sample {
constexpr uint32_t kRaw = 0x03000010;
constexpr uint32_t kRawCompressed = 0x03000011;
constexpr uint32_t kKeyset = 0x05000012;
constexpr uint32_t kLocaleText = 0x21FF0005;
constexpr uint32_t kLocaleRaw = 0x23FF0006;
constexpr uint32_t kAlias0 = 0x06010000;
constexpr uint32_t kAlias1 = 0x06010001;
constexpr uint32_t kLocaleAggregateFirst = 0x03000020;  // en, de, fr follow on
const char* const kTexts[] = {"Hello", "Hallo", "Bonjour"};
}  // namespace sample
Pack SamplePack(bool rangeTable = false);

}  // namespace packwriter

#endif  // VAYLO_TOOLS_PACKWRITER_H
