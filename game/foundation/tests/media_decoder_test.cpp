// Sound loading and decoders: WAV headers with odd chunk layouts, IMA ADPCM
// with this system's difference formula, Ogg Vorbis encoded by oggenc at test
// time and compared with oggdec's decoding, the WAV header writer, the memory
// callbacks and the fixed-point multiplies.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppScope.h"
#include "CMedia.h"
#include "COutputStream.h"
#include "SoundWriter.h"
#include "kq/testing.h"
#include "smult.h"

namespace {

namespace sw = sound_writer;

// What a CMedia held after loading, copied out so that it can be checked once the media is gone.
// The mime is the key after the load, which becomes kMimePcm when the sound was decoded.
struct Loaded {
  int result;
  std::vector<uint8_t> data;
  uint32_t mime;
};

Loaded Load(const std::string& bytes, uint32_t mime) {
  CMedia media;
  CArrayInputStream in;
  in.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
  Loaded out;
  out.result = media.Load(in, mime);
  // The buffer belongs to the media, which is destroyed on return, so the bytes are copied here.
  // After a failed load the size is 0 and the vector stays empty, which the failure tests rely on.
  out.data.assign(media.m_pData, media.m_pData + media.m_nSize);
  out.mime = media.m_mimeKey;
  return out;
}

// Turns samples into the bytes a loaded sound should hold, low byte first: 300 is 0x012C and
// becomes 2C 01.
std::vector<uint8_t> Le(const std::vector<int16_t>& samples) {
  std::string s = sw::Samples(samples);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- WAV ----

TEST(WavLoad, ChunkLayoutsThatLoad) {
  // Includes both ends of the 16-bit range, so a lost sign or a clamp would show.
  const std::vector<int16_t> samples = {1, -2, 300, -32768, 32767};
  const std::string list = sw::Chunk("LIST", "INFOISFT\x03\0\0\0abc");  // odd length: padded
  struct {
    const char* name;
    sw::WavLayout layout;
    size_t expectedSamples;
  } cases[] = {
      {"plain", {}, 5},
      {"LIST before and after fmt",
       [&] {
         sw::WavLayout l;
         // A chunk ahead of fmt moves it away from its usual offset, so the loader has to walk the
         // chunks by their lengths instead of reading a fixed header.
         l.beforeFmt = list;
         l.afterFmt = list + sw::Chunk("fact", std::string(4, '\0'));
         return l;
       }(),
       5},
      // The samples end where the data chunk says, not at the end of the file.
      {"chunk after the data",
       [&] {
         sw::WavLayout l;
         l.afterData = list;
         return l;
       }(),
       5},
      {"stated data length shorter",
       [] {
         sw::WavLayout l;
         // Six bytes are three samples of two bytes, so the last two samples in the file must be
         // left out.
         l.dataLength = 6;
         return l;
       }(),
       3},
      // A stated length past the end of the file takes what is there.
      {"stated data length longer",
       [] {
         sw::WavLayout l;
         l.dataLength = 1000000;
         return l;
       }(),
       5},
  };
  for (const auto& c : cases) {
    Loaded got = Load(sw::Wav(samples, c.layout), kMimeWav);
    ASSERT_EQ(got.result, 1) << c.name;
    // The header has been stripped and only samples remain, so the key no longer says WAV.
    EXPECT_EQ(got.mime, kMimePcm) << c.name;
    std::vector<int16_t> want(samples.begin(),
                              samples.begin() + static_cast<long>(c.expectedSamples));
    EXPECT_EQ(got.data, Le(want)) << c.name;
  }
}

TEST(WavLoad, HeadersThatFailLeaveTheMediaEmpty) {
  const std::vector<int16_t> samples(100, 7);
  // Changes one field of an otherwise valid layout, so each case can fail for one reason only.
  auto with = [](auto change) {
    sw::WavLayout l;
    change(l);
    return l;
  };
  std::string riff = sw::Wav(samples);
  std::string notRiff = riff;
  // Byte 0 starts the word RIFF and byte 8 the word WAVE. The rest of the file stays valid in both
  // copies.
  notRiff[0] = 'X';
  std::string notWave = riff;
  notWave[8] = 'X';
  // The two cuts follow from the layout: 12 bytes of RIFF header, 8 of chunk header and 16 of
  // format make 36. Cutting at 36 keeps the whole format but no data chunk, and cutting at 30
  // stops ten bytes into the format.
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"stereo", sw::Wav(samples, with([](sw::WavLayout& l) { l.channels = 2; }))},
      {"22050 Hz", sw::Wav(samples, with([](sw::WavLayout& l) { l.rate = 22050; }))},
      {"18-byte fmt", sw::Wav(samples, with([](sw::WavLayout& l) { l.fmtLength = 18; }))},
      {"8 bits", sw::Wav(samples, with([](sw::WavLayout& l) { l.bits = 8; }))},
      {"not PCM", sw::Wav(samples, with([](sw::WavLayout& l) { l.formatTag = 3; }))},
      {"no RIFF", notRiff},
      {"no WAVE", notWave},
      {"cut inside fmt", riff.substr(0, 30)},
      {"no data chunk", riff.substr(0, 36)},
      {"empty data", sw::Wav({})},
      {"a chunk longer than the file", "RIFF\x10\0\0\0WAVELIST\xff\xff\xff\x7f"},
  };
  for (const auto& c : cases) {
    Loaded got = Load(c.bytes, kMimeWav);
    EXPECT_EQ(got.result, 0) << c.name;
    EXPECT_TRUE(got.data.empty()) << c.name;
  }
  // Empty input fails even for samples that would need no decoding.
  EXPECT_EQ(Load("", kMimePcm).result, 0);
}

