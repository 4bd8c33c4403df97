// Context labels: one line of text per phone, matched by the voice's questions.
#include <string.h>

#include "chinese.h"
#include "label_text.h"

namespace {

// Private copy of a phone name as printed: a missing neighbour ("nil...") is "x", a pause with a
// phrase break or the closing pause is "sp", and every name is cut after two characters.
void PrintedName(char out[CHINESE_PHONE_NAME_SIZE], const char* stored, bool neighbour) {
  strncpy(out, stored, CHINESE_PHONE_NAME_SIZE - 1);
  out[CHINESE_PHONE_NAME_SIZE - 1] = '\0';
  if (neighbour && strncmp(out, "nil", 3) == 0) strcpy(out, "x");
  if (strcmp(out, "pau2") == 0 || strcmp(out, "pau3") == 0) strcpy(out, "sp");
  out[2] = '\0';
}

}  // namespace

void CHINESE__MakeLabel(char* label, int size, const ChinesePhoneInfo* entry) {
  if (!label || size <= 0 || !entry) return;
  char p2[CHINESE_PHONE_NAME_SIZE], p1[CHINESE_PHONE_NAME_SIZE], cur[CHINESE_PHONE_NAME_SIZE];
  char n1[CHINESE_PHONE_NAME_SIZE], n2[CHINESE_PHONE_NAME_SIZE];
  PrintedName(p2, entry->prev2Phone, true);
  PrintedName(p1, entry->prevPhone, true);
  PrintedName(cur, entry->phone, false);
  PrintedName(n1, entry->nextPhone, true);
  PrintedName(n2, entry->next2Phone, true);

  znt::LabelText t(label, size_t(size));
  t << p2 << '^' << p1 << '-' << cur << '+' << n1 << '=' << n2;
  if (strncmp(cur, "sp", 2) == 0) {
    t << "/x_x/S:x@x_x/U:x=x_x";
    return;
  }
  const int last = entry->sentenceRest == 1 ? 1 : 0;
  // The next entry exists exactly when the entry names a next phone.
  const bool hasNext = strncmp(entry->nextPhone, "nil", 3) != 0;
  t << '/' << entry->tone << '_';
  if (strcmp(n1, "sp") != 0 && hasNext && entry[1].wordInSentence == entry->wordInSentence)
    t << 'x';
  else
    t << (entry->breakLevel == 1 ? 0 : int(entry->breakLevel));
  t << "/S:" << entry->syllableInWord << '@' << entry->syllableRest << '_' << entry->wordSyllables
    << "/U:" << entry->wordInMinorPhrase << '=' << entry->majorPhraseRest << '_'
    << entry->majorPhraseWords << "/T:" << last;
}
