// Ogg Vorbis decoding with the integer decoder, reading from memory through
// its callbacks.
#include <string.h>
#include <tremor/ivorbisfile.h>

#include "CMedia.h"
#include "COutputStream.h"

size_t CMemoryBufferStream::_read(void* destination, size_t size, size_t count, void* stream) {
  CMemoryBufferStream* s = static_cast<CMemoryBufferStream*>(stream);
  // A seek may leave the position past the end; this test keeps the subtraction below from
  // wrapping.
  if (s == nullptr || destination == nullptr || s->m_position >= s->m_length) return 0;
  uint64_t wanted = static_cast<uint64_t>(size) * count;
  // If size times count overflowed, the request becomes the largest possible one and is then cut
  // to what is left.
  if (size != 0 && wanted / size != count) wanted = UINT64_MAX;
  uint64_t left = s->m_length - s->m_position;
  uint64_t n = wanted < left ? wanted : left;
  memcpy(destination, s->m_pData + s->m_position, static_cast<size_t>(n));
  s->m_position += n;
  return static_cast<size_t>(n);
}

// The whence values 0, 1 and 2 count from the start, the current position and the end. A refused
// seek returns -1 and leaves the position unchanged.
int CMemoryBufferStream::_seek(void* stream, int64_t offset, int whence) {
  CMemoryBufferStream* s = static_cast<CMemoryBufferStream*>(stream);
  if (s == nullptr) return -1;
  int64_t base;
  switch (whence) {
    case 0:
      base = 0;
      break;
    case 1:
      base = static_cast<int64_t>(s->m_position);
      break;
    case 2:
      base = static_cast<int64_t>(s->m_length);
      break;
    default:
      return -1;
  }
  // A target before the start (or past any 64-bit position) is refused; one
  // past the end is kept and reads nothing.
  if (offset < 0 ? base < -offset : base > INT64_MAX - offset) return -1;
  s->m_position = static_cast<uint64_t>(base + offset);
  return 0;
}

int CMemoryBufferStream::_close(void*) { return 0; }

long CMemoryBufferStream::_tell(void* stream) {
  CMemoryBufferStream* s = static_cast<CMemoryBufferStream*>(stream);
  return s != nullptr ? static_cast<long>(static_cast<uint32_t>(s->m_position)) : 0;
}

namespace {

// Takes the offset as the library's own ogg_int64_t, so the function's type matches seek_func even
// where int64_t is a different type of the same width.
int SeekCallback(void* stream, ogg_int64_t offset, int whence) {
  return CMemoryBufferStream::_seek(stream, offset, whence);
}

}  // namespace

// Returns 1 with a new buffer that the caller must release with np_free, or 0 with both outputs
// cleared. A nonzero raw gives bare PCM; otherwise a 44-byte WAV header comes first.
int DecodeVorbisBitstream(const uint8_t* bytes, uint32_t length, uint8_t** outData,
                          uint32_t* outLength, int raw) {
  if (outData == nullptr || outLength == nullptr) return 0;
  *outData = nullptr;
  *outLength = 0;
  if (bytes == nullptr || length == 0) return 0;

  CMemoryBufferStream source(bytes, length);
  ov_callbacks callbacks;
  callbacks.read_func = &CMemoryBufferStream::_read;
  callbacks.seek_func = &SeekCallback;
  callbacks.close_func = &CMemoryBufferStream::_close;
  callbacks.tell_func = &CMemoryBufferStream::_tell;
  OggVorbis_File file;
  if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) < 0) return 0;

  int result = 0;
  uint8_t* buffer = nullptr;
  vorbis_info* info = ov_info(&file, -1);
  // The integer decoder gives the length in milliseconds, and a negative number on failure, which
  // the ms > 0 test rejects.
  ogg_int64_t ms = ov_time_total(&file, -1);
  // Only what the mixer plays: mono at 44,100 Hz, within the size cap.
  if (info != nullptr && info->channels == 1 && info->rate == 44100 && ms > 0 &&
      ms <= static_cast<ogg_int64_t>(kVorbisMaxDecodedBytes) * 500 / 44100) {
    // 44,100 samples of two bytes a second come to 44100 * ms / 500 bytes, so 1,500 ms gives
    // 132,300. The size cap checked above bounds the result before it is narrowed.
    uint32_t pcmBytes =
        static_cast<uint32_t>(static_cast<uint64_t>(44100) * static_cast<uint64_t>(ms) / 500);
    uint32_t header = raw ? 0 : 44;
    buffer = static_cast<uint8_t*>(np_malloc(static_cast<int>(pcmBytes + header)));
    if (buffer != nullptr) {
      bool ok = true;
      if (!raw) {
        CArrayOutputStream out;
        out.Open(buffer, 44);
        WriteWavHeader(out, 1, 16, 44100, pcmBytes);
        // The samples start at byte 44, so a header of any other length would not join up with
        // them.
        ok = out.m_bError == 0 && out.m_nCount == 44;
      }
      if (ok) {
        uint8_t* pcm = buffer + header;
        uint32_t written = 0;
        // One ov_read call may return far less than asked for, so reading goes on until the buffer
        // is full. Zero means the end and a negative result an error; both end the loop, and the
        // rest becomes silence.
        while (written < pcmBytes) {
          uint32_t want = pcmBytes - written;
          if (want > 0x7FFFFFFFu) want = 0x7FFFFFFFu;
          long got = ov_read(&file, reinterpret_cast<char*>(pcm + written), static_cast<int>(want),
                             nullptr);
          if (got <= 0) break;
          written += static_cast<uint32_t>(got) < want ? static_cast<uint32_t>(got) : want;
        }
        // A stream that ends early leaves silence, not stale memory.
        memset(pcm + written, 0, pcmBytes - written);
        *outData = buffer;
        *outLength = pcmBytes + header;
        // The caller owns the buffer now; clearing the pointer keeps the shared np_free below from
        // releasing it. On a failed header the pointer is still set and the buffer is freed there.
        buffer = nullptr;
        result = 1;
      }
    }
  }
  np_free(buffer);
  // Must run while source is still in scope, since the decoder closes its input through the
  // callbacks.
  ov_clear(&file);
  return result;
}
