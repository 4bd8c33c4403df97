// Loading sounds: WAV header reading, conversion by kind, and the media's
// release, which first takes every sound event off it.
#include "CMedia.h"

#include <string.h>

#include "COutputStream.h"
#include "ICMediaPlayer.h"

const uint8_t kWAVChunkTypeRiffBytes[4] = {'R', 'I', 'F', 'F'};
const uint8_t kWAVFormatWaveBytes[4] = {'W', 'A', 'V', 'E'};
const uint8_t kWAVChunkTypeFormatBytes[4] = {'f', 'm', 't', ' '};
const uint8_t kWAVChunkTypeDataBytes[4] = {'d', 'a', 't', 'a'};

namespace {

bool Is(const uint8_t id[4], const uint8_t expected[4]) { return memcmp(id, expected, 4) == 0; }

// Reads chunk headers, skipping each payload (with the pad byte of an odd
// length), until one with the wanted id; answers its length. False on a
// stream error or at the end of the stream.
bool FindChunk(CInputStream& in, const uint8_t wanted[4], uint32_t& length) {
  for (;;) {
    uint8_t id[4];
    in.Read(id, 4);
    length = in.ReadUInt32();
    if (in.m_bError) return false;
    if (Is(id, wanted)) return true;
    uint64_t skip = static_cast<uint64_t>(length) + (length & 1u);
    if (skip > in.Available()) return false;
    in.Skip(static_cast<uint32_t>(skip));
    if (in.m_bError) return false;
  }
}

}  // namespace

uint32_t CMedia::ReadWavHeader(CInputStream& in, WavFormat& format) {
  memset(&format, 0, sizeof format);
  uint8_t tag[4];
  in.Read(tag, 4);
  in.ReadUInt32();  // RIFF length, not checked
  if (in.m_bError || !Is(tag, kWAVChunkTypeRiffBytes)) return 0;
  in.Read(tag, 4);
  if (in.m_bError || !Is(tag, kWAVFormatWaveBytes)) return 0;

  uint32_t length = 0;
  if (!FindChunk(in, kWAVChunkTypeFormatBytes, length) || length != 16) return 0;
  format.formatTag = in.ReadUInt16();
  format.channels = in.ReadUInt16();
  format.sampleRate = in.ReadUInt32();
  format.byteRate = in.ReadUInt32();
  format.blockAlign = in.ReadUInt16();
  format.bitsPerSample = in.ReadUInt16();
  if (in.m_bError) return 0;
  if (format.formatTag != 1 || format.channels != 1 || format.sampleRate != 44100 ||
      format.bitsPerSample != 16)
    return 0;

  if (!FindChunk(in, kWAVChunkTypeDataBytes, length)) return 0;
  uint32_t left = in.Available();
  return length < left ? length : left;
}

int CMedia::Load(CInputStream& in, uint32_t mime) {
  uint32_t available = in.Available();
  // Sounds still playing the old data must not outlive it.
  ICMediaPlayer* player = ICMediaPlayer::FindInstance();
  if (player != nullptr && m_pData != nullptr)
    static_cast<CMediaPlayer*>(player)->StopBeforeDelete(this);
  Destroy();
  m_mimeKey = 0;
  if (available == 0) return 0;

  switch (mime) {
    case kMimeAdpcm: {
      // The decoded form is four times the source: keep that in 32 bits.
      if (available > 0x1FFFFFFFu) return 0;
      CADPCMInputStream adpcm;
      adpcm.Open(&in, available, 1);
      return CBinary::Load(adpcm, kMimePcm);
    }
    case kMimeWav: {
      WavFormat format;
      uint32_t samples = ReadWavHeader(in, format);
      if (samples == 0) return 0;
      CInputStream view;
      if (!view.Open(&in, samples)) return 0;
      return CBinary::Load(view, kMimePcm);
    }
    case kMimeOggVorbis: {
      uint8_t* bytes = static_cast<uint8_t*>(
          np_malloc(available > 0x7FFFFFFFu ? 0 : static_cast<int>(available)));
      if (bytes == nullptr) return 0;
      in.Read(bytes, available);
      int result = 0;
      if (!in.m_bError) {
        result = DecodeVorbisBitstream(bytes, available, &m_pData, &m_nSize, 1);
        if (result) m_mimeKey = kMimePcm;
      }
      np_free(bytes);
      if (!result) {
        m_pData = nullptr;
        m_nSize = 0;
      }
      return result;
    }
    default:
      return CBinary::Load(in, mime);
  }
}

CMedia::~CMedia() {
  // A player that does not exist plays nothing: it is not made just for this.
  ICMediaPlayer* player = ICMediaPlayer::FindInstance();
  if (player != nullptr) static_cast<CMediaPlayer*>(player)->StopBeforeDelete(this);
}

void WriteWavHeader(COutputStream& out, int channels, int bitsPerSample, int sampleRate,
                    uint32_t dataLength) {
  uint16_t blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
  out.Write(kWAVChunkTypeRiffBytes, 4);
  out.WriteUInt32(dataLength + 36);
  out.Write(kWAVFormatWaveBytes, 4);
  out.Write(kWAVChunkTypeFormatBytes, 4);
  out.WriteUInt32(16);
  out.WriteUInt16(1);
  out.WriteUInt16(static_cast<uint16_t>(channels));
  out.WriteUInt32(static_cast<uint32_t>(sampleRate));
  out.WriteUInt32(static_cast<uint32_t>(sampleRate) * blockAlign);
  out.WriteUInt16(blockAlign);
  out.WriteUInt16(static_cast<uint16_t>(bitsPerSample));
  out.Write(kWAVChunkTypeDataBytes, 4);
  out.WriteUInt32(dataLength);
}
