// Sounds in memory and their decoders. A sound is loaded once from a pack
// entry and kept as raw PCM (16-bit signed, mono, 44,100 Hz): WAV files, IMA
// ADPCM nibbles and Ogg Vorbis streams are converted at load; other kinds are
// kept as they are.
#ifndef VAYLO_CMEDIA_H
#define VAYLO_CMEDIA_H

#include <stdint.h>

#include "CInputStream.h"
#include "CResource.h"

class COutputStream;

enum : uint32_t {
  kMimeWav = 0xFD8A7754,
  kMimeAdpcm = 0x32FD9F47,
  kMimeOggVorbis = 0x32FD99E1,
  kMimePcm = 0xFD94B3C1,
};

// The fmt chunk as read.
struct WavFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t sampleRate;
  uint32_t byteRate;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
};

extern const uint8_t kWAVChunkTypeRiffBytes[4];
extern const uint8_t kWAVFormatWaveBytes[4];
extern const uint8_t kWAVChunkTypeFormatBytes[4];
extern const uint8_t kWAVChunkTypeDataBytes[4];

class CMedia : public CBinary {
 public:
  CMedia() = default;
  // Stops every sound event that plays this media, then frees the data.
  ~CMedia() override;

  // 1 on success (converted kinds get key kMimePcm), 0 on failure with the
  // media left empty.
  int Load(CInputStream& in, uint32_t mime);
  // Reads up to the first sample byte. Answers the bytes of samples (the
  // data chunk's length, cut to what the stream still holds), or 0 when the
  // header is not mono 16-bit PCM at 44,100 Hz.
  static uint32_t ReadWavHeader(CInputStream& in, WavFormat& format);
};

struct adpcm_state {
  int16_t valprev[2];
  int8_t index[2];
};

// 2 × count nibbles into as many samples; channels 1 or 2.
void adpcm_decoder(const uint8_t* in, int16_t* out, int count, int channels, adpcm_state* state);
// count samples into (count + 1) / 2 bytes.
void adpcm_coder(const int16_t* in, uint8_t* out, int count, int channels, adpcm_state* state);

// Decodes headerless IMA ADPCM from a source stream: L source bytes give 4L
// bytes of PCM, decoded 64 source bytes at a time.
class CADPCMInputStream : public CInputStream {
 public:
  ~CADPCMInputStream() override {}

  void Close() override;
  int Open(CInputStream* source, uint32_t length, int channels);

 protected:
  bool IsOpenInternal() override { return m_bOpen != 0; }
  uint32_t AvailableInternal() override;
  void SkipInternal(uint32_t count) override;
  void ReadInternal(void* buffer, uint32_t count) override;

 private:
  void ADPCMOpen();
  void ADPCMClose() { m_bOpen = 0; }
  void ADPCMReadChunk();

  uint8_t m_bOpen = 0;
  adpcm_state m_state = {};
  uint8_t m_in[64] = {};
  int16_t m_out[128] = {};
  uint32_t m_outFill = 0;                  // bytes decoded into m_out
  uint32_t m_outPos = 0;                   // bytes of m_out already delivered
  CInputStream* m_pAdpcmSource = nullptr;  // not owned
  uint32_t m_sourceLength = 0;
  uint32_t m_sourceConsumed = 0;
  uint32_t m_totalLength = 0;
  uint32_t m_delivered = 0;
  int m_channels = 1;
};

// Memory source of the Vorbis decoder, read through its callbacks.
class CMemoryBufferStream {
 public:
  CMemoryBufferStream(const uint8_t* data, uint64_t length) : m_pData(data), m_length(length) {}

  static size_t _read(void* destination, size_t size, size_t count, void* stream);
  // whence 0 set, 1 current, 2 end; a target before the start is refused (-1).
  static int _seek(void* stream, int64_t offset, int whence);
  static int _close(void* stream);
  static long _tell(void* stream);

  const uint8_t* m_pData;  // not owned
  uint64_t m_length;
  uint64_t m_position = 0;
};

// Largest decoded Vorbis sound: ten minutes of mono 16-bit PCM at 44,100 Hz.
// A stream whose stated duration asks for more is refused.
constexpr uint32_t kVorbisMaxDecodedBytes = 600u * 44100u * 2u;

// Decodes a whole mono 44,100 Hz Ogg Vorbis stream into a new engine-heap
// buffer (the caller frees it with np_free): PCM only when raw is set, else a
// 44-byte WAV header first. Bytes the stream does not deliver are zero.
// Answers 1, or 0 with both outputs cleared.
int DecodeVorbisBitstream(const uint8_t* bytes, uint32_t length, uint8_t** outData,
                          uint32_t* outLength, int raw);

// A canonical 44-byte WAV header (PCM).
void WriteWavHeader(COutputStream& out, int channels, int bitsPerSample, int sampleRate,
                    uint32_t dataLength);

#endif  // VAYLO_CMEDIA_H