TEST(WavLoad, OtherKeysLoadAsTheyAre) {
  // A key the loader has no decoder for: the bytes are kept unchanged under the same key, and even
  // three bytes count as a success.
  Loaded got = Load("abc", 0x027B32F1);
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.mime, 0x027B32F1u);
  EXPECT_EQ(got.data, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(WavHeader, CanonicalBytes) {
  // Four bytes larger than the header, so a writer that went on past 44 would be caught by the
  // count and not by the end of the buffer.
  uint8_t buffer[48] = {};
  CArrayOutputStream out;
  out.Open(buffer, sizeof buffer);
  WriteWavHeader(out, 1, 16, 44100, 88200);
  EXPECT_EQ(out.m_nCount, 44u);
  // Field by field: RIFF length and data length carry the data size.
  std::string got(reinterpret_cast<char*>(buffer), 44);
  EXPECT_EQ(got.substr(0, 4), "RIFF");
  EXPECT_EQ(got.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(got.substr(36, 4), "data");
  CArrayInputStream in;
  in.Open(buffer, 44);
  in.Skip(4);
  // The RIFF length leaves out its own first 8 bytes, so it is the data size plus 44 - 8 = 36.
  EXPECT_EQ(in.ReadUInt32(), 88200u + 36);
  in.Skip(8);
  EXPECT_EQ(in.ReadUInt32(), 16u);
  EXPECT_EQ(in.ReadUInt16(), 1);
  EXPECT_EQ(in.ReadUInt16(), 1);
  EXPECT_EQ(in.ReadUInt32(), 44100u);
  // One second of mono 16-bit sound is 44100 x 2 = 88200 bytes, which is also the data size passed
  // in. The 2 that follows is the size of one sample frame.
  EXPECT_EQ(in.ReadUInt32(), 88200u);
  EXPECT_EQ(in.ReadUInt16(), 2);
  EXPECT_EQ(in.ReadUInt16(), 16);
  in.Skip(4);
  EXPECT_EQ(in.ReadUInt32(), 88200u);
  // The header our fixture writer makes is the same one.
  EXPECT_EQ(sw::Wav(std::vector<int16_t>(44100, 0)).substr(0, 44), got);
}

// ---- ADPCM ----

TEST(Adpcm, NibblesAtTheSmallestStep) {
  // The amount 12 tells this decoder from the usual one. At step 7 the common shift-and-add form
  // gives 7 + 3 + 1 = 11 for nibble 7, so swapping in a standard IMA routine would fail here. Bit
  // 8 of a nibble is the sign, and an index of 8 means step 16.
  struct {
    uint8_t byte;
    int16_t first, second;
    int8_t index;
  } cases[] = {
      // High nibble first; each from a fresh state (value 0, step 7).
      {0x07, 0, 12, 8},   // 0 adds 0 (index 0 - 1 stays 0); 7 adds 12, index + 8
      {0x0F, 0, -12, 8},  // 15 subtracts 12
      {0x70, 12, 14, 7},  // 7: +12, index 8 (step 16); then 0: +2, index 7
      {0xF8, -12, -14, 7},
  };
  for (const auto& c : cases) {
    adpcm_state state = {};
    int16_t out[2];
    adpcm_decoder(&c.byte, out, 1, 1, &state);
    EXPECT_EQ(out[0], c.first) << int(c.byte);
    EXPECT_EQ(out[1], c.second) << int(c.byte);
    EXPECT_EQ(state.index[0], c.index) << int(c.byte);
    // The state must end on the last sample written, because a longer sound is decoded in several
    // calls that carry it on.
    EXPECT_EQ(state.valprev[0], c.second) << int(c.byte);
  }
  // Two channels: the low nibble belongs to channel 1.
  adpcm_state state = {};
  // High nibble 7 moves channel 0 up by 12 and low nibble 15 moves channel 1 down by 12. Each
  // starts from its own zero state; with a shared state the second would start at 12 and end
  // elsewhere.
  uint8_t byte = 0x7F;
  int16_t out[2];
  adpcm_decoder(&byte, out, 1, 2, &state);
  EXPECT_EQ(out[0], 12);
  EXPECT_EQ(out[1], -12);
  EXPECT_EQ(state.valprev[1], -12);
  EXPECT_EQ(state.index[1], 8);
}

TEST(Adpcm, CoderAndDecoderAgree) {
  for (int channels : {1, 2}) {
    std::vector<int16_t> tone = sw::Tone(2000, 440.0, 20000);
    // One byte holds two samples, so the 2000 samples take 1000 bytes. With two channels the same
    // samples are read as alternating left and right.
    std::vector<uint8_t> coded(tone.size() / 2);
    adpcm_state enc = {};
    adpcm_coder(tone.data(), coded.data(), static_cast<int>(tone.size()), channels, &enc);
    std::vector<int16_t> decoded(tone.size());
    adpcm_state dec = {};
    adpcm_decoder(coded.data(), decoded.data(), static_cast<int>(coded.size()), channels, &dec);
    // The coder tracks exactly what the decoder rebuilds.
    for (int c = 0; c < channels; ++c) {
      EXPECT_EQ(enc.valprev[c], dec.valprev[c]) << channels;
      EXPECT_EQ(enc.index[c], dec.index[c]) << channels;
    }
    // Samples alternate between the channels, so the last one decoded belongs to the highest
    // channel.
    EXPECT_EQ(enc.valprev[channels - 1], decoded.back());
    int worst = 0;
    // The first 200 samples are skipped: the step starts at 7 and has to grow before it can follow
    // a loud tone. After that the error must stay below a tenth of the 20000 the tone was made
    // with.
    for (size_t i = 200; i < tone.size(); ++i)
      worst = std::max(worst, std::abs(decoded[i] - tone[i]));
    EXPECT_LT(worst, 2000) << channels;
  }
  // An odd count ends with a byte whose low nibble is zero.
  const int16_t three[3] = {-5000, -5000, -5000};
  // Filled with ones so that a nibble the coder failed to write would not pass for zero.
  uint8_t out[2] = {0xFF, 0xFF};
  adpcm_state state = {};
  adpcm_coder(three, out, 3, 1, &state);
  // 0x88 covers the sign bits of both nibbles in the byte.
  EXPECT_EQ(out[0] & 0x88, 0x88);  // both negative
  EXPECT_EQ(out[1] & 0x0F, 0);
  EXPECT_EQ(out[1] & 0x80, 0x80);
}

TEST(Adpcm, LoadDecodesFourBytesPerSourceByte) {
  std::vector<int16_t> tone = sw::Tone(128, 1000.0);
  std::string coded(64, '\0');
  adpcm_state enc = {};
  adpcm_coder(tone.data(), reinterpret_cast<uint8_t*>(&coded[0]), 128, 1, &enc);
  Loaded got = Load(coded, kMimeAdpcm);
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.mime, kMimePcm);
  // 64 source bytes hold 128 samples, and 128 x 2 = 256 bytes.
  ASSERT_EQ(got.data.size(), 256u);
  std::vector<int16_t> direct(128);
  adpcm_state dec = {};
  // Decoding everything in one call is the yardstick: loading goes through the stream, and must
  // give the same bytes.
  adpcm_decoder(reinterpret_cast<const uint8_t*>(coded.data()), direct.data(), 64, 1, &dec);
  EXPECT_EQ(got.data, Le(direct));

  // Longer than one chunk and not a multiple of it.
  std::string longer(1000, '\x37');
  got = Load(longer, kMimeAdpcm);
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.data.size(), 4000u);
}

