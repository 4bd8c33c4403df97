// Readings of number, mixed, English, kana and Hanja tokens.
#include "korean_readings.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include <string_view>
#include <vector>

#include "korean_english_data.h"
#include "korean_g2p_internal.h"
#include "korean_hangul_data.h"
#include "znt_runtime.h"

namespace korean {

// Turns written tokens into the Hangul that should be spoken, working on EUC-KR bytes throughout;
// E converts the UTF-8 literals of the source so that they can be compared with and joined to
// input. ReadMixed is the widest entry: it sorts a token by shape and hands the pieces to
// ReadSino, ReadDigits, ReadNumber and ReadEnglish. ReadEnglish tries word lists first and falls
// back to phones, which PhonesToHangul builds into syllables. The built-in tables are shared,
// read-only and built on first use, while caller-supplied lists arrive through the
// KoreanPreProcess pointer, which may be null.
std::string E(const char* utf8) {
  std::string out(strlen(utf8) + 1, '\0');
  ConvertUtf8ToEuckr(utf8, out.data());
  out.resize(strlen(out.c_str()));
  return out;
}

namespace {

// Built-in tables, converted to EUC-KR once.
struct Tables {
  // digit and sino differ only at zero, 공 against 영: digit serves strings read figure by figure,
  // sino serves quantities. placeLong is indexed by the power of ten, so entry 5 is 십만.
  std::vector<std::string> digit, sino, placeLong, native10, native1, nativeCounters,
      sinoExceptions, letterNames;
  std::string point, minus, plus, il, yu, si, range, score, fraction, wave;
  // Pairs a leading digit string with the total digit count a number must have to match, so {"02",
  // 9} accepts 021234567 but not 0212345.
  std::vector<std::pair<std::string, int>> patterns;
  std::vector<std::pair<std::string, std::string>> fixedTokens, units, wordReadings, exceptions;
  std::vector<std::string> capitalWords;
  std::vector<std::pair<std::string, std::string>> phoneJamo;  // phone -> letter code
  Tables();
};

std::vector<std::string> List(std::initializer_list<const char*> items) {
  std::vector<std::string> v;
  for (const char* s : items) v.push_back(E(s));
  return v;
}

Tables::Tables() {
  digit = List({"공", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"});
  sino = List({"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"});
  placeLong = List({"", "십", "백", "천", "만", "십만", "백만", "천만", "억", "십억", "백억",
                    "천억", "조", "십조", "백조", "천조"});
  native10 = List({"", "열", "스물", "서른", "마흔", "쉰", "예순", "일흔", "여든", "아흔"});
  native1 = List({"영", "한", "두", "세", "네", "다섯", "여섯", "일곱", "여덟", "아홉"});
  // Matched as prefixes of the text after the number. 대 appears only with a particle attached,
  // because a bare entry would also match unrelated words beginning with 대, such as 대학.
  nativeCounters =
      List({"통",   "개",   "명",   "살",   "척",     "마리",   "권",     "시간", "가마", "되",
            "말",   "번",   "배",   "득점", "살짜리", "차례",   "시",     "곳",   "번째", "건",
            "대를", "대가", "대의", "대와", "대이고", "대에서", "대까지", "대로", "가지", "골"});
  // Both begin with the native counter 개, so they have to be tested separately: 3개 is 세개 but 3개월
  // is 삼개월.
  sinoExceptions = List({"개월", "개국"});
  // Must keep alphabetical order with 26 entries, since readers index it by letter minus 'a'.
  letterNames = List({"에이", "비",   "씨", "디",   "이",     "에프", "쥐",   "에이취", "아이",
                      "제이", "케이", "엘", "엠",   "엔",     "오",   "피",   "큐",     "알",
                      "에스", "티",   "유", "브이", "더블유", "엑쓰", "와이", "지"});
  point = E("쩜");
  minus = E("마이너스");
  plus = E("플러스");
  il = E("일");
  yu = E("유");
  si = E("시");
  range = E("에서");
  score = E("대");
  fraction = E("분의");
  wave = E("∼");
  // Prefixes stay plain ASCII without E because they are compared with digit strings only.
  auto add = [&](std::initializer_list<const char*> prefixes, int n) {
    for (const char* p : prefixes) patterns.emplace_back(p, n);
  };
  // With a count of 3 the whole number is the prefix, so a bare 119 is read figure by figure
  // instead of as 백십구.
  add({"010", "011", "012", "015", "016", "017", "018", "019", "112", "113", "114", "119"}, 3);
  add({"010", "011", "012", "015", "016", "017", "018", "019"}, 10);
  add({"010", "011", "012", "015", "016", "017", "018", "019"}, 11);
  add({"1544", "1577", "1588", "1599"}, 8);
  add({"02"}, 9);
  const std::initializer_list<const char*> area = {"031", "032", "033", "041", "042", "043",
                                                   "051", "052", "053", "054", "055", "061",
                                                   "062", "063", "064", "070"};
  add(area, 10);
  add({"02"}, 10);
  add(area, 11);
  add({"0130", "0502", "0505", "0506"}, 11);
  add({"0130", "0502", "0505", "0506"}, 12);
  auto pairs = [&](std::vector<std::pair<std::string, std::string>>& v,
                   std::initializer_list<std::pair<const char*, const char*>> items) {
    for (const auto& [k, r] : items) v.emplace_back(E(k), E(r));
  };
  // Company and product names of the original tables are left out.
  pairs(fixedTokens, {{"$", "달러"},
                      {"%", "퍼센트"},
                      {"F-16", "에프십육"},
                      {"Y2K", "와이투케이"},
                      {"Baa3", "비에이에이쓰리"},
                      {"BB+", "비비플러스"},
                      {"Baa2", "비에이에이투"},
                      {"E-mail", "이메일"},
                      {"O-157", "오일오칠"},
                      {"UH-60", "유에이치육십"},
                      {"G7", "지세븐"},
                      {"B-2", "비투"},
                      {"BK21", "비케이이십일"},
                      {"IMT-2000", "아이엠티이천"},
                      {"M-16", "엠십육"},
                      {"IMT2000", "아이엠티이천"},
                      {"ㅋㅋ", "크크"},
                      {"wi-fi", "와이파이"},
                      {"text-to-speech", "텍스트투스피치"},
                      {"3D", "쓰리디"},
                      {"2D", "투디"},
                      {"G20", "지이십"}});
  pairs(units, {{"kg", "킬로그램"},
                {"km", "킬로미터"},
                {"cm", "센티미터"},
                {"mm", "밀리미터"},
                {"cc", "씨씨"},
                {"ml", "밀리리터"},
                {"ppm", "피피엠"},
                {"Dr", "닥터"},
                {"Mr", "미스터"},
                {"Ms", "미즈"},
                {"Mrs", "미세스"},
                {"KB", "킬로바이트"},
                {"MB", "메가바이트"},
                {"GB", "기가바이트"},
                {"TB", "테라바이트"},
                {"MBPS", "메가비피에스"}});
  pairs(wordReadings, {{"BRICs", "브릭스"}, {"JPEG", "제이펙"}, {"WiFi", "와이파이"}});
  // Phone strings of words read past the letter-to-sound model (generated; see tools/).
  for (const auto& e : kEnglishExceptions) exceptions.emplace_back(e.word, e.phones);
  for (const char* w :
       {"AIDS", "ANSI", "APEC", "ASCII", "ASEM",  "CDROM", "CMOS",   "FIFA",   "JPEG",
        "MAC",  "MEMS", "MIDI", "MIPS",  "MODEM", "MOS",   "MPEG",   "MUX",    "NAFTA",
        "NASA", "NATO", "OPEC", "RAM",   "ROM",   "SOFA",  "UNESCO", "UNICEF", "USIM"})
    capitalWords.emplace_back(w);
  // Several phones may share one jamo, such as k and kq. The jamo is stored already converted by
  // ToLetters, so PhonesToHangul can append it directly to its letter string.
  const char* phones[][2] = {{"aa", "ㅏ"}, {"ax", "ㅓ"}, {"b", "ㅂ"},  {"ch", "ㅊ"}, {"d", "ㄷ"},
                             {"eh", "ㅐ"}, {"ey", "ㅔ"}, {"g", "ㄱ"},  {"hh", "ㅎ"}, {"hi", "ㅎ"},
                             {"iy", "ㅣ"}, {"ja", "ㅑ"}, {"je", "ㅖ"}, {"jh", "ㅒ"}, {"jo", "ㅛ"},
                             {"ju", "ㅠ"}, {"jx", "ㅕ"}, {"k", "ㄱ"},  {"kh", "ㅋ"}, {"kk", "ㄲ"},
                             {"kq", "ㄱ"}, {"l", "ㄹ"},  {"lx", "ㄹ"}, {"m", "ㅁ"},  {"mx", "ㅁ"},
                             {"n", "ㄴ"},  {"nn", "ㄴ"}, {"nx", "ㅇ"}, {"ow", "ㅗ"}, {"p", "ㅂ"},
                             {"ph", "ㅍ"}, {"pp", "ㅃ"}, {"pq", "ㅂ"}, {"r", "ㄹ"},  {"s", "ㅅ"},
                             {"ss", "ㅆ"}, {"t", "ㄷ"},  {"th", "ㅌ"}, {"tq", "ㄷ"}, {"tt", "ㄸ"},
                             {"ui", "ㅟ"}, {"uw", "ㅜ"}, {"wa", "ㅘ"}, {"we", "ㅞ"}, {"wh", "ㅙ"},
                             {"ww", "ㅡ"}, {"wx", "ㅝ"}, {"z", "ㅈ"},  {"zh", "ㅈ"}, {"zz", "ㅉ"}};
  for (const auto& p : phones) phoneJamo.emplace_back(p[0], ToLetters(E(p[1])));
}

// The function-local static is built at the first call and lives until exit, so pointers into it,
// such as the prefix BuiltInPattern returns, stay valid.
const Tables& T() {
  static const Tables t;
  return t;
}

bool StartsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for negative values, and EUC-KR bytes are negative
  // where char is signed.
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower(uint8_t(a[i])) != tolower(uint8_t(b[i]))) return false;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string WithoutCommas(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c != ',') d += c;
  return d;
}

// First pattern whose prefix starts `d` and whose count is the digits of `d` (-1 none).
const char* BuiltInPattern(const std::string& d) {
  // The first match wins and both conditions must hold, so 01012345678 matches 010 with 11 digits.
  // Returns nullptr when no pattern fits.
  for (const auto& [prefix, n] : T().patterns)
    if (int(d.size()) == n && StartsWith(d, prefix)) return prefix.c_str();
  return nullptr;
}
// The digit count is passed apart from d because ReadMixed tests the prefix against the part
// before a dash but counts the digits on both sides. The list ends at an entry with a null or
// empty text.
const char* UserPattern(const KoreanPreProcess* pre, const std::string& d, size_t digits) {
  if (pre == nullptr || pre->pNumPatterns == nullptr) return nullptr;
  for (const KoreanNumPattern* p = pre->pNumPatterns; p->pszText != nullptr && p->pszText[0] != 0;
       ++p)
    if (size_t(p->nLength) == digits && StartsWith(d, p->pszText)) return p->pszText;
  return nullptr;
}

// True when the text after the number begins with a list entry. The list ends at a null pointer or
// an empty string, so an empty entry hides whatever follows it.
bool InList(char** list, std::string_view following) {
  if (list == nullptr) return false;
  for (char** p = list; *p != nullptr && (*p)[0] != 0; ++p)
    if (StartsWith(following, *p)) return true;
  return false;
}

// Returns the value of the first entry whose key equals the whole word, or nullptr. A null list is
// allowed, and a null or empty key ends the list.
const char* PairFind(const KoreanPair* list, std::string_view key, bool anyCase) {
  if (list == nullptr) return nullptr;
  for (const KoreanPair* p = list; p->pszKey != nullptr && p->pszKey[0] != 0; ++p)
    if (anyCase ? EqualNoCase(p->pszKey, key) : key == p->pszKey) return p->pszValue;
  return nullptr;
}

std::string PhoneStyle(const std::string& d, const char* prefix) {
  // Eight digits split four and four whatever the prefix, so 15441234 becomes 1544 and 1234.
  if (d.size() == 8) return ReadDigits(d.substr(0, 4)) + kSplit + ReadDigits(d.substr(4));
  // Short numbers such as 112 have no groups to separate and are read straight through.
  if (d.size() < 9 || prefix == nullptr) return ReadDigits(d);
  const size_t p = strlen(prefix);
  // The last four digits form a group and the middle takes what is left: 01012345678 gives 010,
  // 1234, 5678, and 021234567 gives 02, 123, 4567.
  return ReadDigits(d.substr(0, p)) + kSplit + ReadDigits(d.substr(p, d.size() - p - 4)) + kSplit +
         ReadDigits(d.substr(d.size() - 4));
}

}  // namespace

// Characters other than digits are skipped, so a number part may still hold commas.
std::string ReadDigits(const std::string& digits) {
  std::string out;
  for (char c : digits)
    if (IsDigit(c)) out += T().digit[size_t(c - '0')];
  return out;
}

// Reads a quantity with Sino-Korean numerals, accepting an optional sign, commas and a decimal
// part. The integer is built from the right, one power of ten at a time, and each new word is put
// in front.
std::string ReadSino(const std::string& number) {
  const Tables& t = T();
  const size_t dot = number.find('.');
  std::string integer = WithoutCommas(number.substr(0, dot));
  const std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
  std::string sign;
  if (!integer.empty() && (integer[0] == '-' || integer[0] == '+')) {
    sign = integer[0] == '-' ? t.minus : t.plus;
    integer.erase(0, 1);
  }
  // Keeps only the leading run of digits, because the place arithmetic below subtracts '0' from
  // each character and needs digits alone.
  size_t end = 0;
  while (end < integer.size() && IsDigit(integer[end])) ++end;
  integer.resize(end);
  // Leading zeros go but one digit always stays, so 000 becomes 0 and is read 영.
  size_t lead = 0;
  while (lead + 1 < integer.size() && integer[lead] == '0') ++lead;
  integer.erase(0, lead);
  std::string out;
  // placeLong ends at 천조, the sixteenth digit; a longer number would index past it and is read
  // figure by figure.
  if (integer.size() > 16) {
    out = ReadDigits(integer);
  } else if (!integer.empty()) {
    const int n = int(integer.size());
    int groupFirst = -1;  // group whose long form was used
    // k is the power of ten of the digit d. The units digit is left for after the loop since it
    // has no place word.
    for (int k = 1; k < n; ++k) {
      const int d = integer[size_t(n - 1 - k)] - '0';
      if (d == 0) continue;
      const int group = k / 4;
      // Within a group of four digits, only the first nonzero digit from the right carries the
      // group name. For 120000, the 2 at k=4 gives 이만, then the 1 at k=5 takes the short 십, making
      // 십이만. For 100000 the 1 is the first nonzero digit and takes 십만.
      std::string place = groupFirst == group ? t.placeLong[size_t(k % 4 == 0 ? k : k % 4)]
                                              : t.placeLong[size_t(k)];
      groupFirst = group;
      const bool leftmost = k == n - 1;
      std::string word;
      // A one is silent before its place word, except at the foot of a group with higher digits
      // present: 110000 is 십일만, while 10000 is just 만.
      if (d == 1)
        word = (k % 4 == 0 && !leftmost) ? t.il + place : place;
      else
        word = t.sino[size_t(d)] + place;
      out = word + out;
    }
    const int units = integer[size_t(n - 1)] - '0';
    // A zero in the units is spoken only when it is the whole number, so 10 is 십 and 0 is 영.
    if (units != 0 || n == 1) out += t.sino[size_t(units)];
  }
  out = sign + out;
  if (dot != std::string::npos) {
    out += t.point;
    // Decimals are read one by one and zeros are kept: 3.05 gives 삼쩜영오.
    for (char c : fraction)
      if (IsDigit(c)) out += t.sino[size_t(c - '0')];
  }
  // Restores the 일 that the loop left out for a leftmost one: 100000000 is 일억, whereas 10000 stays
  // 만.
  if (StartsWith(out, E("조")) || StartsWith(out, E("억"))) out = t.il + out;
  return out;
}

// Native numerals cover one or two plain digits, so 21 gives 스물한. Signs, decimals, longer or empty
// input go to ReadSino with the number unchanged.
std::string ReadNative(const std::string& number) {
  std::string d = WithoutCommas(number);
  size_t lead = 0;
  while (lead + 1 < d.size() && d[lead] == '0') ++lead;
  d.erase(0, lead);
  if (d.empty() || d.size() > 2 || !IsDigit(d[0]) || !IsDigit(d.back())) return ReadSino(number);
  std::string out;
  if (d.size() == 2 && d[0] != '0') out += T().native10[size_t(d[0] - '0')];
  const int units = d.back() - '0';
  if (units != 0 || d.size() == 1) out += T().native1[size_t(units)];
  return out;
}

// Chooses how to read a plain number from its digits and from the text after it. Later assignments
// to cls override earlier ones: a user pattern beats a built-in one, and a counter beats both, so
// 119번 is a quantity and not a phone number.
std::string ReadNumber(const KoreanPreProcess* pre, const std::string& number,
                       const std::string& following) {
  const std::string d = WithoutCommas(number);
  std::string reading;
  int cls = 0;
  const char* builtIn = BuiltInPattern(d);
  const char* user = UserPattern(pre, d, d.size());
  if (builtIn != nullptr) cls = 2;
  if (user != nullptr) cls = 3;
  // Has to be tested ahead of cls, because 시리즈 also begins with the counter 시 and 007 would
  // otherwise be read as the quantity 칠.
  const bool phone007 = d == "007" && StartsWith(following, E("시리즈"));
  bool counter = false;
  for (const auto& c : T().nativeCounters) counter = counter || StartsWith(following, c);
  counter = counter || (pre != nullptr && InList(pre->ppNativeCounters, following));
  if (counter) cls = 1;
  if (phone007)
    reading = ReadDigits(d);
  else if (cls == 2 || cls == 3)
    reading = PhoneStyle(d, cls == 2 ? builtIn : user);
  else if (d.size() > 16)
    reading = ReadDigits(d);
  else {
    bool sinoException = false;
    for (const auto& c : T().sinoExceptions)
      sinoException = sinoException || StartsWith(following, c);
    sinoException = sinoException || (pre != nullptr && InList(pre->ppSinoCounters, following));
    // The length is that of the written number, so native numerals stop at two characters: 12개 is
    // 열두개 but 100개 is 백개.
    if (cls == 1 && number.size() < 3 && !sinoException) {
      reading = ReadNative(number);
    } else {
      reading = ReadSino(number);
      // June and October have irregular names, 유월 and 시월. Comparing the entire reading leaves
      // other numbers, such as 16, untouched.
      if (StartsWith(following, E("월"))) {
        if (reading == E("육"))
          reading = T().yu;
        else if (reading == E("십"))
          reading = T().si;
      }
    }
  }
  return kSpan + reading + kSpan;
}

std::string Spell(const std::string& token) {
  std::string out;
  for (char c : token)
    if (IsLetter(c)) out += T().letterNames[size_t(tolower(uint8_t(c)) - 'a')];
  return out;
}

// Last resort for tokens that fit no pattern: digits, letters and dots are named singly and other
// ASCII is dropped.
std::string ReadSpelled(const std::string& token) {
  std::string out;
  for (size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    if (uint8_t(c) >= 0x80) {
      // Skips the trail byte too, so that half a two-byte character is not looked at by itself.
      ++i;
      continue;
    }
    if (IsDigit(c))
      out += T().digit[size_t(c - '0')];
    else if (IsLetter(c))
      out += T().letterNames[size_t(tolower(uint8_t(c)) - 'a')];
    else if (c == '.')
      out += T().point;
  }
  return out;
}

// Reads tokens that mix digits with signs or letters. Whole-token lists go first, so F-16 or 3D
// never reaches the automaton; the rest is classified in one pass and then read by the final
// state.
std::string ReadMixed(const KoreanPreProcess* pre, const std::string& token) {
  for (const auto& [key, reading] : T().fixedTokens)
    if (EqualNoCase(key, token)) return kSpan + reading;
  if (const char* r = PairFind(pre != nullptr ? pre->pSymbols : nullptr, token, true))
    return kSpan + std::string(r);
  // Classification automaton.
  int state = 0;
  size_t firstLetter = std::string::npos;
  bool stopped = false;
  for (size_t i = 0; i < token.size() && !stopped; ++i) {
    const char c = token[i];
    const bool wide = uint8_t(c) >= 0x80 && i + 1 < token.size();
    const bool isWave = wide && token.compare(i, 2, T().wave) == 0;
    const bool digit = IsDigit(c), letter = IsLetter(c);
    const bool dash = c == '-' || c == '~' || isWave;
    int next = -1;
    switch (state) {
      case 0:
        next = c == '-' ? 1 : digit ? 3 : -1;
        break;
      case 1:
        next = digit ? 2 : -1;
        break;
      case 2:
        next = (digit || c == ',' || c == '.') ? 2 : -1;
        break;
      case 3:
        next = (digit || c == ',' || c == '.') ? 3
               : letter                        ? 8
               : dash                          ? 4
               : c == ':'                      ? 5
               : c == '/'                      ? 6
                                               : -1;
        break;
      case 4:
        // A second dash rules out a range: 10-20 stays in state 4, while 010-1234-5678 moves to 7
        // and is read as digit groups.
        next = digit ? 4 : dash ? 7 : -1;
        break;
      case 5:
      case 6:
        next = digit ? state : -1;
        break;
      case 7:
        next = (digit || c == '-') ? 7 : -1;
        break;
      case 8:
        next = letter ? 8 : -1;
        break;
    }
    // Remembers where the letters begin, so that 5kg can later be cut into 5 and kg.
    if (next == 8 && state == 3) firstLetter = i;
    if (next < 0)
      stopped = true;
    else
      state = next;
    // Steps over the trail byte of a two-byte character, which must not be classified separately.
    if (wide) ++i;
  }
  std::string r;
  if (stopped) state = -1;
  switch (state) {
    case 2: {
      std::string t;
      // The minus word is added here, so the sign is removed first; ReadSino would otherwise speak
      // it a second time.
      for (char c : token)
        if (c != '-') t += c;
      r = T().minus + ReadSino(t);
      break;
    }
    case 4: {
      size_t cut = token.find_first_of("-~");
      size_t skip = 1;
      // The wave sign takes two bytes, hence the separate search and the longer skip.
      if (cut == std::string::npos) {
        cut = token.find(T().wave);
        skip = 2;
      }
      const std::string a = token.substr(0, cut), b = token.substr(cut + skip);
      const std::string both = WithoutCommas(a + b);
      const char* prefix = nullptr;
      // Tells a phone number from a range. 1544-1234 has eight digits and starts with 1544, so it
      // is read as digits with a split; 10-20 matches nothing and becomes 십에서이십. The prefix must
      // lie wholly before the dash.
      for (const auto& [p, n] : T().patterns)
        if (size_t(n) == both.size() && StartsWith(a, p)) {
          prefix = p.c_str();
          break;
        }
      if (prefix == nullptr) prefix = UserPattern(pre, a, both.size());
      if (prefix != nullptr)
        r = ReadDigits(a) + kSplit + ReadDigits(b);
      else
        r = ReadSino(a) + T().range + ReadSino(b);
      break;
    }
    case 5: {
      const size_t c = token.find(':');
      r = ReadSino(token.substr(0, c)) + T().score + ReadSino(token.substr(c + 1));
      break;
    }
    case 6: {
      const size_t c = token.find('/');
      // Korean names the denominator first: 1/2 is 이분의일.
      r = ReadSino(token.substr(c + 1)) + T().fraction + ReadSino(token.substr(0, c));
      break;
    }
    case 7:
      for (size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (IsDigit(c))
          r += T().digit[size_t(c - '0')];
        else if (c == '-' || c == '~')
          r += kSplit;
        else if (uint8_t(c) >= 0x80) {
          r += kSplit;
          ++i;
        }
      }
      break;
    case 8: {
      const std::string letters = token.substr(firstLetter);
      std::string number = ReadNumber(pre, token.substr(0, firstLetter), letters);
      std::string english = ReadEnglish(pre, letters);
      // Both readers may add their own span marks. They are removed so that number and word form
      // one span, closed by the return below.
      auto strip = [](std::string s) {
        std::string o;
        for (char c : s)
          if (c != kSpan) o += c;
        return o;
      };
      r = strip(number) + strip(english);
      break;
    }
    // Also reached by states 0, 1 and 3, so a token made only of digits is named figure by figure
    // here.
    default:
      r = ReadSpelled(token);
      break;
  }
  return kSpan + r + kSpan;
}

// Maps space-separated phones to letter codes, then arranges the letters into syllables, adding
// 'N' where a vowel has no onset and 's' where a consonant has no vowel. Phones not in the table
// are ignored.
std::string PhonesToHangul(const std::string& phones) {
  const Tables& t = T();
  std::string jamo;
  size_t i = 0;
  while (i < phones.size() && (phones[i] == '\t' || phones[i] == '\n')) ++i;
  while (i < phones.size()) {
    while (i < phones.size() && phones[i] == ' ') ++i;
    size_t j = i;
    while (j < phones.size() && phones[j] != ' ') ++j;
    if (j > i) {
      const std::string_view phone(phones.data() + i, j - i);
      for (const auto& [name, letter] : t.phoneJamo)
        if (phone == name) {
          jamo += letter;
          break;
        }
    }
    i = j;
  }
  // Syllabification.
  enum { kStart, kOnset, kNucleus, kCoda, kCluster } state = kStart;
  std::string out;
  for (char c : jamo) {
    const bool vowel = IsVowelLetter(c);
    if (!vowel && !IsConsonantLetter(c)) continue;
    if (vowel) {
      // After a consonant no 'N' is needed: the coda or cluster letter just written becomes the
      // onset of this vowel.
      if (state == kStart || state == kNucleus) out += 'N';
      out += c;
      state = kNucleus;
      continue;
    }
    switch (state) {
      case kStart:
        out += c;
        state = kOnset;
        break;
      case kOnset:
        // Two consonants in a row at the start: the filler gives the first a syllable and the
        // second becomes its coda for now.
        out += 's';
        out += c;
        state = kCoda;
        break;
      case kNucleus:
        out += c;
        state = kCoda;
        break;
      case kCoda: {
        const char p = out.back();
        // S followed by L merges into Q with the filler vowel. L itself is not written, and the
        // state is kNucleus because the output now ends in a vowel.
        if (p == 'S' && c == 'L') {
          out.back() = 'Q';
          out += 's';
          state = kNucleus;
        } else if (strchr("LMORST", p) != nullptr) {
          out += 's';
          out += c;
          state = kCoda;
        } else {
          out += c;
          state = kCluster;
        }
        break;
      }
      // A third consonant settles the cluster: the first stays as coda, the second gets the filler
      // as its vowel, and the new one closes that syllable.
      case kCluster:
        out += 's';
        out += c;
        state = kCoda;
        break;
    }
  }
  if (state == kOnset)
    out += 's';
  else if (state == kCluster) {
    // A trailing cluster has one consonant too many. If the last is in this set it gets its own
    // syllable; otherwise the filler goes before it, so the earlier consonant becomes an onset and
    // the last its coda.
    const char last = out.back();
    if (strchr("17ILORST", last) != nullptr)
      out += 's';
    else
      out.insert(out.size() - 1, 1, 's');
  }
  return FromLetters(out);
}

// Tries sources in a fixed order and the first hit wins: built-in units, user abbreviations,
// built-in words, user acronyms, user initialisms, capitals, then phones. Reordering the steps
// changes which list can override which.
std::string ReadEnglish(const KoreanPreProcess* pre, const std::string& word) {
  const Tables& t = T();
  std::string r;
  bool found = false;
  for (const auto& [k, v] : t.units)
    if (!found && EqualNoCase(k, word)) {
      r = v;
      found = true;
    }
  if (!found) {
    if (const char* v = PairFind(pre != nullptr ? pre->pAbbreviations : nullptr, word, true)) {
      r = v;
      found = true;
    }
  }
  for (const auto& [k, v] : t.wordReadings)
    if (!found && EqualNoCase(k, word)) {
      r = v;
      found = true;
    }
  if (!found) {
    // Unlike the other lists, acronyms must match in exact case.
    if (const char* v = PairFind(pre != nullptr ? pre->pAcronyms : nullptr, word, false)) {
      r = v;
      found = true;
    }
  }
  if (!found && pre != nullptr && pre->ppInitialisms != nullptr) {
    for (char** p = pre->ppInitialisms; *p != nullptr && (*p)[0] != 0 && !found; ++p)
      if (EqualNoCase(*p, word)) {
        r = Spell(word);
        found = true;
      }
  }
  if (!found) {
    bool capitals = true;
    for (char c : word) capitals = capitals && c >= 'A' && c <= 'Z';
    bool listed = false;
    for (const auto& w : t.capitalWords) listed = listed || w == word;
    // Capitals are spelled letter by letter unless listed as pronounceable: NASA goes on to the
    // phone stage, while an unlisted capital word is named by its letters.
    if (capitals && !listed) {
      r = Spell(word);
      found = true;
    }
  }
  if (!found) {
    std::string phones;
    for (const auto& [k, v] : t.exceptions)
      if (!found && EqualNoCase(k, word)) {
        phones = v;
        found = true;
      }
    // Without model data the phones stay empty, and so does the reading between its marks.
    if (!found && pre != nullptr && pre->english.pData != nullptr) {
      std::string lower;
      // The model gets lower-case input of at most CART_MAX_WORD letters; the rest of a longer
      // word does not affect its reading.
      for (char c : word.substr(0, CART_MAX_WORD)) lower += char(tolower(uint8_t(c)));
      std::vector<char> out(CART_OUTPUT_SIZE, '\0');
      CART_Process(&pre->english, lower.c_str(), out.data());
      phones = out.data();
    }
    r = PhonesToHangul(phones);
  }
  // A reading is cut at a syllable so that it stays within a token's length.
  if (r.size() > KOREAN_TOKEN_MAX - 1) r.resize((KOREAN_TOKEN_MAX - 1) & ~size_t(1));
  return kSpan + r + kSpan;
}

namespace {

struct Kana {
  // Empty entries hold the places of small or unread kana, so that list positions stay equal to
  // character offsets.
  std::vector<std::string> main;                // by offset from ぁ / ァ
  std::vector<std::vector<std::string>> small;  // by offset of the kana before ゃゅょ: ya, yu, yo
  Kana() {
    const char* rows[] = {"아", "아", "이", "이", "우", "우", "에", "에", "오", "오", "카", "가",
                          "키", "기", "쿠", "구", "케", "게", "코", "고", "사", "자", "시", "지",
                          "스", "즈", "세", "제", "소", "조", "타", "다", "치", "지", "",   "츠",
                          "즈", "테", "데", "토", "도", "나", "니", "누", "네", "노", "하", "바",
                          "빠", "히", "비", "삐", "후", "부", "뿌", "헤", "베", "뻬", "호", "보",
                          "뽀", "마", "미", "무", "메", "모", "",   "야", "",   "유", "",   "요",
                          "라", "리", "루", "레", "로", "",   "와", "",   "",   "오", "ㅇ"};
    for (const char* r : rows) main.push_back(E(r));
    small.resize(main.size());
    // The offsets are those of the kana written before the small one: 12 is き, so きゃ reads 캬.
    auto add = [&](int offset, const char* ya, const char* yu, const char* yo) {
      small[size_t(offset)] = {E(ya), E(yu), E(yo)};
    };
    add(12, "캬", "큐", "쿄");
    add(13, "갸", "규", "교");
    add(22, "샤", "슈", "쇼");
    add(23, "쟈", "쥬", "죠");
    add(32, "챠", "츄", "쵸");
    add(42, "냐", "뉴", "뇨");
    add(49, "햐", "휴", "효");
    add(50, "뱌", "뷰", "뵤");
    add(51, "뺘", "쀼", "뾰");
    add(62, "먀", "뮤", "묘");
    add(73, "랴", "류", "료");
  }
};

const Kana& K() {
  static const Kana k;
  return k;
}

// Offset of a kana character from ぁ or ァ, or -1.
int KanaOffset(uint8_t lead, uint8_t trail) {
  // Lead byte 0xAA is hiragana and 0xAB katakana. Both rows share one order, so a single table
  // serves the two scripts.
  if ((lead != 0xAA && lead != 0xAB) || trail < 0xA1) return -1;
  return trail - 0xA1;
}

char InitialOf(const std::string& syllable) {
  const std::string l = ToLetters(syllable);
  return l.empty() ? 0 : l[0];
}

std::string WithFinal(const std::string& syllable, char final) {
  if (final == 0) return syllable;
  return FromLetters(ToLetters(syllable) + final);
}

}  // namespace

// Works from right to left because っ doubles the consonant that follows it. remembered holds the
// initial of the syllable just read, and 0 when there is none.
std::string ReadKana(const std::string& token) {
  const Kana& k = K();
  std::vector<int> chars;
  for (size_t i = 0; i + 1 < token.size(); i += 2)
    chars.push_back(KanaOffset(uint8_t(token[i]), uint8_t(token[i + 1])));
  auto mainOf = [&](int off) {
    return off >= 0 && off < int(k.main.size()) ? k.main[size_t(off)] : std::string();
  };
  std::string out;
  char remembered = 0;
  for (int i = int(chars.size()) - 1; i >= 0; --i) {
    const int c = chars[size_t(i)];
    const int smallIndex = c == 66 ? 0 : c == 68 ? 1 : c == 70 ? 2 : -1;  // ゃ ゅ ょ
    // A small ゃ, ゅ or ょ is read together with the kana before it, and the extra decrement keeps
    // that kana from being read again.
    if (smallIndex >= 0 && i > 0) {
      const int p = chars[size_t(i - 1)];
      const bool known = p >= 0 && p < int(k.small.size()) && !k.small[size_t(p)].empty();
      const std::string syl = known ? k.small[size_t(p)][size_t(smallIndex)] : std::string();
      out = syl + out;
      remembered = syl.empty() ? 0 : InitialOf(syl);
      --i;
    } else if (c == 82 && i > 0) {  // ん
      const std::string syl = mainOf(chars[size_t(i - 1)]);
      // 0xA4 is the lead byte of single jamo, which cannot take a final consonant; ん then stays a
      // separate ㅇ.
      if (!syl.empty() && uint8_t(syl[0]) != 0xA4) {
        out = WithFinal(syl, 'N') + out;
        remembered = InitialOf(syl);
      } else {
        out = k.main[82] + out;
      }
      --i;
    } else if (c == 34 && i > 0) {  // っ
      const std::string syl = mainOf(chars[size_t(i - 1)]);
      if (!syl.empty()) {
        // In きって the て is read first and leaves its initial in remembered; that letter then
        // becomes the final of き.
        out = WithFinal(syl, remembered) + out;
        remembered = InitialOf(syl);
      } else if (remembered != 0) {
        out = FromLetters(std::string(1, remembered)) + out;
      }
      --i;
    } else {
      const std::string syl = mainOf(c);
      out = syl + out;
      remembered = syl.empty() ? 0 : InitialOf(syl);
    }
  }
  return out;
}

std::string ReadHanja(const std::string& token) {
  std::string out;
  for (size_t i = 0; i + 1 < token.size(); i += 2) {
    const uint8_t lead = uint8_t(token[i]), trail = uint8_t(token[i + 1]);
    if (lead < 0xCA || lead > 0xFD || trail < 0xA1 || trail > 0xFE) continue;
    // Numbers the Hanja consecutively, 94 to a lead byte: bytes CB A3 give 1 * 94 + 2 = 96.
    const int n = (lead - 0xCA) * 94 + (trail - 0xA1);
    int row = kHanjaReadingCount - 1;
    // Each table row covers the characters from its first up to the next row's first, so rows must
    // be sorted. The row before the first larger one applies, and the last row when none is
    // larger.
    for (int r = 1; r < kHanjaReadingCount; ++r)
      if (kHanjaReadings[r].first > n) {
        row = r - 1;
        break;
      }
    out += char(kHanjaReadings[row].lead);
    out += char(kHanjaReadings[row].trail);
  }
  return out;
}

}  // namespace korean
