// The pack reader over generated packs: entry headers, compressed entries,
// both id-table forms, tables of contents, locale aggregates, and packs whose
// counts, offsets and sizes lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppScope.h"
#include "BigResourcePack.h"
#include "CBigFileReader.h"
#include "PackWriter.h"
#include "kq/testing.h"

namespace {

using packwriter::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class PackReader : public ::testing::Test {
 protected:
  // Writes the image and opens it.
  bool OpenImage(const Bytes& image) {
    path = dir.file("pack.big");
    if (!packwriter::WriteFile(path, image)) return false;
    // Widens byte by byte, which is right only for an ASCII path.
    std::wstring wide(path.begin(), path.end());
    // Tests call this repeatedly on one reader, so a second Open has to replace the pack opened
    // before.
    return reader.Open(wide.c_str()) == 1;
  }
  bool OpenPack(const packwriter::Pack& pack) { return OpenImage(packwriter::BuildPack(pack)); }
  // The whole data of a handle, or nothing when no stream comes.
  bool Data(uint32_t handle, Bytes* out) {
    CInputStream in;
    if (!reader.GetStream(handle, in)) return false;
    out->resize(in.Available());
    in.Read(out->data(), static_cast<uint32_t>(out->size()));
    // A stream can open and still fail while it is read, as with a damaged compressed entry, so
    // the error flag is checked after Read.
    return in.m_bError == 0;
  }

  // Members are destroyed in reverse order: the reader goes first, then the directory with its
  // pack file, and the application scope last.
  AppScope scope;
  kq::testing::TempDir dir;
  std::string path;
  CBigFileReader reader;
};

TEST_F(PackReader, EntryHeadersOfAnySizeAndCompressedEntries) {
  packwriter::Pack pack;
  // The fields are entry index, mime key, data, entry header size, whether the data is compressed,
  // and extra bytes put after it.
  pack.entries.push_back({1, 0x11, Text("after four"), 4, false, {}});
  pack.entries.push_back({2, 0x22, Text("after eight"), 8, false, {}});
  pack.entries.push_back({3, 0x33, Bytes(5000, 'z'), 6, true, {}});
  pack.entries.push_back({4, 0x44, Bytes(5000, 'z'), 4, true, {0}});  // one byte too many
  ASSERT_TRUE(OpenPack(pack));
  Bytes data;
  ASSERT_TRUE(Data(1, &data));
  EXPECT_EQ(data, Text("after four"));
  ASSERT_TRUE(Data(2, &data));
  EXPECT_EQ(data, Text("after eight"));
  // The size includes the entry header, although the stream starts behind it: 8 + 11 = 19.
  EXPECT_EQ(reader.GetSize(2), 8u + 11u);
  EXPECT_EQ(reader.GetMimeKey(2), 0x22u);
  ASSERT_TRUE(Data(3, &data));
  EXPECT_EQ(data, Bytes(5000, 'z'));
  EXPECT_FALSE(Data(4, &data));
  // Handles that differ only in kind open the same entry.
  ASSERT_TRUE(Data(0x09000002, &data));
  EXPECT_EQ(data, Text("after eight"));
  EXPECT_EQ(reader.GetMimeKey(0x05000002), 0x22u);
  EXPECT_FALSE(Data(5, &data));
  EXPECT_EQ(reader.GetSize(5), 0u);
}

// A range record holds a first index and a number of entries, and positions run on from record to
// record. Index 12 is position 12 - 10 = 2; 13 is 10 + 3 and already outside; 20 follows the three
// entries of the first range at position 3.
TEST_F(PackReader, RangeTableExcludesFirstPlusNumber) {
  packwriter::Pack pack;
  pack.rangeTable = true;
  for (uint32_t index : {10u, 11u, 12u, 20u})
    pack.entries.push_back({index, index, Text(std::to_string(index)), 4, false, {}});
  ASSERT_TRUE(OpenPack(pack));
  EXPECT_EQ(reader.m_idCount, 2u);  // records (10, 3) and (20, 1)
  EXPECT_EQ(reader.GetInfoIdx(12), 2);
  EXPECT_EQ(reader.GetInfoIdx(13), -1);
  EXPECT_EQ(reader.GetInfoIdx(9), -1);
  EXPECT_EQ(reader.GetInfoIdx(20), 3);
  EXPECT_EQ(reader.GetInfoIdx(21), -1);
  Bytes data;
  // 0x14 is index 20; the top byte is the kind.
  ASSERT_TRUE(Data(0x03000014, &data));
  EXPECT_EQ(data, Text("20"));
}

TEST_F(PackReader, EveryTableOfContentsForm) {
  // Each bit of form switches one property: 1 for consecutive ids, 2 for 32-bit offsets, 4 for
  // mime keys, 8 for a compressed aggregate. Form 10, for example, is a compressed aggregate with
  // 32-bit offsets.
  for (int form = 0; form < 16; ++form) {
    SCOPED_TRACE(form);
    packwriter::Aggregate aggregate;
    aggregate.consecutiveIds = form & 1;
    aggregate.offsets32 = form & 2;
    aggregate.mimeKeys = form & 4;
    aggregate.members = {
        {7, 0x77, Text("seven"), 4}, {8, 0x88, Text("eight, header 10"), 10}, {9, 0x99, {}, 4}};
    packwriter::Pack pack;
    pack.entries.push_back(
        {3, 0x521B2402, packwriter::BuildAggregate(aggregate), 4, (form & 8) != 0, {}});
    packwriter::Meta meta;
    pack.entries.push_back({BigPack::kMetaHandle, 0, packwriter::BuildMeta(meta), 4, false, {}});
    ASSERT_TRUE(OpenPack(pack));
    const uint32_t aggregates[] = {0x03000003};
    reader.SetAggregateIdTable(aggregates, 1);
    Bytes data;
    // In a member handle, bits 16 to 23 name the aggregate and the low 16 bits the member:
    // 0x23030007 is member 7 of the aggregate at entry 3.
    ASSERT_TRUE(Data(0x23030007, &data));
    EXPECT_EQ(data, Text("seven"));
    ASSERT_TRUE(Data(0x21030008, &data));
    EXPECT_EQ(data, Text("eight, header 10"));
    EXPECT_EQ(reader.GetSize(0x21030008), 10u + 16u);
    // Without mime keys in the table, a member's key reads as 0 though the member itself is found.
    EXPECT_EQ(reader.GetMimeKey(0x21030008), aggregate.mimeKeys ? 0x88u : 0u);
    EXPECT_EQ(reader.m_toc.m_tocSize, packwriter::TocSize(aggregate));
    // An empty member (only its header) and an unlisted one give nothing.
    EXPECT_FALSE(Data(0x21030009, &data));
    EXPECT_FALSE(Data(0x2103000A, &data));
    // A member of an aggregate the table does not know gives nothing.
    EXPECT_FALSE(Data(0x21040007, &data));
    reader.Close();
  }
}

// Flags and member count take 4 bytes, each member 2 for its id and 2 for its offset, and the end
// offset 4: 4 + 2 * 4 + 4 = 16.
TEST_F(PackReader, TableOfContentsWithFlagsZeroAndTwoMembersIs16Bytes) {
  packwriter::Aggregate aggregate;
  aggregate.mimeKeys = false;
  aggregate.members = {{1, 0, Text("a"), 4}, {2, 0, Text("b"), 4}};
  Bytes bytes = packwriter::BuildAggregate(aggregate);
  CArrayInputStream in;
  in.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
  CAggregateResource toc;
  ASSERT_EQ(toc.LoadTOC(in, 0), 1);
  EXPECT_EQ(toc.m_tocSize, 16u);
  // Each member is a 4-byte header and one byte of text, so the data is 2 * 5 = 10 bytes and the
  // second member starts at 16 + 5 = 21 in the aggregate.
  EXPECT_EQ(toc.m_dataSize, 10u);
  EXPECT_EQ(toc.GetOffset(2), 21u);
  // Held whole in memory: offsets count from the members' bytes.
  in.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(toc.Load(in, 0), 1);
  EXPECT_EQ(toc.GetOffset(2), 5u);
  CInputStream member;
  ASSERT_EQ(toc.GetStream(2, member), 1);
  // A member's stream from here still includes its 4-byte header, which has to be skipped to reach
  // the text.
  EXPECT_EQ(member.Available(), 5u);
  member.Skip(4);
  EXPECT_EQ(member.ReadUInt8(), 'b');
  EXPECT_EQ(toc.GetStream(3, member), 0);
}

TEST_F(PackReader, LocaleAggregateFollowsTheCurrentLocale) {
  ASSERT_TRUE(OpenPack(packwriter::SamplePack()));
  const uint32_t locales[] = {0x03000020, 0x03000021, 0x03000022};
  reader.SetLocaleIdTable(locales, 3);
  Bytes data;
  // The index picks an entry of the locale table: 2 selects 0x03000022. Changing it takes effect
  // on the next request without reopening the pack, so a table of contents kept from another
  // locale must not be reused.
  reader.m_localeIndex = 2;
  ASSERT_TRUE(Data(packwriter::sample::kLocaleText, &data));
  EXPECT_EQ(data, Text("Bonjour"));
  reader.m_localeIndex = 1;  // the compressed aggregate
  ASSERT_TRUE(Data(packwriter::sample::kLocaleText, &data));
  EXPECT_EQ(data, Text("Hallo"));
  ASSERT_TRUE(Data(packwriter::sample::kLocaleRaw, &data));
  EXPECT_EQ(data, Bytes(16, 1));
  // One past the last of the three locales: the request gives nothing.
  reader.m_localeIndex = 3;
  EXPECT_FALSE(Data(packwriter::sample::kLocaleText, &data));
  EXPECT_EQ(reader.GetSize(packwriter::sample::kLocaleText), 0u);
}

TEST_F(PackReader, PackWithoutEntriesOpensAndResolvesNothing) {
  ASSERT_TRUE(OpenPack(packwriter::Pack{}));
  Bytes data;
  EXPECT_FALSE(Data(0, &data));
  EXPECT_FALSE(Data(260, &data));
  reader.Close();
  EXPECT_FALSE(Data(1, &data));
}

// Damaged packs: each lie fails Open or the one request.
TEST_F(PackReader, CountsOffsetsAndSizesFromThePackAreChecked) {
  const Bytes good = packwriter::BuildPack(packwriter::SamplePack());
  auto le32 = [](const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  auto set32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The values aim at 32-bit arithmetic as well as at plain bounds. 0x40000000 times 4 or 8 wraps
  // to 0, and 0xFFFFFFF0 wraps once 16 or more is added. The last one starts inside the file but
  // leaves only 8 bytes for the table.
  struct Header {
    const char* what;
    size_t at;
    uint32_t value;
  } headers[] = {
      {"id count", BigPack::kIdTableCountAt, 0x40000000},
      {"id offset", BigPack::kIdTableOffsetAt, 0xFFFFFFF0},
      {"entry count", BigPack::kEntryCountAt, 0x7FFFFFFF},
      {"info offset", BigPack::kInfoTableOffsetAt, static_cast<uint32_t>(good.size() - 8)}};
  for (const Header& h : headers) {
    Bytes bad = good;
    set32(bad, h.at, h.value);
    EXPECT_FALSE(OpenImage(bad)) << h.what;
  }
  Bytes truncated(good.begin(), good.begin() + 20);
  EXPECT_FALSE(OpenImage(truncated));

  // An entry whose end lies beyond the file, and one whose end lies before its start.
  const uint32_t info = le32(good, BigPack::kInfoTableOffsetAt);
  const uint32_t entries = le32(good, BigPack::kEntryCountAt);
  Bytes bad = good;
  // The info table has 8 bytes per entry with the start offset at byte 4, and one record more than
  // there are entries. An entry ends where the next record's starts, so the extra record sets the
  // end of the last entry.
  set32(bad, info + 8 * entries + 4, static_cast<uint32_t>(good.size() + 100));
  ASSERT_TRUE(OpenImage(bad));
  Bytes data;
  const int32_t last = static_cast<int32_t>(entries - 1);
  EXPECT_EQ(reader.GetResourceSize(last), 0u);
  EXPECT_FALSE(Data(BigPack::kMetaHandle, &data));  // the meta stream is the last entry
  bad = good;
  // Moves the start of entry 1 one byte past the start of entry 2, which is also its end, so its
  // length would be -1.
  set32(bad, info + 8 * 1 + 4, le32(good, info + 8 * 2 + 4) + 1);
  ASSERT_TRUE(OpenImage(bad));
  EXPECT_EQ(reader.GetResourceSize(1), 0u);

  // Entry header sizes below 4 or beyond the entry.
  for (uint16_t headerSize : {uint16_t{0}, uint16_t{3}, uint16_t{0xFFFF}}) {
    bad = good;
    uint32_t start = le32(good, info + 4);  // the raw block, lowest index
    // The header size is the first 16-bit number of an entry, low byte first.
    bad[start] = static_cast<uint8_t>(headerSize);
    bad[start + 1] = static_cast<uint8_t>(headerSize >> 8);
    ASSERT_TRUE(OpenImage(bad));
    EXPECT_FALSE(Data(packwriter::sample::kRaw, &data)) << headerSize;
  }
}

TEST_F(PackReader, DamagedCompressedEntriesAndTablesOfContents) {
  packwriter::Aggregate aggregate;
  aggregate.members = {{1, 0x11, Text("first"), 4}, {2, 0x22, Text("second"), 4}};
  Bytes toc = packwriter::BuildAggregate(aggregate);
  packwriter::Pack pack;
  pack.entries.push_back({5, 0x521B2402, toc, 4, false, {}});
  pack.entries.push_back({6, 0x374F8659, Bytes(3000, 'c'), 4, true, {}});
  const uint32_t aggregates[] = {0x03000005};
  Bytes good = packwriter::BuildPack(pack);
  // Entries lie in index order after the pack header: the aggregate first.
  const size_t tocAt = BigPack::kHeaderSize + 4;
  Bytes data;

  // The places follow from two members with 16-bit offsets: the member count is at 2, the first
  // offset at 6, the second at 10 and the end offset at 12.
  struct Lie {
    const char* what;
    size_t at;  // within the table of contents
    std::vector<uint8_t> bytes;
  } lies[] = {{"member count", 2, {0xFF, 0xFF}},
              {"first offset before the table", 6, {0x01, 0x00}},
              {"offsets going back", 10, {0x05, 0x00}},
              {"end offset beyond the entry", 12, {0xFF, 0xFF, 0x00, 0x00}}};
  for (const Lie& lie : lies) {
    Bytes bad = good;
    for (size_t i = 0; i < lie.bytes.size(); ++i) bad[tocAt + lie.at + i] = lie.bytes[i];
    ASSERT_TRUE(OpenImage(bad)) << lie.what;
    reader.SetAggregateIdTable(aggregates, 1);
    EXPECT_FALSE(Data(0x21050001, &data)) << lie.what;
    // One bad offset spoils the whole table, so the member whose own offset is intact is refused
    // too.
    EXPECT_FALSE(Data(0x21050002, &data)) << lie.what;
    ASSERT_TRUE(Data(0x03000006, &data)) << lie.what;  // the rest of the pack still reads
  }
  // The untouched image still reads, so the failures above come from the changed bytes alone.
  ASSERT_TRUE(OpenImage(good));
  reader.SetAggregateIdTable(aggregates, 1);
  ASSERT_TRUE(Data(0x21050002, &data));
  EXPECT_EQ(data, Text("second"));

  // Compressed sizes: an unpacked size no deflate stream can reach.
  Bytes bad = good;
  const size_t start = tocAt + toc.size();
  // Confirms that start really is the compressed entry before its size is overwritten.
  ASSERT_EQ(bad[start + 2], BigPack::kEntryCompressed);
  // Bytes 4 to 7 hold the unpacked size, low byte first, and become 0x7FFFFFFF. Deflate expands by
  // little more than 1000 to 1.
  bad[start + 4] = 0xFF;
  bad[start + 5] = 0xFF;
  bad[start + 6] = 0xFF;
  bad[start + 7] = 0x7F;
  ASSERT_TRUE(OpenImage(bad));
  EXPECT_FALSE(Data(0x03000006, &data));
}

}  // namespace
