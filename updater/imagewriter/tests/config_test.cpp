// Section file reading, keywords, buffer sizes and the command-line key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "fstab_config.h"
#include "image_key.h"
#include "machine.h"
#include "test_support.h"

namespace tolvu {
namespace {

using testsupport::fake_machine;
using testsupport::spit;

// The tests look into config only when ok is true; after a refusal its contents are not checked.
struct parsed {
  bool ok = false;
  fstab_config config;
};

// Parses the text as a section file on the given machine. The root is set first because disk sizes
// are taken from the machine's devices, and it stays set after the return. Each call overwrites
// the same fstab file, so one machine can serve many texts, and the caller of fstab_establish
// closes the file.
parsed establish(const fake_machine& m, const std::string& text) {
  machine_set_root_for_testing(m.root());
  std::string path = m.dir.file("fstab");
  spit(path, text);
  FILE* f = fopen(path.c_str(), "r");
  parsed p;
  p.ok = fstab_establish(f, &p.config);
  fclose(f);
  return p;
}

TEST(Keywords, CaseInsensitiveTableAndUnknownWordsAreZero) {
  // Zero is the value of "crital" as well as of unknown words, so the result cannot tell them
  // apart. "ext" shows that the beginning of a keyword is not enough, and "tar" and "retry" share
  // the value 1, so a value has meaning only beside the key it was read for.
  const std::pair<const char*, uint32_t> rows[] = {
      {"tar", 1},  {"CHIPER", 2}, {"Ext4", 4},  {"vemo3", 16}, {"param", 32},
      {"KZQ", 64}, {"crital", 0}, {"retry", 1}, {"emmc", 0},   {"ext", 0}};
  for (const auto& [word, value] : rows) EXPECT_EQ(keyword_value(word), value) << word;
}

TEST(BufferSize, UnitsAndRefusedValues) {
  // Units step by 1024 and ignore case: 512K is 512 * 1024 = 524288. A bare number or a b counts
  // bytes, and blanks may stand around the number and the unit.
  const std::pair<const char*, uint32_t> good[] = {
      {"512K", 524288}, {"2", 2}, {"1g", 0x40000000}, {"3m", 3 << 20}, {" 8 k ", 8192}, {"7b", 7}};
  for (const auto& [text, value] : good) {
    uint32_t v = 0;
    EXPECT_TRUE(parse_buffer_size(text, &v)) << text;
    EXPECT_EQ(v, value) << text;
  }
  // Zero would stall every stage; 4g does not fit 32 bits; 2g is over the cap.
  for (const char* bad : {"0", "4g", "2g", "", "k", "12x", "-5", "99999999999"}) {
    uint32_t v = 0;
    EXPECT_FALSE(parse_buffer_size(bad, &v)) << bad;
  }
}

TEST(ImageKey, SwappedHexPairsShortTextsAndRefusals) {
  uint8_t key[16];
  // In each pair the second character gives the high half of the byte: "21" is 0x12, and "1fE2" is
  // 0xF1, 0x2E.
  ASSERT_TRUE(parse_image_key("21", 0, key));
  EXPECT_EQ(key[0], 0x12);
  ASSERT_TRUE(parse_image_key("1fE2", 0, key));  // four characters: two bytes, rest zero
  EXPECT_EQ(key[0], 0xF1);
  EXPECT_EQ(key[1], 0x2E);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(key[i], 0) << i;
  ASSERT_TRUE(parse_image_key("1FE2", 0, key));
  EXPECT_EQ(key[0], 0xF1);
  // Thirty-two characters fill all sixteen bytes, so the last one is set too.
  ASSERT_TRUE(parse_image_key(std::string(32, 'a'), 0, key));
  EXPECT_EQ(key[15], 0xAA);
  // Malformed texts are refused instead of silently becoming a zero key.
  for (const std::string& bad :
       {std::string("123"), std::string("zz"), std::string(34, '1'), std::string("12 4")})
    EXPECT_FALSE(parse_image_key(bad, 0, key)) << bad;
  // With 1 as the second argument the text is the key itself, byte for byte. Sixteen characters
  // fit exactly and seventeen are refused, not cut.
  ASSERT_TRUE(parse_image_key("raw-key-bytes!!!", 1, key));
  EXPECT_EQ(memcmp(key, "raw-key-bytes!!!", 16), 0);
  EXPECT_FALSE(parse_image_key("seventeen bytes!!", 1, key));
  // The number after "fd:" has to be there and be digits only; a plain hex text is not taken for a
  // descriptor.
  int fd = -1;
  EXPECT_TRUE(is_key_descriptor("fd:7", &fd));
  EXPECT_EQ(fd, 7);
  EXPECT_FALSE(is_key_descriptor("fd:", &fd));
  EXPECT_FALSE(is_key_descriptor("fd:x1", &fd));
  EXPECT_FALSE(is_key_descriptor("0011", &fd));
}

TEST(SectionFile, ReadsMountGlobalAndImageSectionsInAnyOrder) {
  fake_machine m;
  m.device("/dev/block/system", 8192);
  // The image section stands before the mount section that defines its volume, so settings have to
  // be matched to volumes whatever the order. The mount lines also cover a leading tab, a carriage
  // return at the end, and an eighth word that is ignored.
  const char* text =
      "  # comment\n"
      "[sys tem]\n"  // name "system": the image section of tag "sys"
      "buffer_size = 512K\n"
      "action_command=EXT4, remount chiper\n"
      "[global]\n"
      "retry_limit=3\n"  // prefix of the key "retry"
      "watchdog_timeout=7\n"
      "stream_command=tar,\tkzq\n"
      "order=system.img, boot\n"
      "[mount1]\n"
      "\t/dev/block/system retry /system emmc system.img sys\r\n"
      "/dev/block/boot crital /boot emmc boot.img boot /dev/block/boot2 extra\n"
      "/dev/block/five crital /five emmc five.img\n";  // five tokens: skipped
  parsed p = establish(m, text);
  ASSERT_TRUE(p.ok);
  fstab_config& c = p.config;
  ASSERT_EQ(c.volume_count, 2);
  EXPECT_EQ(c.retry_limit, 3);
  EXPECT_EQ(c.watchdog_timeout, 7);
  EXPECT_EQ(c.stream_flags, kKeyTar | kKeyKzq);
  ASSERT_EQ(c.order_count, 2);
  // The order list names a volume by its image ("system.img") or by its tag ("boot"), and
  // ordered() counts along that list.
  const volume_entry& sys = c.ordered(0);
  EXPECT_EQ(sys.device, "/dev/block/system");
  EXPECT_EQ(sys.policy, kPolicyRetry);
  EXPECT_EQ(sys.mount_point, "/system");
  EXPECT_EQ(sys.tag, "sys");
  EXPECT_EQ(sys.disk_size, 8192u);
  EXPECT_EQ(sys.sector_size, 512u);
  EXPECT_EQ(sys.policy_record.buffer_size, 524288u);
  EXPECT_EQ(sys.policy_record.remount, 1u);
  // The global stream flags are joined with the volume's own: tar 1 and kzq 64 with ext4 4 and
  // chiper 2 make 71. remount sets a field of its own and adds no flag.
  EXPECT_EQ(sys.policy_record.flags, kKeyTar | kKeyKzq | kKeyExt4 | kKeyChiper);
  const volume_entry& boot = c.ordered(1);
  EXPECT_EQ(boot.second_device, "/dev/block/boot2");
  EXPECT_TRUE(boot.critical());
  // A missing device leaves the size at 0 and does not fail the parse. No section is named after
  // this volume, so its buffer size is the default.
  EXPECT_EQ(boot.disk_size, 0u);  // no such device
  EXPECT_EQ(boot.policy_record.buffer_size, kDefaultBufferSize);
}

TEST(SectionFile, FailuresAndDefaults) {
  fake_machine m;
  struct row {
    const char* name;
    const char* text;
    bool ok;
    int retry_limit;
    int order_count;
  };
  // Leaving out the order key is accepted and gives an empty order, but an order key that yields
  // no volume fails the whole file. A five-word mount line is skipped quietly, and it fails only
  // once the order names its image.
  const row rows[] = {
      {"no global section: retry limit 0, empty order", "[mount]\n/dev/a crital /a emmc a.img a\n",
       true, 0, 0},
      {"order naming a skipped five-token volume",
       "[mount]\n/dev/a crital /a emmc a.img\n[global]\nretry=2\norder=a.img\n", false, 0, 0},
      {"order without words", "[mount]\n/dev/a crital /a emmc a.img a\n[global]\norder= , \n",
       false, 0, 0},
      {"key without = is no key", "[mount]\n/dev/a crital /a emmc a.img a\n[global]\nretry 5\n",
       true, 0, 0},
      {"no mount section", "[global]\nretry=2\n", false, 0, 0},
      {"bad buffer size",
       "[mount]\n/dev/a crital /a emmc a.img a\n[global]\norder=a\n[a]\nbuffer_size=0\n", false, 0,
       0},
      {"thirty-one ordered volumes",
       "[mount]\n/dev/a crital /a emmc a.img "
       "a\n[global]\norder=a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,a,"
       "a,a,a,a,a,a,a,a,a,a,a,a,a\n",
       false, 0, 0},
  };
  for (const auto& r : rows) {
    parsed p = establish(m, r.text);
    EXPECT_EQ(p.ok, r.ok) << r.name;
    if (p.ok) {
      EXPECT_EQ(p.config.retry_limit, r.retry_limit) << r.name;
      EXPECT_EQ(p.config.order_count, r.order_count) << r.name;
    }
  }
}

TEST(SectionFile, PolicyKeyOfAnImageSectionSetsTheVolumePolicy) {
  fake_machine m;
  // The mount line says crital and the image section says retry; the section wins. Without an
  // action_command, remount stays 0.
  parsed p = establish(
      m, "[mount]\n/dev/a crital /a emmc a.img a\n[global]\norder=a\n[a]\npolicy=retry\n");
  ASSERT_TRUE(p.ok);
  EXPECT_FALSE(p.config.ordered(0).critical());
  EXPECT_EQ(p.config.ordered(0).policy_record.remount, 0u);
}

}  // namespace
}  // namespace tolvu
