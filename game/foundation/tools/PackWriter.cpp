/*
 * Turns in-memory pack descriptions into the little-endian byte layout of a resource pack.
 * BuildPack works on a sorted copy of the entries, writes each one through EntryBytes behind a
 * zeroed header, appends the id and info tables, and last patches their positions into that
 * header. Aggregates and the meta stream travel as ordinary entry data, so BuildAggregate and
 * BuildMeta have to run before BuildPack. SamplePack chains these steps up to a Pack that is ready
 * to be built.
 */
#include "PackWriter.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "BigResourcePack.h"

namespace packwriter {
namespace {

void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Set32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Text longer than the width is cut, and text that fills it exactly gets no NUL, so a reader has
// to rely on the stored width.
void PutPadded(Bytes& out, const std::string& text, uint32_t width) {
  for (uint32_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
void PutHeader(Bytes& out, uint16_t headerSize, uint8_t flags) {
  if (headerSize < BigPack::kEntryHeaderMin)
    throw std::invalid_argument("entry header below 4 bytes");
  Put16(out, headerSize);
  out.push_back(flags);
  out.push_back(0);
  // The stored size counts the header itself: a headerSize of 6 writes the four fixed bytes and
  // then 6 - 4 = 2 zeros.
  out.insert(out.end(), headerSize - BigPack::kEntryHeaderMin, 0);
}

Bytes EntryBytes(const Entry& e) {
  Bytes out;
  PutHeader(out, e.headerSize, e.compressed ? BigPack::kEntryCompressed : 0);
  if (e.compressed) {
    // compressBound gives the worst case for the buffer. compress2 then replaces packedSize with
    // the real length, so only that prefix of the buffer is copied below.
    uLongf packedSize = compressBound(e.data.size());
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, e.data.data(), e.data.size(), Z_BEST_COMPRESSION) !=
        Z_OK)
      throw std::runtime_error("compress2 failed");
    // The unpacked size comes first, then the packed size; both follow the whole header, whatever
    // its length.
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put32(out, static_cast<uint32_t>(packedSize));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
  } else {
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  // Trailing bytes are counted in neither stored size, but they do move the offset of the next
  // entry.
  out.insert(out.end(), e.trailing.begin(), e.trailing.end());
  return out;
}

}  // namespace

// Has to stay in step with BuildAggregate, which takes the first member's offset from it. Two
// members with explicit ids, 16-bit offsets and mime keys need 4 + 2 * 4 + 4 + 8 = 24 bytes.
uint32_t TocSize(const Aggregate& a) {
  uint32_t record = (a.consecutiveIds ? 0 : 2) + (a.offsets32 ? 4 : 2);
  return 4 + (a.consecutiveIds ? 2 : 0) + static_cast<uint32_t>(a.members.size()) * record + 4 +
         (a.mimeKeys ? 4 * static_cast<uint32_t>(a.members.size()) : 0);
}

Bytes BuildAggregate(const Aggregate& a) {
  using namespace BigPack;
  uint16_t flags = (a.consecutiveIds ? kTocConsecutiveIds : 0) | (a.offsets32 ? kTocOffsets32 : 0) |
                   (a.mimeKeys ? kTocMimeKeys : 0);
  Bytes toc;
  Bytes members;
  Put16(toc, flags);
  Put16(toc, static_cast<uint32_t>(a.members.size()));
  if (a.consecutiveIds) Put16(toc, a.members.empty() ? 0 : a.members[0].id);
  // Offsets count from the start of the table of contents, so the first member sits right behind
  // the table and its mime keys.
  uint32_t offset = TocSize(a);
  for (size_t i = 0; i < a.members.size(); ++i) {
    const Member& m = a.members[i];
    if (a.consecutiveIds && m.id != a.members[0].id + i)
      throw std::invalid_argument("ids not consecutive");
    if (!a.consecutiveIds) Put16(toc, m.id);
    if (a.offsets32) {
      Put32(toc, offset);
    } else {
      // The check covers member starts only; the end offset after the loop is 32 bits wide in both
      // forms.
      if (offset > 0xFFFF) throw std::invalid_argument("offset needs 32 bits");
      Put16(toc, offset);
    }
    size_t before = members.size();
    PutHeader(members, m.headerSize, 0);
    members.insert(members.end(), m.data.begin(), m.data.end());
    offset += static_cast<uint32_t>(members.size() - before);
  }
  // The end offset closes the list, so the last member's length is a difference of two offsets
  // like that of the others.
  Put32(toc, offset);
  for (size_t i = 0; a.mimeKeys && i < a.members.size(); ++i) Put32(toc, a.members[i].mime);
  toc.insert(toc.end(), members.begin(), members.end());
  return toc;
}

Bytes BuildMeta(const Meta& m) {
  Bytes out;
  Put32(out, static_cast<uint32_t>(m.aliases.size()));
  for (uint32_t h : m.aliases) Put32(out, h);
  Put32(out, static_cast<uint32_t>(m.locales.size()));
  Put32(out, m.codeLength);
  Put32(out, m.nameLength);
  // The counts and lengths above are written even when the three locale tables are left out.
  if (!m.locales.empty() && m.codeLength != 0) {
    // The tables are stored column by column: the handles of all locales, then all codes, then all
    // names, in the same locale order.
    for (const Locale& l : m.locales) Put32(out, l.aggregateHandle);
    for (const Locale& l : m.locales) PutPadded(out, l.code, m.codeLength);
    for (const Locale& l : m.locales) PutPadded(out, l.name, m.nameLength);
  }
  Put32(out, static_cast<uint32_t>(m.aggregates.size()));
  for (uint32_t h : m.aggregates) Put32(out, h);
  return out;
}

Bytes BuildPack(const Pack& pack) {
  using namespace BigPack;
  std::vector<Entry> entries = pack.entries;
  // Both id-table forms and the offsets list rely on this order: position i means the same entry
  // in the id table and in the info table.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.index < b.index; });
  Bytes out(kHeaderSize, 0);
  out[0] = 'V';  // bytes the reader ignores
  out[kHeaderFlagsAt] = pack.rangeTable ? kFlagRangeTable : 0;
  std::vector<uint32_t> offsets;
  for (const Entry& e : entries) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    Bytes bytes = EntryBytes(e);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  uint32_t end = static_cast<uint32_t>(out.size());

  uint32_t idOffset = static_cast<uint32_t>(out.size());
  uint32_t idCount = 0;
  if (pack.rangeTable) {
    // Runs of consecutive indexes, each one record.
    for (size_t i = 0; i < entries.size();) {
      size_t j = i + 1;
      // The run length is stored in 16 bits, hence the cap. Indexes 0x10, 0x11, 0x12, 0x20 give
      // the records (0x10, length 3, position 0) and (0x20, length 1, position 3). A repeated
      // index ends the run.
      while (j < entries.size() && entries[j].index == entries[j - 1].index + 1 && j - i < 0xFFFF)
        ++j;
      Put32(out, entries[i].index);
      Put16(out, static_cast<uint32_t>(j - i));
      Put16(out, static_cast<uint32_t>(i));
      ++idCount;
      i = j;
    }
  } else {
    for (const Entry& e : entries) Put32(out, e.index);
    // Without ranges there is one id per entry; with ranges the count is that of the records, so
    // it can be lower than the entry count in the header.
    idCount = static_cast<uint32_t>(entries.size());
  }
  uint32_t infoOffset = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Put32(out, entries[i].mime);
    Put32(out, offsets[i]);
  }
  // A closing info record with mime 0 carries the end of the entry data, so the last entry's size
  // follows from the next offset too. It is not included in the entry count.
  Put32(out, 0);
  Put32(out, end);
  // The table positions are known only now, so they overwrite zeros reserved at the start.
  Set32(out, kIdTableOffsetAt, idOffset);
  Set32(out, kIdTableCountAt, idCount);
  Set32(out, kInfoTableOffsetAt, infoOffset);
  Set32(out, kEntryCountAt, static_cast<uint32_t>(entries.size()));
  return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

Pack SamplePack(bool rangeTable) {
  using namespace sample;
  Pack pack;
  pack.rangeTable = rangeTable;
  const char* codes[] = {"en", "de", "fr"};
  const char* names[] = {"English", "Deutsch", "Français"};
  Meta meta;
  meta.aliases = {kRaw, kRawCompressed};
  for (uint32_t i = 0; i < 3; ++i) {
    meta.locales.push_back({kLocaleAggregateFirst + i, codes[i], names[i]});
    meta.aggregates.push_back(kLocaleAggregateFirst + i);
    Aggregate aggregate;
    std::string text = kTexts[i];
    aggregate.members.push_back(
        {BigPack::HandleIndex(kLocaleText), 0xF686AADC, Bytes(text.begin(), text.end()), 4});
    aggregate.members.push_back(
        {BigPack::HandleIndex(kLocaleRaw), 0x374F8659, Bytes(16, static_cast<uint8_t>(i)), 6});
    Entry entry;
    entry.index = BigPack::HandleIndex(kLocaleAggregateFirst + i);
    entry.mime = 0x521B2402;
    entry.data = BuildAggregate(aggregate);
    // Only the second locale's aggregate, "de", is compressed, so the sample holds aggregates in
    // both forms.
    entry.compressed = i == 1;
    pack.entries.push_back(entry);
  }
  pack.entries.push_back({BigPack::kMetaHandle, 0x374F8659, BuildMeta(meta), 4, false, {}});
  std::string raw = "raw block";
  pack.entries.push_back(
      {BigPack::HandleIndex(kRaw), 0x374F8659, Bytes(raw.begin(), raw.end()), 4, false, {}});
  Bytes big;
  // The text is 13 characters long with its final space, so the modulus repeats it without the
  // terminating NUL.
  for (int i = 0; i < 4000; ++i) big.push_back(static_cast<uint8_t>("compressible "[i % 13]));
  pack.entries.push_back({BigPack::HandleIndex(kRawCompressed), 0xF4E02223, big, 8, true, {}});
  Bytes keys;
  Put16(keys, 2);
  Put32(keys, kRaw);
  Put32(keys, kRawCompressed);
  pack.entries.push_back({BigPack::HandleIndex(kKeyset), 0x69E5D35C, keys, 4, false, {}});
  return pack;
}

}  // namespace packwriter
