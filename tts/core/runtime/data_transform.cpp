// Disk-based key-value lookup file: entries are read one at a time, never loaded whole.
#include <stdlib.h>
#include <string.h>

#include "kq/user_file.h"

#include "znt_runtime.h"

namespace {

// Looks up byte-string keys in an open file and returns their values, holding only the header, an
// optional letter index and one buffer in memory. Create reads and checks the header and works out
// where the key and value sections start; Process scans the key section, then follows the matching
// entry's offset into the value section. Both steps of a lookup use the same file position and
// buffer, so calls on one object must not overlap.
constexpr long kHeaderBytes = 14;
// 26 offsets followed by 26 counts, four bytes each: 208 bytes, which puts the key section at 14 +
// 208 = 222.
constexpr long kLetterIndexBytes = 26 * 4 * 2;

bool ReadBytes(FILE* fp, void* out, size_t n) { return fread(out, 1, n, fp) == n; }

// Numbers are stored low byte first and put together bytewise, so the host's byte order does not
// matter.
bool ReadU32(FILE* fp, uint32_t* v) {
  unsigned char b[4];
  if (!ReadBytes(fp, b, 4)) return false;
  *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
       static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  return true;
}

bool ReadU8(FILE* fp, uint8_t* v) { return ReadBytes(fp, v, 1); }

int LetterSlot(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return -1;
}

}  // namespace

extern "C" {

DataTransform* DataTransform_Create(const char* path) {
  if (!path) return nullptr;
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (!fp) return nullptr;
  DataTransform* dt = static_cast<DataTransform*>(calloc(1, sizeof(DataTransform)));
  if (!dt) {
    fclose(fp);
    return nullptr;
  }
  // From here on the object owns the stream, so a later failure needs only DataTransform_Destroy.
  dt->fp = fp;
  bool ok = fseek(fp, 0, SEEK_END) == 0;
  dt->nFileSize = ok ? ftell(fp) : -1;
  ok = ok && dt->nFileSize >= kHeaderBytes && fseek(fp, 0, SEEK_SET) == 0;
  uint32_t count = 0, keyBytes = 0, indexType = 0;
  ok = ok && ReadU32(fp, &count) && ReadU8(fp, &dt->nMaxKeyLength) &&
       ReadU8(fp, &dt->nMaxValueLength) && ReadU32(fp, &keyBytes) && ReadU32(fp, &indexType);
  ok = ok && (indexType == 0 || indexType == 1) && count <= 0x7FFFFFFFu;
  if (ok && indexType == 1) {
    for (int i = 0; ok && i < 26; ++i) {
      uint32_t v;
      ok = ReadU32(fp, &v);
      dt->aLetterOffset[i] = static_cast<int32_t>(v);
    }
    for (int i = 0; ok && i < 26; ++i) {
      uint32_t v;
      ok = ReadU32(fp, &v);
      dt->aLetterCount[i] = static_cast<int32_t>(v);
    }
  }
  if (ok) {
    dt->nEntries = static_cast<int32_t>(count);
    dt->nKeyBytes = keyBytes;
    dt->nIndexType = static_cast<int32_t>(indexType);
    dt->nKeyOffset = kHeaderBytes + (indexType == 1 ? kLetterIndexBytes : 0);
    // The key section must lie inside the file.
    ok = static_cast<long long>(keyBytes) <= dt->nFileSize - dt->nKeyOffset;
    dt->nValueOffset = dt->nKeyOffset + static_cast<long>(keyBytes);
  }
  if (ok) {
    // Keys and values are read into the same buffer, so it takes the larger of the two declared
    // maxima, and at least one byte.
    int size = dt->nMaxKeyLength > dt->nMaxValueLength ? dt->nMaxKeyLength : dt->nMaxValueLength;
    dt->nBufferSize = size > 0 ? size : 1;
    dt->pBuffer = static_cast<unsigned char*>(calloc(dt->nBufferSize, 1));
    ok = dt->pBuffer != nullptr;
  }
  if (!ok) {
    DataTransform_Destroy(dt);
    return nullptr;
  }
  return dt;
}

// The result points into the object's buffer, without a terminator, and lasts until the next call
// or Destroy. Null means no result; an empty value gives a non-null pointer with length 0.
const unsigned char* DataTransform_Process(DataTransform* dt, const unsigned char* key,
                                           int keyLength, int* valueLength) {
  if (valueLength) *valueLength = 0;
  if (!dt || !dt->fp || (!key && keyLength > 0) || keyLength < 0) return nullptr;
  long start = 0;
  long count = dt->nEntries;
  if (dt->nIndexType == 1 && keyLength > 0) {
    // The first ASCII letter anywhere in the key picks the range, so "3d" uses the slot of "d". A
    // key without letters scans from the start over all entries.
    for (int i = 0; i < keyLength; ++i) {
      int slot = LetterSlot(key[i]);
      if (slot < 0) continue;
      start = dt->aLetterOffset[slot];
      count = dt->aLetterCount[slot];
      break;
    }
  }
  // Offsets and counts from the letter index are checked against the key section.
  if (start < 0 || start > static_cast<long>(dt->nKeyBytes) || count < 0) return nullptr;
  if (fseek(dt->fp, dt->nKeyOffset + start, SEEK_SET) != 0) return nullptr;
  long pos = start;
  for (long i = 0; i < count; ++i) {
    uint8_t len;
    // An entry is a length byte, the key and a four-byte value offset, so at least 5 bytes must
    // remain.
    if (pos + 5 > static_cast<long>(dt->nKeyBytes) || !ReadU8(dt->fp, &len)) return nullptr;
    pos += 1 + len + 4;
    if (pos > static_cast<long>(dt->nKeyBytes)) return nullptr;
    if (len != keyLength || len > dt->nBufferSize) {
      if (fseek(dt->fp, len + 4, SEEK_CUR) != 0) return nullptr;
      continue;
    }
    if (!ReadBytes(dt->fp, dt->pBuffer, len)) return nullptr;
    if (memcmp(dt->pBuffer, key, len) != 0) {
      // The key has been read already, so only its four offset bytes are left to skip.
      if (fseek(dt->fp, 4, SEEK_CUR) != 0) return nullptr;
      continue;
    }
    uint32_t valueOffset;
    uint8_t valueLen;
    if (!ReadU32(dt->fp, &valueOffset)) return nullptr;
    if (static_cast<long long>(valueOffset) >= dt->nFileSize - dt->nValueOffset) return nullptr;
    if (fseek(dt->fp, dt->nValueOffset + static_cast<long>(valueOffset), SEEK_SET) != 0)
      return nullptr;
    // A value longer than the declared maximum would overrun the read buffer.
    if (!ReadU8(dt->fp, &valueLen) || valueLen > dt->nBufferSize) return nullptr;
    if (!ReadBytes(dt->fp, dt->pBuffer, valueLen)) return nullptr;
    if (valueLength) *valueLength = valueLen;
    return dt->pBuffer;
  }
  return nullptr;
}

// Also accepts a partly built object from Create, whose buffer may still be null.
void DataTransform_Destroy(DataTransform* dt) {
  if (!dt) return;
  if (dt->fp) fclose(dt->fp);
  free(dt->pBuffer);
  free(dt);
}

}  // extern "C"
