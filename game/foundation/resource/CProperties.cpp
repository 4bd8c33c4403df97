/*
 * Parses lines of names and values into an array of hashed keys with their value strings, and
 * returns values as text, number or boolean. Load takes lines from ReadLine, splits them and
 * passes each pair to Add; the getters hash the name they are given and search through KeyToIndex.
 * Names are not kept, so two names with equal hashes count as one property.
 */
#include "CProperties.h"

#include <stdlib.h>
#include <string.h>

#include "CInputStream.h"
#include "CStdUtil_Android.h"
#include "CStringToKey.h"

namespace {

inline bool IsTrimmed(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// [begin, end) without leading and trailing blanks.
void Trim(const char*& begin, const char*& end) {
  while (begin < end && IsTrimmed(*begin)) ++begin;
  while (end > begin && IsTrimmed(end[-1])) --end;
}

}  // namespace

// Returns the text up to the newline or the end of the stream, without the newline. Zero bytes are
// dropped, since they would cut the line short.
void CProperties::ReadLine(CInputStream& stream, CStrChar& line) {
  line.ReleaseMemory();
  line.Concatenate("");
  char chunk[128];
  int used = 0;
  while (stream.Available() > 0) {
    char c = static_cast<char>(stream.ReadUInt8());
    if (stream.m_bError || c == '\n') break;
    if (c == '\0') continue;
    chunk[used++] = c;
    // One place is kept for the terminator, so long lines are added in pieces of 127 characters.
    if (used == static_cast<int>(sizeof(chunk)) - 1) {
      chunk[used] = '\0';
      line.Concatenate(chunk);
      used = 0;
    }
  }
  chunk[used] = '\0';
  line.Concatenate(chunk);
}

void CProperties::Load(CInputStream& stream) {
  Destroy();
  CStrChar line;
  while (stream.Available() > 0 && !stream.m_bError) {
    ReadLine(stream, line);
    const char* text = line.m_pData;
    // A comment mark counts only as the very first character; after a blank it is part of the
    // name.
    if (text == nullptr || text[0] == '\0' || text[0] == '#' || text[0] == '!') continue;
    const char* separator = strchr(text, '=');
    // A colon separates only when the line has no equals sign: "a:b=c" gives name "a:b" and value
    // "c".
    if (separator == nullptr) separator = strchr(text, ':');
    if (separator == nullptr) continue;
    const char* keyBegin = text;
    const char* keyEnd = separator;
    const char* valueBegin = separator + 1;
    const char* valueEnd = text + line.m_nLength;
    Trim(keyBegin, keyEnd);
    Trim(valueBegin, valueEnd);
    if (keyBegin == keyEnd || valueBegin == valueEnd) continue;
    CStrChar key;
    CStrChar value;
    CStrChar::DoGetSubstring(key, line, static_cast<int>(keyBegin - text),
                             static_cast<int>(keyEnd - text));
    CStrChar::DoGetSubstring(value, line, static_cast<int>(valueBegin - text),
                             static_cast<int>(valueEnd - text));
    // Add makes its own copy of the value, so both locals may go. Its result is ignored, and a
    // line it refuses is dropped.
    Add(key.m_pData, value.m_pData);
  }
}

int CProperties::Add(const char* name, const char* value) {
  if (name == nullptr || name[0] == '\0' || value == nullptr || value[0] == '\0') return 0;
  uint32_t key = CStringToKey(name, 0);
  // The first value for a key stays; later ones are refused.
  if (KeyToIndex(key) >= 0) return 0;
  if (m_count == m_capacity) {
    // Grows 8, 16, 32 and so on; the limit keeps the byte count within an int.
    int capacity = m_capacity < 8 ? 8 : m_capacity * 2;
    if (capacity > 0x7FFFFFFF / static_cast<int>(sizeof(Entry))) return 0;
    Entry* grown =
        static_cast<Entry*>(np_realloc(m_entries, capacity * static_cast<int>(sizeof(Entry))));
    if (grown == nullptr) return 0;
    m_entries = grown;
    m_capacity = capacity;
  }
  CStrChar* copy = new CStrChar();
  if (copy == nullptr) return 0;
  if (!copy->Concatenate(value)) {
    delete copy;
    return 0;
  }
  m_entries[m_count++] = Entry{key, copy};
  return 1;
}

int CProperties::KeyToIndex(uint32_t key) const {
  for (int i = 0; i < m_count; ++i)
    if (m_entries[i].key == key) return i;
  return -1;
}

bool CProperties::Exists(const char* name) const {
  return name != nullptr && KeyToIndex(CStringToKey(name, 0)) >= 0;
}

// The text belongs to the table and is valid until Destroy or the next Load.
const char* CProperties::GetStr(const char* name) const {
  if (name == nullptr) return nullptr;
  int index = KeyToIndex(CStringToKey(name, 0));
  return index < 0 ? nullptr : m_entries[index].value->m_pData;
}

int CProperties::GetInt(const char* name) const {
  const char* value = GetStr(name);
  if (value == nullptr) return 0;
  // atoi without its overflow: leading blanks, a sign, digits.
  while (*value == ' ' || (*value >= '\t' && *value <= '\r')) ++value;
  bool negative = *value == '-';
  if (*value == '-' || *value == '+') ++value;
  int64_t result = 0;
  for (; *value >= '0' && *value <= '9'; ++value) {
    result = result * 10 + (*value - '0');
    // The limit is one above INT32_MAX so that -2147483648 can still be reached; without a minus
    // sign the value is lowered to 2147483647 below.
    if (result > 0x80000000LL) result = 0x80000000LL;
  }
  if (negative) result = -result;
  if (result > INT32_MAX) result = INT32_MAX;
  return static_cast<int>(result);
}

// Only the word true counts: "1", "yes" and a missing name are all false.
bool CProperties::GetBool(const char* name) const {
  const char* value = GetStr(name);
  return value != nullptr && CStdUtil_Android::StrICmp(value, "true") == 0;
}

void CProperties::Destroy() {
  for (int i = 0; i < m_count; ++i) delete m_entries[i].value;
  np_free(m_entries);
  m_entries = nullptr;
  m_count = 0;
  m_capacity = 0;
}
