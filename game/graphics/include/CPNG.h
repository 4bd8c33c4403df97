// Chunk structure of PNG files. Chunk words are big-endian: callers switch
// the stream to big-endian reads first.
#ifndef VAYLO_CPNG_H
#define VAYLO_CPNG_H

#include <stdint.h>

class CInputStream;

class CPNG {
 public:
  // Chunk type numbers; any other type name reads as kChunkOther.
  enum : int {
    kChunkOther = 0,
    kChunkIHDR = 1,
    kChunkPLTE = 2,
    kChunktRNS = 3,
    kChunkIDAT = 4,
    kChunkIEND = 5,
  };

  struct PNGV12ChunkHeader {
    uint32_t length;  // bytes of chunk data
    int type;         // kChunk...
  };
  struct PNGV12ChunkFooter {
    uint32_t crc;  // read, never checked
  };
  struct PNGV12ImageHeader {
    int32_t width;
    int32_t height;
    uint8_t bitDepth;
    uint8_t colorType;
    uint8_t compression;
    uint8_t filter;
    uint8_t interlace;
  };

  // The 8 signature bytes; 1 when they match.
  static int VerifyPNGV12Signature(CInputStream& stream);
  // The IHDR data; 0 without reading when length is not 13.
  static int ParsePNGV12ImageHeaderChunk(CInputStream& stream, uint32_t length,
                                         PNGV12ImageHeader& header);

  // Each answers 1 unless the stream reported an error, then 0.
  static int ParsePNGV12ChunkHeader(CInputStream& stream, PNGV12ChunkHeader& header);
  static int ParsePNGV12ChunkFooter(CInputStream& stream, PNGV12ChunkFooter& footer);
  // Reads the 4-byte type name: its number (0 for unknown names and on a read error).
  static int ParsePNGV12ChunkType(CInputStream& stream);
};

#endif  // VAYLO_CPNG_H
