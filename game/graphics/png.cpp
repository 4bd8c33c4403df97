// PNG chunk headers and footers.
#include "CPNG.h"

#include <string.h>

#include "CInputStream.h"

// Reads the fixed-layout parts of a PNG stream: signature, chunk header, IHDR body and chunk CRC.
// Each function consumes bytes from the stream's current position, so a caller checks the
// signature first and then takes header, data and footer for each chunk in turn. The parsers that
// return 1 or 0 fail when the stream's error flag is set after their reads.
int CPNG::ParsePNGV12ChunkType(CInputStream& stream) {
  static const char kNames[5][4] = {{'I', 'H', 'D', 'R'},
                                    {'P', 'L', 'T', 'E'},
                                    {'t', 'R', 'N', 'S'},
                                    {'I', 'D', 'A', 'T'},
                                    {'I', 'E', 'N', 'D'}};
  uint8_t name[4];
  stream.Read(name, 4);
  if (stream.m_bError) return kChunkOther;
  // The result is the table position plus one, so IDAT at index 3 gives 4. Reordering kNames would
  // change the codes.
  for (int i = 0; i < 5; ++i)
    if (memcmp(name, kNames[i], 4) == 0) return i + 1;
  return kChunkOther;
}

int CPNG::ParsePNGV12ChunkHeader(CInputStream& stream, PNGV12ChunkHeader& header) {
  header.length = stream.ReadUInt32();
  header.type = ParsePNGV12ChunkType(stream);
  return stream.m_bError ? 0 : 1;
}

int CPNG::ParsePNGV12ChunkFooter(CInputStream& stream, PNGV12ChunkFooter& footer) {
  // These four bytes follow the chunk's data; reading them leaves the stream at the next chunk
  // header.
  footer.crc = stream.ReadUInt32();
  return stream.m_bError ? 0 : 1;
}

int CPNG::VerifyPNGV12Signature(CInputStream& stream) {
  static const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  uint8_t bytes[8];
  stream.Read(bytes, 8);
  return !stream.m_bError && memcmp(bytes, kSignature, 8) == 0 ? 1 : 0;
}

int CPNG::ParsePNGV12ImageHeaderChunk(CInputStream& stream, uint32_t length,
                                      PNGV12ImageHeader& header) {
  // 13 is two 4-byte sizes plus five single bytes. Any other length is refused before a byte is
  // read.
  if (length != 13) return 0;
  header.width = stream.ReadInt32();
  header.height = stream.ReadInt32();
  header.bitDepth = stream.ReadUInt8();
  header.colorType = stream.ReadUInt8();
  header.compression = stream.ReadUInt8();
  header.filter = stream.ReadUInt8();
  header.interlace = stream.ReadUInt8();
  return stream.m_bError ? 0 : 1;
}