TEST(Adpcm, StreamReadsSkipsAndRefusesOverruns) {
  std::string coded(100, '\x5A');
  CArrayInputStream source;
  source.Open(coded.data(), 100);
  CADPCMInputStream adpcm;
  ASSERT_EQ(adpcm.Open(&source, 100, 1), 1);
  EXPECT_EQ(adpcm.Available(), 400u);
  // 130 bytes are 32.5 source bytes, so the skip ends in the middle of a decoded group of four. It
  // still has to run the decoder over what it passes, since later samples build on earlier ones.
  // The 270 bytes read next end exactly at 400.
  adpcm.Skip(130);
  uint8_t buffer[300];
  adpcm.Read(buffer, 270);
  EXPECT_EQ(adpcm.m_bError, 0);
  EXPECT_EQ(adpcm.Available(), 0u);
  adpcm.Read(buffer, 2);
  EXPECT_EQ(adpcm.m_bError, 1);
  // A refused read zeroes the buffer instead of leaving the samples of the previous read in it.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(adpcm.Available(), 0u);

  // A source shorter than stated: the failed chunk read is an error.
  CArrayInputStream shortSource;
  shortSource.Open(coded.data(), 10);
  // Opens the same object again after its error, with a source that holds 10 of the stated 100
  // bytes. The 200 bytes asked for need 50 source bytes. After the failure nothing is available,
  // although the stated length promised more.
  ASSERT_EQ(adpcm.Open(&shortSource, 100, 1), 1);
  adpcm.Read(buffer, 200);
  EXPECT_EQ(adpcm.m_bError, 1);
  EXPECT_EQ(adpcm.Available(), 0u);
}

