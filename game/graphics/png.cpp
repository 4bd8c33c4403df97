// PNG chunk headers and footers.
#include "CPNG.h"

#include <string.h>

#include "CInputStream.h"

int CPNG::ParsePNGV12ChunkType(CInputStream& stream) {
    static const char kNames[5][4] = {{'I', 'H', 'D', 'R'}, {'P', 'L', 'T', 'E'}, {'t', 'R', 'N', 'S'},
                                      {'I', 'D', 'A', 'T'}, {'I', 'E', 'N', 'D'}};
    uint8_t name[4];
    stream.Read(name, 4);
    if (stream.m_bError) return kChunkOther;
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
    footer.crc = stream.ReadUInt32();
    return stream.m_bError ? 0 : 1;
}
