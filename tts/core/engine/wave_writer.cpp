// RIFF WAVE output: 44-byte header for 16-bit mono PCM, then the samples, little-endian.
#include <android/log.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "arbiter.h"
#include "znt_engine.h"

namespace {

// Header field offsets.
enum {
  kRiffSizeOffset = 4,
  kSampleRateOffset = 24,
  kByteRateOffset = 28,
  kDataSizeOffset = 40,
  kRiffSizeBias = 36,  // header bytes after the RIFF size field, before the data
};

// Shifting gives little-endian bytes whatever the host's byte order: 16000 (0x3E80) becomes 80 3E
// 00 00.
void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// The engine's header image: 16000 Hz, no data until a size is stored.
struct WaveHeaderImage {
  unsigned char bytes[ZNT_WAVE_HEADER_SIZE];
  WaveHeaderImage() {
    memcpy(bytes + 0, "RIFF", 4);
    PutU32(bytes + kRiffSizeOffset, kRiffSizeBias);
    memcpy(bytes + 8, "WAVE", 4);
    memcpy(bytes + 12, "fmt ", 4);
    PutU32(bytes + 16, 16);  // fmt chunk size
    PutU16(bytes + 20, 1);   // PCM
    PutU16(bytes + 22, 1);   // channels
    PutU32(bytes + kSampleRateOffset, 16000);
    PutU32(bytes + kByteRateOffset, 16000 * 2);
    PutU16(bytes + 32, 2);   // bytes per frame
    PutU16(bytes + 34, 16);  // bits per sample
    memcpy(bytes + 36, "data", 4);
    PutU32(bytes + kDataSizeOffset, 0);
  }
};

// ZNTSetWaveHeader rewrites the rate and size fields here in place, so the image keeps the last
// values stored. The file writers below don't read it.
WaveHeaderImage g_header;

bool WriteU32(FILE* f, uint32_t v) {
  unsigned char b[4];
  PutU32(b, v);
  return fwrite(b, 1, 4, f) == 4;
}
bool WriteU16(FILE* f, uint16_t v) {
  unsigned char b[2];
  PutU16(b, v);
  return fwrite(b, 1, 2, f) == 2;
}
// Writes exactly four characters without the terminator, so a tag must have at least four.
bool WriteTag(FILE* f, const char* tag) { return fwrite(tag, 1, 4, f) == 4; }

}  // namespace

extern "C" {

// Updates the shared image even when the destination is null; otherwise the destination needs room
// for the full header. A negative size counts as 0. At 16000 Hz, 32000 bytes store a byte rate of
// 32000 and a RIFF size of 32036.
void ZNTSetWaveHeader(unsigned char* destination, int bytes) {
  const uint32_t rate = static_cast<uint32_t>(ARBITER_GetCtrlParam()->nSamplingRate);
  const uint32_t size = static_cast<uint32_t>(bytes < 0 ? 0 : bytes);
  PutU32(g_header.bytes + kSampleRateOffset, rate);
  PutU32(g_header.bytes + kByteRateOffset, rate * 2);
  PutU32(g_header.bytes + kRiffSizeOffset, size + kRiffSizeBias);
  PutU32(g_header.bytes + kDataSizeOffset, size);
  if (destination != nullptr) memcpy(destination, g_header.bytes, ZNT_WAVE_HEADER_SIZE);
}

// 1 when every field was written, else 0.
int ZNTSaveWave_Header(FILE* file, int bytes) {
  if (file == nullptr || bytes < 0) return 0;
  const uint32_t rate = static_cast<uint32_t>(ARBITER_GetCtrlParam()->nSamplingRate);
  const uint32_t size = static_cast<uint32_t>(bytes);
  bool ok = WriteTag(file, "RIFF");
  // The write stands before "&& ok", so later fields are still attempted after a failure while the
  // result stays false.
  ok = WriteU32(file, size + kRiffSizeBias) && ok;
  ok = WriteTag(file, "WAVE") && ok;
  ok = WriteTag(file, "fmt ") && ok;
  ok = WriteU32(file, 16) && ok;
  ok = WriteU16(file, 1) && ok;
  ok = WriteU16(file, 1) && ok;
  ok = WriteU32(file, rate) && ok;
  ok = WriteU32(file, rate * 2) && ok;
  ok = WriteU16(file, 2) && ok;
  ok = WriteU16(file, 16) && ok;
  ok = WriteTag(file, "data") && ok;
  ok = WriteU32(file, size) && ok;
  return ok ? 1 : 0;
}

// Returns the number of whole samples written, stopping at the first failure. Refused input also
// gives 0, so callers compare the result with their count.
int ZNTSaveWave_Pcm(FILE* file, const short* samples, int count) {
  if (file == nullptr || samples == nullptr || count <= 0) return 0;
  int written = 0;
  for (; written < count; ++written) {
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    if (!WriteU16(file, static_cast<uint16_t>(samples[written]))) break;
  }
  return written;
}

int ZNTSaveWave(const char* path, const short* samples, int bytes) {
  // Null samples are accepted with zero bytes, which produces a file holding just the header.
  if (path == nullptr || bytes < 0 || (bytes > 0 && samples == nullptr)) return -1;
  FILE* file = fopen(path, "wb");
  if (file == nullptr) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "can't open wave file for writing");
    return -1;
  }
  // Whole samples only, so that the header matches the data that follows it.
  const int count = bytes / 2;
  // With 5 bytes, count is 2 and the header announces 4.
  bool ok = ZNTSaveWave_Header(file, count * 2) == 1;
  // Samples are skipped if the header failed. For a count of 0 the call returns 0, which still
  // matches.
  ok = ok && ZNTSaveWave_Pcm(file, samples, count) == count;
  // fclose comes first in the expression so the file is closed even after a failed write; its
  // result matters because buffered data may reach the file only then.
  ok = fclose(file) == 0 && ok;
  if (!ok) {
    __android_log_print(ANDROID_LOG_ERROR, kLogTag, "writing the wave file failed");
    return -1;
  }
  return 0;
}

}  // extern "C"