// ---- Ogg Vorbis ----

int RunTool(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()); }

// Uses the vorbis-tools programs as an independent encoder and decoder. The tests work in a
// temporary directory of their own, so their files do not meet.
class VorbisTest : public ::testing::Test {
 protected:
  // A tone encoded by oggenc from our own WAV file.
  std::string Encode(const std::vector<int16_t>& samples, sw::WavLayout layout = {},
                     const std::string& name = "tone") {
    std::string wav = dir.file(name + ".wav"), ogg = dir.file(name + ".ogg");
    EXPECT_TRUE(kq::testing::WriteFile(wav, sw::Wav(samples, layout)));
    // Checked with EXPECT because a function that returns a value cannot use ASSERT. Callers
    // therefore test for an empty result before they go on.
    EXPECT_EQ(RunTool("oggenc -Q -q 4 -o " + ogg + " " + wav), 0)
        << "oggenc (vorbis-tools) missing?";
    std::vector<uint8_t> bytes = kq::testing::ReadFile(ogg);
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<int16_t> Reference(const std::string& ogg) {
    std::string in = dir.file("ref.ogg"), out = dir.file("ref.raw");
    kq::testing::WriteFile(in, ogg);
    // The options ask for raw signed 16-bit samples, low byte first and without a header, so the
    // file can be read as plain pairs of bytes.
    EXPECT_EQ(RunTool("oggdec -Q -R -b 16 -e 0 -s 1 -o " + out + " " + in), 0);
    std::vector<uint8_t> raw = kq::testing::ReadFile(out);
    std::vector<int16_t> samples(raw.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    return samples;
  }

  kq::testing::TempDir dir;
};

// Rewrites the granule position of the last page and its checksum, so the
// stream states another duration.
uint32_t OggCrc(const std::string& page) {
  // The Ogg form of CRC-32: it starts at 0, takes the top bit first and is not inverted at the
  // end. The more common zip form would give another value, and the decoder would drop the page.
  uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= static_cast<uint32_t>(byte) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::string WithLastGranule(std::string ogg, uint64_t granule) {
  size_t at = 0, last = std::string::npos;
  while (at + 27 <= ogg.size() && ogg.compare(at, 4, "OggS") == 0) {
    // A page has a 27-byte header whose last byte counts the segments, then one length byte for
    // each segment, then the data. Two segments of 255 and 10 bytes make a page of 27 + 2 + 265 =
    // 294 bytes.
    size_t segments = static_cast<unsigned char>(ogg[at + 26]);
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(ogg[at + 27 + i]);
    last = at;
    at += length;
  }
  // The walk must end exactly at the end of the text; otherwise the page it stopped on is not the
  // last one.
  EXPECT_EQ(at, ogg.size());
  // The position is eight bytes at offset 6, low byte first. For this sound it counts samples, so
  // the last page's value states the duration.
  for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<char>((granule >> (8 * i)) & 0xFF);
  // The checksum is defined over the page with its own field set to zero, so the field is cleared
  // before the sum is taken and filled in afterwards.
  for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = 0;
  uint32_t crc = OggCrc(ogg.substr(last));
  for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return ogg;
}

TEST_F(VorbisTest, OneSecondDecodesTo88200BytesCloseToOggdec) {
  std::vector<int16_t> tone = sw::Tone(44100, 440.0, 12000);
  const std::vector<int16_t> high = sw::Tone(44100, 3000.0, 3000);
  // The two peaks add up to at most 15000, so the sum cannot overflow 16 bits.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(tone[i] + high[i]);
  std::string ogg = Encode(tone);
  ASSERT_FALSE(ogg.empty());
  Loaded got = Load(ogg, kMimeOggVorbis);
  ASSERT_EQ(got.result, 1);
  EXPECT_EQ(got.mime, kMimePcm);
  ASSERT_EQ(got.data.size(), 88200u);
  std::vector<int16_t> ref = Reference(ogg);
  ASSERT_EQ(ref.size(), 44100u);
  int worst = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    int ours = static_cast<int16_t>(got.data[2 * i] | (got.data[2 * i + 1] << 8));
    worst = std::max(worst, std::abs(ours - ref[i]));
  }
  // Two decoders may round differently, so a sample may be off by 8 out of 32768.
  EXPECT_LE(worst, 8);

  // With a header: 44 more bytes, the header our writer would make.
  uint8_t* data = nullptr;
  uint32_t length = 0;
  // A last argument of 0 puts the WAV header in front of the samples. The decoder allocates the
  // buffer and the caller frees it with np_free.
  ASSERT_EQ(DecodeVorbisBitstream(reinterpret_cast<const uint8_t*>(ogg.data()),
                                  static_cast<uint32_t>(ogg.size()), &data, &length, 0),
            1);
  ASSERT_EQ(length, 88244u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 44),
            sw::Wav(std::vector<int16_t>(44100)).substr(0, 44));
  EXPECT_EQ(std::vector<uint8_t>(data + 44, data + length), got.data);
  np_free(data);
}

TEST_F(VorbisTest, OnlyMonoAt44100) {
  sw::WavLayout stereo;
  stereo.channels = 2;
  sw::WavLayout slow;
  slow.rate = 22050;
  std::vector<int16_t> tone = sw::Tone(22050, 440.0);
  for (const auto& [name, layout] : {std::pair{"stereo", stereo}, std::pair{"22050 Hz", slow}}) {
    // The case name is not used as the file name because "22050 Hz" has a space, and the path goes
    // unquoted into a shell command. The name is compared as a std::string, since comparing the
    // bare pointers would compare addresses.
    std::string ogg = Encode(tone, layout, name == std::string("stereo") ? "stereo" : "slow");
    ASSERT_FALSE(ogg.empty()) << name;
    Loaded got = Load(ogg, kMimeOggVorbis);
    EXPECT_EQ(got.result, 0) << name;
    EXPECT_TRUE(got.data.empty()) << name;
  }
}

// The stated duration sizes the buffer: one past the cap is refused, and a
// stream that ends before its stated duration leaves silence, not old memory.
TEST_F(VorbisTest, StatedDurationIsCappedAndUndeliveredTailIsZero) {
  // Long enough for several pages, so the last one can state its own end.
  std::vector<int16_t> tone = sw::Tone(4 * 44100, 440.0, 12000);
  const std::vector<int16_t> high = sw::Tone(4 * 44100, 5000.0, 6000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(tone[i] + high[i]);
  std::string ogg = Encode(tone);
  ASSERT_FALSE(ogg.empty());
  // The untouched stream gives its true four seconds, 352800 bytes, so the differences below come
  // from the rewritten duration.
  ASSERT_EQ(Load(ogg, kMimeOggVorbis).data.size(), 4u * 88200);

  // An hour would need 3600 x 88200 = 317520000 bytes, so the stream is turned down on its word,
  // with no buffer left behind.
  Loaded huge = Load(WithLastGranule(ogg, 44100ull * 3600), kMimeOggVorbis);
  EXPECT_EQ(huge.result, 0);
  EXPECT_TRUE(huge.data.empty());

  Loaded longer = Load(WithLastGranule(ogg, 44100ull * 12), kMimeOggVorbis);
  ASSERT_EQ(longer.result, 1);
  // Twelve seconds lie under the cap, and the buffer gets the stated size of 1058400 bytes
  // although the stream holds only four seconds of sound.
  ASSERT_EQ(longer.data.size(), 12u * 88200);
  size_t lastNonZero = 0;
  for (size_t i = 0; i < longer.data.size(); ++i)
    if (longer.data[i] != 0) lastNonZero = i;
  // The last sound must lie near the end of the fourth second. The extra 8192 bytes allow for the
  // final block, which the real end position would have cut short.
  EXPECT_LT(lastNonZero, 4u * 88200 + 8192);
  EXPECT_GT(lastNonZero, 3u * 88200);
}

TEST_F(VorbisTest, DamagedStreamsFailOrDecodeWithinBounds) {
  std::string ogg = Encode(sw::Tone(4410, 440.0));
  ASSERT_FALSE(ogg.empty());
  // The right page mark with nothing after it, then bytes without a mark: both must fail while the
  // stream is being opened.
  EXPECT_EQ(Load("OggS", kMimeOggVorbis).result, 0);
  EXPECT_EQ(Load(std::string(300, 'x'), kMimeOggVorbis).result, 0);
  for (size_t cut : {ogg.size() / 4, ogg.size() / 2, ogg.size() - 1}) {
    // Either outcome is accepted, since a cut stream may still hold whole pages. What counts is
    // the size: at most the 4410 samples, 8820 bytes, plus a small margin, and no data after a
    // failure.
    Loaded got = Load(ogg.substr(0, cut), kMimeOggVorbis);
    if (got.result) {
      EXPECT_LE(got.data.size(), 8820u + 4096) << cut;
    } else {
      EXPECT_TRUE(got.data.empty()) << cut;
    }
  }
}

TEST(MemoryBufferStream, SeekReadAndTell) {
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CMemoryBufferStream s(bytes, sizeof bytes);
  uint8_t out[16] = {};
  EXPECT_EQ(CMemoryBufferStream::_read(out, 1, 4, &s), 4u);
  EXPECT_EQ(CMemoryBufferStream::_tell(&s), 4);
  EXPECT_EQ(CMemoryBufferStream::_seek(&s, 2, 1), 0);
  // Asks for 8 items of 2 bytes with 4 bytes left after position 6. The result counts bytes, not
  // items as fread does, so it is 4.
  EXPECT_EQ(CMemoryBufferStream::_read(out, 2, 8, &s), 4u);
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(CMemoryBufferStream::_seek(&s, 0, 2), 0);
  EXPECT_EQ(CMemoryBufferStream::_tell(&s), 10);
  EXPECT_EQ(CMemoryBufferStream::_read(out, 1, 1, &s), 0u);
  EXPECT_EQ(CMemoryBufferStream::_seek(&s, 5, 2), 0);  // past the end reads nothing
  EXPECT_EQ(CMemoryBufferStream::_read(out, 1, 1, &s), 0u);
  EXPECT_EQ(CMemoryBufferStream::_seek(&s, -11, 2), -1);  // before the start
  // The refused seek leaves the position where the one before put it, at 10 + 5 = 15. A seek back
  // to the start makes the stream readable again.
  EXPECT_EQ(CMemoryBufferStream::_tell(&s), 15);
  EXPECT_EQ(CMemoryBufferStream::_seek(&s, 1, 0), 0);
  EXPECT_EQ(CMemoryBufferStream::_read(out, 1, 1, &s), 1u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(CMemoryBufferStream::_close(&s), 0);
}

// ---- fixed point ----

TEST(Smult, ProductsAndShifts) {
  EXPECT_EQ(smult16(0x00018000, 0x00020000), 0x00030000);
  EXPECT_EQ(smult16(-0x00010000, 0x00008000), -0x00008000);
  EXPECT_EQ(smult16(-1, 1), -1);  // arithmetic shift rounds down
  // 0x01000000 is 1.0 with 24 fraction bits and 0x40000000 is 1.0 with 30, so both calls must
  // return the other factor unchanged, even the largest int.
  EXPECT_EQ(smult24(0x01000000, 0x7FFFFFFF), 0x7FFFFFFF);
  EXPECT_EQ(smult30(0x40000000, -3), -3);
  // Three products are summed before the shift: 1.0 x 2 + 1.0 x 3 - 1.0 x 1 = 4. The 99 leaves no
  // trace in the result.
  EXPECT_EQ(smultv333(0x10000, 2, 0x10000, 3, 0x10000, -1, 99, 16), 4);
  int v[8] = {0x10000, 0x20000, 0x30000, 0, 0x10000, 0, 0, 0};
  // Works on two groups four ints apart and writes each sum to the group's fourth place. With
  // factors of 1.0 the first group gives 1 + 2 + 3 = 6, or 0x60000, and the second keeps its
  // single 1.0.
  smult333n(v, 2, 4, 3, 0x10000, 0x10000, 0x10000, 0);
  EXPECT_EQ(v[3], 0x60000);
  EXPECT_EQ(v[7], 0x10000);
  EXPECT_EQ(fcall([](int a, int b, int c) { return a * 100 + b * 10 + c; }, 1, 2, 3), 123);
  EXPECT_EQ(fcall2([](int a, int b, int c) { return a - b - c; }, 9, 2, 3), 4);
}

}  // namespace

namespace {

// Every cut and a spread of single-bit flips of each kind of sound: loads
// either fail cleanly or give a buffer within the bound the input allows.
TEST_F(VorbisTest, TruncatedAndBitFlippedSoundsLoadSafely) {
  const std::vector<int16_t> tone = sw::Tone(2205, 440.0);
  std::string adpcm(tone.size() / 2, '\0');
  adpcm_state state = {};
  adpcm_coder(tone.data(), reinterpret_cast<uint8_t*>(&adpcm[0]), static_cast<int>(tone.size()), 1,
              &state);
  sw::WavLayout listed;
  // Extra chunks around the format and the data give the cuts and flips more lengths to damage.
  listed.beforeFmt = sw::Chunk("LIST", "INFOabc");
  listed.afterData = sw::Chunk("LIST", "xy");
  const std::string ogg = Encode(sw::Tone(4410, 440.0));
  ASSERT_FALSE(ogg.empty());
  struct {
    uint32_t mime;
    std::string bytes;
    uint32_t bound;  // most decoded bytes an input of this kind may give
  } kinds[] = {
      {kMimeWav, sw::Wav(tone, listed), 0},
      {kMimeAdpcm, adpcm, 0},
      {kMimeOggVorbis, ogg, kVorbisMaxDecodedBytes},
  };
  // A fixed seed, so every run damages the same bits and a failure can be repeated.
  uint32_t seed = 12345;
  for (const auto& k : kinds) {
    auto check = [&](const std::string& bytes) {
      Loaded got = Load(bytes, k.mime);
      // ADPCM grows fourfold and WAV samples cannot be larger than their file. The size of an Ogg
      // stream says little about its duration, so the decoder's own cap is the limit there.
      const uint32_t bound = k.mime == kMimeAdpcm ? 4 * static_cast<uint32_t>(bytes.size())
                             : k.mime == kMimeWav ? static_cast<uint32_t>(bytes.size())
                                                  : k.bound;
      if (got.result) {
        EXPECT_LE(got.data.size(), bound);
        EXPECT_EQ(got.mime, kMimePcm);
      } else {
        EXPECT_TRUE(got.data.empty());
      }
    };
    // Every length is tried for inputs up to 2000 bytes and every seventh for longer ones, which
    // keeps the run short.
    const size_t step = k.bytes.size() > 2000 ? 7 : 1;
    for (size_t cut = 0; cut < k.bytes.size(); cut += step) check(k.bytes.substr(0, cut));
    for (int flip = 0; flip < 400; ++flip) {
      // Starts from the intact bytes each time, so exactly one bit is wrong.
      std::string damaged = k.bytes;
      seed = seed * 1103515245u + 12345u;
      // The low bits of this generator repeat after a few steps, so the lowest eight are dropped.
      // Bit 13, for instance, is bit 5 of byte 1 and is flipped with 0x20.
      size_t bit = (seed >> 8) % (damaged.size() * 8);
      damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
      check(damaged);
    }
  }
}

}  // namespace
