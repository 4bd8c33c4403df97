// Spanish token expansion: numbers, ordinals, decimals, times, dates, money, percentages,
// abbreviations, split tokens and spelled characters. All texts are ISO-8859-1.
#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "es_ffeatures.h"
#include "spanish.h"

namespace spanish {

// Decodes the UTF-8 literals of this source into one byte per character, which the byte-indexed
// lookups further down rely on. The two bytes of "é", C3 A9, become (3 << 6) | 0x29 = 0xE9. Plain
// ASCII passes through unchanged.
std::string Latin1(const char* utf8) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    if (*p < 0x80) {
      out += char(*p++);
    } else if ((*p & 0xE0) == 0xC0 && p[1] != 0) {
      out += char(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else {
      ++p;  // the tables hold no character beyond ISO-8859-1
    }
  }
  return out;
}

}  // namespace spanish

namespace {

using Words = std::vector<std::string>;
using spanish::Latin1;

// One number word in both readings. The cardinal is a complete word, while the ordinal lacks its
// gender vowel, which WordForm adds.
struct Entry {
  std::string cardinal, ordinal;  // ordinal stem; empty when none
};

std::vector<Entry> Table(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::vector<Entry> t;
  for (const auto& [c, o] : rows) t.push_back({Latin1(c), Latin1(o)});
  return t;
}

// Indexed by the value itself, 0 to 29, because Spanish writes these cardinals as single words.
// From 21 on the ordinal stems are empty, so Number must compose those ordinals from Tens and a
// unit.
const std::vector<Entry>& Units() {
  static const std::vector<Entry> t = Table({
      {"cero", "cer"},
      {"uno", "primer"},
      {"dos", "segund"},
      {"tres", "tercer"},
      {"cuatro", "cuatr"},
      {"cinco", "quint"},
      {"seis", "sext"},
      {"siete", "séptim"},
      {"ocho", "octav"},
      {"nueve", "noven"},
      {"diez", "décim"},
      {"once", "undécim"},
      {"doce", "duodécim"},
      {"trece", "decimotecer"},
      {"catorce", "decimocuart"},
      {"quince", "decimoquint"},
      {"dieciséis", "decimosext"},
      {"diecisiete", "decimoséptim"},
      {"dieciocho", "decimoctav"},
      {"diecinueve", "decimonoven"},
      {"veinte", "vigésim"},
      {"veintiuno", ""},
      {"veintidós", ""},
      {"veintitrés", ""},
      {"veinticuatro", ""},
      {"veinticinco", ""},
      {"veintiséis", ""},
      {"veintisiete", ""},
      {"veintiocho", ""},
      {"veintinueve", ""},
  });
  return t;
}
const std::vector<Entry>& Tens() {  // index: tens digit 1..9 at 0..8
  static const std::vector<Entry> t = Table({
      {"diez", "décim"},
      {"veinte", "vigésim"},
      {"treinta", "trigésim"},
      {"cuarenta", "cuadragésim"},
      {"cincuenta", "quincuagésim"},
      {"sesenta", "sexagésim"},
      {"setenta", "septuagésim"},
      {"ochenta", "octogésim"},
      {"noventa", "nonagésim"},
  });
  return t;
}
// Holds "ciento", the form used when something follows, as in 101 "ciento uno". Exactly 100 takes
// its word from Hundred instead.
const std::vector<Entry>& Hundreds() {  // index: hundreds digit 1..9 at 0..8
  static const std::vector<Entry> t = Table({
      {"ciento", "centésim"},
      {"doscientos", "ducentésim"},
      {"trescientos", "tricentésim"},
      {"cuatrocientos", "cuadringentésim"},
      {"quinientos", "quingentésim"},
      {"seiscientos", "sexcentésim"},
      {"setecientos", "septingentésim"},
      {"ochocientos", "octingésim"},
      {"novecientos", "noningentésim"},
  });
  return t;
}
const Entry& Hundred() {
  static const Entry e = {"cien", Latin1("centésim")};
  return e;
}
const Entry& Thousand() {
  static const Entry e = {"mil", Latin1("milésim")};
  return e;
}
const Entry& Million() {
  static const Entry e = {Latin1("millón"), Latin1("millonésim")};
  return e;
}
const Entry& Millions() {
  static const Entry e = {"millones", Latin1("millonésim")};
  return e;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Inflects one table entry. Ordinals take "o" or "a", and the short masculine drops the vowel of
// "primero" and "tercero". For cardinals the short flag turns a final "uno" into "un", or "una"
// when feminine. The feminine flag alone leaves "uno" as it is but changes hundreds such as
// "doscientos" to "doscientas".
std::string WordForm(const Entry& e, int flags) {
  if (flags & ES_NUM_ORDINAL) {
    std::string w = e.ordinal + ((flags & ES_NUM_FEMININE) ? "a" : "o");
    if ((flags & ES_NUM_SHORT) && (w == "primero" || w == "tercero")) w.pop_back();
    return w;
  }
  std::string w = e.cardinal;
  if ((flags & ES_NUM_SHORT) && EndsWith(w, "uno")) {
    if (flags & ES_NUM_FEMININE)
      w.back() = 'a';
    else
      w.pop_back();
  } else if ((flags & ES_NUM_FEMININE) && EndsWith(w, "tos")) {
    // The "o" of the ending "tos" is the second character from the end. "ciento" lacks that ending
    // and stays unchanged.
    w[w.size() - 2] = 'a';
  }
  return w;
}

// Expects digits only and does no overflow check. The callers in Number pass at most six digits
// and the date tests at most two, which fits an int.
int Value(const std::string& digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

// An empty string is not a number, so callers may look at the first character after this succeeds.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

void Append(Words& to, const Words& from) { to.insert(to.end(), from.begin(), from.end()); }

// N(digits, flags): the words of an all-digit string of at most twelve digits; nothing else.
Words Number(const std::string& d, int flags) {
  // Splits from the right into units, thousands and millions and recurses on each part with the
  // same flags. 2500000 gives head "2" and rest "500000", hence "dos millones quinientos mil".
  // Strings of three to six zeros yield no words, which is why round numbers end cleanly after
  // "mil" or "millones".
  Words w;
  if (!AllDigits(d) || d.size() > 12) return w;
  const size_t n = d.size();
  if (n <= 2) {
    const int v = Value(d);
    // Cardinals up to 29 are one table word, but ordinals above 20 have no stem there and go
    // through the tens. So 21 is "veintiuno" as a cardinal and "vigésimo primero" as an ordinal.
    if (v <= 20 || (v <= 29 && !(flags & ES_NUM_ORDINAL))) {
      w.push_back(WordForm(Units()[size_t(v)], flags));
    } else {
      w.push_back(WordForm(Tens()[size_t(v / 10 - 1)], flags));
      // The joining "y" belongs to cardinals alone: 31 is "treinta y uno", its ordinal "trigésimo
      // primero".
      if (!(flags & ES_NUM_ORDINAL) && v % 10 > 0) w.push_back("y");
      if (v % 10 > 0) w.push_back(WordForm(Units()[size_t(v % 10)], flags));
    }
  } else if (n == 3) {
    if (d == "100") {
      w.push_back(WordForm(Hundred(), flags));
    } else {
      // A leading zero adds no hundreds word, so "007" inside a larger number contributes just
      // "siete". The guard also keeps the index from going below zero.
      if (d[0] != '0') w.push_back(WordForm(Hundreds()[size_t(d[0] - '1')], flags));
      const std::string rest = d.substr(1);
      if (Value(rest) > 0) Append(w, Number(rest, flags));
    }
  } else if (n <= 6) {
    const std::string head = d.substr(0, n - 3), rest = d.substr(n - 3);
    const int hv = Value(head);
    // A thousands part of one is spoken as plain "mil", not "un mil". Larger heads use the short
    // form, because a noun-like word follows them. A head of "000" adds neither a count nor "mil".
    if (hv >= 2) Append(w, Number(head, flags | ES_NUM_SHORT));
    if (hv >= 1) w.push_back(WordForm(Thousand(), flags));
    if (Value(rest) > 0) Append(w, Number(rest, flags));
  } else {
    const std::string head = d.substr(0, n - 6), rest = d.substr(n - 6);
    // Unlike thousands, a single million does take its count, and the short flag makes it "un
    // millón". The singular is chosen by value.
    Append(w, Number(head, flags | ES_NUM_SHORT));
    w.push_back(WordForm(Value(head) == 1 ? Million() : Millions(), flags));
    Append(w, Number(rest, flags));
  }
  return w;
}

// Reads each digit by its cardinal name and silently skips other characters, so text without
// digits gives an empty list.
Words Digits(const std::string& s) {
  Words w;
  for (char c : s)
    if (c >= '0' && c <= '9') w.push_back(Units()[size_t(c - '0')].cardinal);
  return w;
}

std::string WithoutPeriods(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '.') out += c;
  return out;
}

// es_exp_number: periods removed; digit by digit when the number cannot be read.
Words NumberOrDigits(const std::string& s, int flags) {
  // Number returns nothing for non-digits, for more than twelve digits and for runs of three to
  // six zeros, and those are then read singly. "1.234" becomes "1234" and is read as a number,
  // while "000" becomes "cero cero cero".
  const std::string d = WithoutPeriods(s);
  Words w = Number(d, flags);
  return w.empty() ? Digits(d) : w;
}

// Peels off the sign, then the exponent, then the decimal comma, recursing on what is left.
// "-1,05e-3" gives "menos uno coma cero cinco e menos tres".
Words Real(const std::string& s) {
  Words w;
  // The sign is tested before the exponent is split, and the recursion on the exponent reuses this
  // step for its own sign.
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    w.push_back(s[0] == '-' ? "menos" : Latin1("más"));
    Append(w, Real(s.substr(1)));
    return w;
  }
  const size_t e = s.find_first_of("eE");
  if (e != std::string::npos) {
    Append(w, Real(s.substr(0, e)));
    w.push_back("e");
    Append(w, Real(s.substr(e + 1)));
    return w;
  }
  const size_t comma = s.find(',');
  if (comma == std::string::npos) return NumberOrDigits(s, 0);
  Append(w, NumberOrDigits(s.substr(0, comma), 0));
  w.push_back("coma");
  std::string fraction = s.substr(comma + 1);
  size_t zeros = 0;
  // Leading zeros of the fraction must be spoken one by one, since reading "05" as a number would
  // lose the zero and make 1,05 sound like 1,5.
  while (zeros < fraction.size() && fraction[zeros] == '0') {
    w.push_back("cero");
    ++zeros;
  }
  fraction = fraction.substr(zeros);
  // Up to three remaining digits are read as one number and longer fractions digit by digit: 3,14
  // ends in "catorce", 3,1416 in "uno cuatro uno seis".
  if (fraction.size() > 3)
    Append(w, Digits(fraction));
  else if (!fraction.empty())
    Append(w, NumberOrDigits(fraction, 0));
  return w;
}

// The names are UTF-8 and pass through Latin1 when used, while the symbol is already the single
// byte found in the token text.
struct Currency {
  const char* code;
  const char* unit;
  const char* units;
  const char* cent;
  const char* cents;
  unsigned char symbol;
};
const Currency kCurrencies[] = {
    {"usd", "dólar", "dólares", "centavo", "centavos", '$'},
    {"eur", "euro", "euros", "céntimo", "céntimos", 0xA4},
    {"gbp", "libra", "libras", "penique", "peniques", 0xA3},
    {"jpy", "yen", "yenes", "sen", "senes", 0xA5},
};

// Ignores case and returns null for a null or unknown code.
const Currency* FindCurrency(const char* code) {
  for (const Currency& c : kCurrencies)
    if (code != nullptr && strcasecmp(code, c.code) == 0) return &c;
  return nullptr;
}
const Currency* CurrencyOfSymbol(unsigned char symbol) {
  for (const Currency& c : kCurrencies)
    if (c.symbol == symbol) return &c;
  return nullptr;
}

// Without an amount it yields only the "de dólares" part that follows a scale word. With one, a
// comma followed by one or two digits marks cents: "1,50" with usd gives "un dólar y cincuenta
// centavos". An unknown currency gives an empty list.
Words Money(const char* amountText, const char* code) {
  Words w;
  const Currency* c = FindCurrency(code);
  if (c == nullptr) return w;
  if (amountText == nullptr) {
    w.push_back("de");
    w.push_back(Latin1(c->units));
    return w;
  }
  std::string amount = amountText;
  Words cents;
  const size_t comma = amount.find(',');
  if (comma != std::string::npos && amount.size() - comma - 1 >= 1 &&
      amount.size() - comma - 1 <= 2) {
    std::string cent = amount.substr(comma + 1);
    // A single decimal counts tenths, so "2,5" means 50 cents rather than 5.
    if (cent.size() == 1) cent += "0";
    // Zero cents are not spoken, and "01" selects the singular cent word. Cents are read in the
    // masculine even when the main unit is feminine.
    if (cent != "00") {
      cents = NumberOrDigits(cent, ES_NUM_SHORT);
      cents.push_back(Latin1(cent == "01" ? c->cent : c->cents));
    }
    amount = amount.substr(0, comma);
  }
  // With no whole units the cents stand alone, so "0,50" does not begin with "cero dólares".
  if (amount == "0" && !cents.empty()) return cents;
  // "libra" is the one feminine unit in the table, hence "una libra" and "doscientas libras". The
  // comparison uses the table's own code, so the caller's letter case does not matter here.
  w = NumberOrDigits(amount,
                     strcmp(c->code, "gbp") == 0 ? ES_NUM_SHORT | ES_NUM_FEMININE : ES_NUM_SHORT);
  w.push_back(Latin1(amount == "1" || amount == "01" ? c->unit : c->units));
  if (!cents.empty()) {
    w.push_back("y");
    Append(w, cents);
  }
  return w;
}

const char* const kMonths[] = {"enero",      "febrero", "marzo",     "abril",
                               "mayo",       "junio",   "julio",     "agosto",
                               "septiembre", "octubre", "noviembre", "diciembre"};

// Takes the fields in spoken order, whatever order the token had them in. Day and year are read as
// plain cardinals.
Words Date(const std::string& day, const std::string& month, const std::string& year) {
  Words w = NumberOrDigits(day, 0);
  w.push_back("de");
  // Anything but a one- or two-digit month in the range 1 to 12 ends as a value that adds no month
  // name, which also guards the index into kMonths.
  const int m = AllDigits(month) && month.size() <= 2 ? Value(month) : 0;
  if (m >= 1 && m <= 12) w.push_back(kMonths[m - 1]);
  w.push_back("de");
  Append(w, NumberOrDigits(year, 0));
  return w;
}

// Names of the characters, by ISO-8859-1 byte; empty for none.
const std::vector<std::string>& CharacterNames() {
  // Built once on first use with a slot for each byte value. Names may hold several words
  // separated by spaces, which Letters takes apart. Slots not filled below stay empty and are
  // spoken as nothing.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n(256);
    const char* ascii[] = {"espacio",
                           "signo de exclamación",
                           "comillas",
                           "almohadilla",
                           "dólar",
                           "por ciento",
                           "et",
                           "apóstrofe",
                           "paréntesis abierto",
                           "paréntesis cerrado",
                           "asterisco",
                           "más",
                           "coma",
                           "guión",
                           "punto",
                           "barra"};
    for (int i = 0; i < 16; ++i) n[size_t(32 + i)] = Latin1(ascii[i]);
    // Digit names come from Units, so spelled characters and digit-by-digit numbers share the same
    // words.
    for (int i = 0; i < 10; ++i) n[size_t('0' + i)] = Units()[size_t(i)].cardinal;
    const char* punct[] = {"dos puntos", "punto y coma",           "menor que", "igual",
                           "mayor que",  "signo de interrogación", "arroba"};
    for (int i = 0; i < 7; ++i) n[size_t(58 + i)] = Latin1(punct[i]);
    const char* letters[] = {"a",     "be",        "ce",    "de",       "e",   "efe", "ge",
                             "hache", "i",         "jota",  "ka",       "ele", "eme", "ene",
                             "o",     "pe",        "cu",    "erre",     "ese", "te",  "u",
                             "uve",   "uve doble", "equis", "i griega", "zeta"};
    for (int i = 0; i < 26; ++i) n[size_t('A' + i)] = n[size_t('a' + i)] = letters[i];
    n[91] = "corchetes abiertos";
    n[92] = Latin1("barra oblícua inversa");
    n[93] = "corchetes cerrados";
    n[94] = "acento circunflejo";
    n[95] = Latin1("guión bajo");
    n[123] = "llave abierto";
    n[124] = "barra vertical";
    n[125] = "llave cerrado";
    n[126] = "tilde";
    // Pairs that do not fit the accented-vowel scheme below are listed byte by byte. Bytes 164,
    // 166, 168, 180, 184, 188, 189 and 190 carry the names of their ISO-8859-15 characters, such
    // as the euro at 164.
    const std::pair<int, const char*> high[] = {
        {160, "espacio de no ruptura"},
        {161, "signo de exclamación abierta"},
        {162, "centavo"},
        {163, "libra esterlina"},
        {164, "euro"},
        {165, "yen"},
        {166, "ese con carón"},
        {168, "ese con carón"},
        {167, "sección"},
        {169, "signo de derechos de copia"},
        {170, "indicador ordinal femenino"},
        {171, "comillas de apertura"},
        {172, "negación"},
        {174, "marca registrada"},
        {175, "macrón"},
        {176, "grado"},
        {177, "más-menos"},
        {178, "cuadrado"},
        {179, "cubo"},
        {180, "zeta con carón"},
        {184, "zeta con carón"},
        {181, "micro"},
        {182, "signo de calderón"},
        {183, "punto centrado"},
        {185, "superíndice uno"},
        {186, "indicador ordinal masculino"},
        {187, "comillas de cierre"},
        {188, "oe"},
        {189, "oe"},
        {190, "i griega con diéresis"},
        {255, "i griega con diéresis"},
        {191, "signo de interrogación abierta"},
        {215, "signo de multiplicación"},
        {247, "signo de división"},
        {198, "ae"},
        {230, "ae"},
        {199, "ce con cedilla"},
        {231, "ce con cedilla"},
        {208, "eth"},
        {240, "eth"},
        {209, "eñe"},
        {241, "eñe"},
        {216, "o con barra"},
        {248, "o con barra"},
        {222, "thorn"},
        {254, "thorn"},
        {223, "ese zeta"},
    };
    for (const auto& [b, name] : high) n[size_t(b)] = Latin1(name);
    // Accented vowels, capital (0xC0..) and small (0xE0..) alike.
    const struct {
      // Distance from 0xC0 for the capital and from 0xE0 for the small letter. Offset 0x09
      // therefore names both 0xC9 and 0xE9, "e con acento agudo".
      int offset;
      const char* vowel;
      const char* mark;
    } accented[] = {
        {0x00, "a", "con acento grave"},       {0x01, "a", "con acento agudo"},
        {0x02, "a", "con acento circunflejo"}, {0x03, "a", "con tilde"},
        {0x04, "a", "con diéresis"},           {0x05, "a", "con anillo"},
        {0x08, "e", "con acento grave"},       {0x09, "e", "con acento agudo"},
        {0x0A, "e", "con acento circunflejo"}, {0x0B, "e", "con diéresis"},
        {0x0C, "i", "con acento grave"},       {0x0D, "i", "con acento agudo"},
        {0x0E, "i", "con acento circunflejo"}, {0x0F, "i", "con diéresis"},
        {0x12, "o", "con acento grave"},       {0x13, "o", "con acento agudo"},
        {0x14, "o", "con acento circunflejo"}, {0x15, "o", "con tilde"},
        {0x16, "o", "con diéresis"},           {0x19, "u", "con acento grave"},
        {0x1A, "u", "con acento agudo"},       {0x1B, "u", "con acento circunflejo"},
        {0x1C, "u", "con diéresis"},           {0x1D, "i griega", "con acento agudo"},
    };
    for (const auto& a : accented) {
      const std::string name = std::string(a.vowel) + " " + Latin1(a.mark);
      n[size_t(0xC0 + a.offset)] = n[size_t(0xE0 + a.offset)] = name;
    }
    return n;
  }();
  return names;
}

// Spells text by character name, returning one list element per word rather than per character:
// "%" gives "por" and "ciento". The unsigned loop variable keeps bytes above 127 from becoming
// negative indexes.
Words Letters(const std::string& s) {
  Words w;
  for (unsigned char c : s) {
    const std::string& name = CharacterNames()[c];
    size_t start = 0;
    while (start < name.size()) {
      size_t end = name.find(' ', start);
      if (end == std::string::npos) end = name.size();
      if (end > start) w.push_back(name.substr(start, end - start));
      start = end + 1;
    }
  }
  return w;
}

// Works on bytes without consulting the locale. The accented capitals listed are those LetterClass
// accepts, and each lies 0x20 below its small form. Other accented capitals come back unchanged.
unsigned char Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // Ñ Á É Í Ó Ú Ü Ç À È Ò
  switch (c) {
    case 0xD1:
    case 0xC1:
    case 0xC9:
    case 0xCD:
    case 0xD3:
    case 0xDA:
    case 0xDC:
    case 0xC7:
    case 0xC0:
    case 0xC8:
    case 0xD2:
      return c + 0x20;
  }
  return c;
}

std::string Downcase(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = char(Lower(static_cast<unsigned char>(c)));
  return out;
}

// ---- Patterns -------------------------------------------------------------------------------
// Whole-token patterns, matched by hand. N is the unsigned number: 0, digits without a leading
// zero, or one to three digits followed by groups of a period and three digits.

const std::string& LetterClass() {
  // This set decides what counts as a letter for the word, abbreviation and splitting tests. An
  // accented character outside it is treated like a symbol and causes a split.
  static const std::string letters =
      Latin1("abcdefghijklmnopqrstuvwxyzñáéíóúüçàèòABCDEFGHIJKLMNOPQRSTUVWXYZÑÁÉÍÓÚÜÇÀÈÒ");
  return letters;
}
bool IsLetter(unsigned char c) {
  return c != 0 && LetterClass().find(char(c)) != std::string::npos;
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Answers false beyond the end of the string, so the pattern loops can look ahead without their
// own bounds checks.
bool Digit(const std::string& s, size_t i) {
  return i < s.size() && IsDigit(static_cast<unsigned char>(s[i]));
}

// Every position where an N starting at `pos` can end.
std::vector<size_t> NumberEnds(const std::string& s, size_t pos) {
  // Returns candidates instead of the longest match, because the caller knows what must follow.
  // For "1.234" the ends are 1 and 5. In "1234.567" no end lies past the period, since a grouped
  // number has at most three leading digits.
  std::vector<size_t> ends;
  if (!Digit(s, pos)) return ends;
  // A leading zero is a complete number by itself, so "05" ends after its first digit and fails
  // any whole-token match.
  if (s[pos] == '0') {
    ends.push_back(pos + 1);
    return ends;
  }
  size_t i = pos;
  while (Digit(s, i)) ends.push_back(++i);
  // Grouped form: one to three digits, then groups of "." and three digits.
  for (size_t lead = 1; lead <= 3 && Digit(s, pos + lead - 1); ++lead) {
    size_t j = pos + lead;
    while (j + 3 < s.size() + 0 && s[j] == '.' && Digit(s, j + 1) && Digit(s, j + 2) &&
           Digit(s, j + 3)) {
      j += 4;
      ends.push_back(j);
    }
  }
  return ends;
}

// [-+]?N(,[0-9]+)?, and ([eE][-+]?[0-9]+)? when `exponent`, over the whole of s from `pos`.
bool Amount(const std::string& s, size_t pos, bool exponent) {
  // Tries each possible end of the number and accepts if one path consumes the whole string. For
  // "1.234,5" the end at 1 leads nowhere, while the end at 5 continues through the comma to the
  // end of the text.
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
  for (size_t i : NumberEnds(s, pos)) {
    if (i < s.size() && s[i] == ',') {
      size_t j = i + 1;
      while (Digit(s, j)) ++j;
      // A comma with no digit after it rules out this end. The same holds below for an exponent
      // without digits.
      if (j == i + 1) continue;
      i = j;
    }
    if (exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
      const size_t digits = j;
      while (Digit(s, j)) ++j;
      if (j == digits) continue;
      i = j;
    }
    if (i == s.size()) return true;
  }
  return false;
}

// Accepts hours 0 to 24 in one or two digits and exactly two minute digits from 00 to 59.
bool IsTime(const std::string& s) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos || s.size() != colon + 3) return false;
  const std::string h = s.substr(0, colon);
  const bool hours = (h.size() == 1 && Digit(h, 0)) ||
                     (h.size() == 2 && (h[0] == '0' || h[0] == '1') && Digit(h, 1)) ||
                     (h.size() == 2 && h[0] == '2' && h[1] >= '0' && h[1] <= '4');
  return hours && s[colon + 1] >= '0' && s[colon + 1] <= '5' && Digit(s, colon + 2);
}

bool AllDigitField(const std::string& f, size_t min, size_t max) {
  if (f.size() < min || f.size() > max) return false;
  for (size_t i = 0; i < f.size(); ++i)
    if (!Digit(f, i)) return false;
  return true;
}
// Accepts "3" and "03" but neither "0" nor "00", and nothing above 12. IsDay applies the same
// scheme up to 31.
bool IsMonth(const std::string& f) {
  if (!AllDigitField(f, 1, 2)) return false;
  if (f.size() == 2 && f[0] == '0') return f[1] != '0';
  const int v = Value(f);
  return v >= 1 && v <= 12;
}
bool IsDay(const std::string& f) {
  if (!AllDigitField(f, 1, 2)) return false;
  if (f.size() == 2 && f[0] == '0') return f[1] != '0';
  const int v = Value(f);
  return v >= 1 && v <= 31;
}
bool IsYear(const std::string& f) { return AllDigitField(f, 4, 4) && (f[0] == '1' || f[0] == '2'); }

enum class DateOrder { kNone, kIso, kEu, kUs };

// Splits at any of the three separators, which may be mixed, and needs exactly three fields. The
// fields are handed back in token order, so the caller must rearrange them by the returned order.
// Days are not checked against the length of the month.
DateOrder DateOf(const std::string& s, std::vector<std::string>* fields) {
  std::vector<std::string> f(1);
  for (char c : s) {
    if (c == '.' || c == '/' || c == '-')
      f.emplace_back();
    else
      f.back() += c;
  }
  if (f.size() != 3) return DateOrder::kNone;
  *fields = f;
  if (IsYear(f[0]) && IsMonth(f[1]) && IsDay(f[2])) return DateOrder::kIso;
  // Day-first is tried before month-first, so an ambiguous "03/04/2020" is 3 April. "12/25/2020"
  // fails here because 25 is no month, and it is then read month-first.
  if (IsDay(f[0]) && IsMonth(f[1]) && IsYear(f[2])) return DateOrder::kEu;
  if (IsMonth(f[0]) && IsDay(f[1]) && IsYear(f[2])) return DateOrder::kUs;
  return DateOrder::kNone;
}

// The code must follow the amount directly, all in lower or all in upper case: "25EUR" matches,
// "25Eur" does not.
bool IsMoneyIso(const std::string& s) {
  if (s.size() < 4) return false;
  const std::string code = s.substr(s.size() - 3);
  static const char* const codes[] = {"jpy", "JPY", "eur", "EUR", "usd", "USD", "gbp", "GBP"};
  bool known = false;
  for (const char* c : codes) known = known || code == c;
  return known && Amount(s.substr(0, s.size() - 3), 0, false);
}

// These four bytes must stay the same as the symbols in kCurrencies: TokenWords dereferences the
// result of CurrencyOfSymbol after an IsMoney match without testing for null.
bool IsMoneySymbol(unsigned char c) { return c == '$' || c == 0xA4 || c == 0xA3 || c == 0xA5; }
bool IsMoney(const std::string& s) {
  return s.size() >= 2 && IsMoneySymbol(static_cast<unsigned char>(s[0])) && Amount(s, 1, false);
}

bool StartsWith(const std::string& s, const std::string& head) {
  return s.compare(0, head.size(), head) == 0;
}
// The first letter may be in either case, but the remainder must be lower case: "Mil" matches and
// "MIL" does not.
bool IsScaleWord(const std::string& s) {
  if (s.empty()) return false;
  const std::string rest = s.substr(1);
  if (s[0] == 'M' || s[0] == 'm')
    return rest == "il" || rest == Latin1("illón") || rest == "illones" ||
           StartsWith(rest, "ilion");
  if (s[0] == 'B' || s[0] == 'b')
    return StartsWith(rest, Latin1("illón")) || StartsWith(rest, "illardo");
  return false;
}

// The marker is º, ª, "o" or "a", and a valid number must end right before it. Grouped numbers
// such as "1.000º" are accepted too.
bool IsOrdinal(const std::string& s) {
  if (s.size() < 2) return false;
  const unsigned char last = static_cast<unsigned char>(s.back());
  if (last != 0xBA && last != 0xAA && last != 'o' && last != 'a') return false;
  for (size_t e : NumberEnds(s, 0))
    if (e == s.size() - 1) return true;
  return false;
}

bool IsDouble(const std::string& s) { return Amount(s, 0, true); }

// ([L]\.)+[L]\.? : letters each followed by a period, at least two letters, the last period
// optional.
bool IsAbbreviation(const std::string& s) {
  // Counts letters while requiring a period between them. "U.S" and "U.S." match, but "EE.UU."
  // fails at its second character.
  size_t i = 0, letters = 0;
  while (i < s.size()) {
    if (!IsLetter(static_cast<unsigned char>(s[i]))) return false;
    ++letters;
    ++i;
    if (i == s.size()) break;
    if (s[i] != '.') return false;
    ++i;
  }
  return letters >= 2;
}

bool IsAlpha(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!IsLetter(c)) return false;
  return true;
}

// Decides between speaking a word and spelling it. "y" counts as a vowel here.
bool HasVowel(const std::string& s) {
  static const std::string vowels = Latin1("AEIOUYaeiouyÁÉÍÓÚáéíóú");
  return s.find_first_of(vowels) != std::string::npos;
}

// Token features the tokenizer or this expansion set.
const char* Feat(const cst_item* t, const char* name) { return spanish::OwnFeature(t, name); }
// SplitAt sets this mark on the token itself, so it holds for later pieces of the same token as
// well.
bool Piece(cst_item* t) { return strcmp(Feat(t, "nsw"), "nide") == 0; }

constexpr int kMaxSplits = 64;  // deeper splits of one token are spelled

Words TokenWords(cst_item* token, const std::string& name, int depth);

// Expands the text on both sides of a cut, left side first to keep the spoken order. A skip of 1
// drops the character at the cut, as for a dash, and 0 keeps everything. The token must be marked
// before the recursion so that the pieces bypass the whole-token patterns.
Words SplitAt(cst_item* token, const std::string& name, size_t at, size_t skip, int depth) {
  item_set_string(token, "nsw", "nide");
  Words w = TokenWords(token, name.substr(0, at), depth + 1);
  Append(w, TokenWords(token, name.substr(at + skip), depth + 1));
  return w;
}

// Tries the readings from most to least specific and returns at the first that fits. Whatever fits
// none is cut in two and each part comes back through here. The name may thus be a fragment, while
// the neighbours and punctuation consulted are those of the whole token.
Words TokenWords(cst_item* token, const std::string& name, int depth) {
  if (depth > kMaxSplits) return Letters(name);
  // A token that carries its own phones keeps its name untouched, without lower-casing or
  // expansion.
  if (item_feat_present(token, "phones")) return {name};
  // A plain word of two or more letters that is no scale word: none of the readings below
  // applies to it but the last one.
  if (name.size() >= 2 && IsAlpha(name) && !IsScaleWord(name))
    return HasVowel(name) ? Words{Downcase(name)} : Letters(name);
  const bool piece = Piece(token);
  if (!piece) {
    if (IsTime(name)) {
      const size_t colon = name.find(':');
      const std::string h = name.substr(0, colon), m = name.substr(colon + 1);
      // Hours are feminine, so "1:00" starts with "una" and "21:30" becomes "veintiuna treinta".
      Words w = NumberOrDigits(h, ES_NUM_SHORT | ES_NUM_FEMININE);
      if (m != "00")
        Append(w, NumberOrDigits(m, 0));
      else if (h == "0" || h == "00")
        w.push_back("cero");
      return w;
    }
    std::vector<std::string> f;
    // Dates must be recognised before the dash split further down, which would otherwise break
    // "3-4-2020" into separate numbers.
    switch (DateOf(name, &f)) {
      case DateOrder::kIso:
        return Date(f[2], f[1], f[0]);
      case DateOrder::kEu:
        return Date(f[0], f[1], f[2]);
      case DateOrder::kUs:
        return Date(f[1], f[0], f[2]);
      case DateOrder::kNone:
        break;
    }
    if (IsMoneyIso(name)) {
      const std::string amount = name.substr(0, name.size() - 3),
                        code = name.substr(name.size() - 3);
      return Money(amount.c_str(), code.c_str());
    }
    const std::string prev = Feat(item_prev(token), "name");
    // Second half of an amount such as "$5 millones": this token says "millones de dólares",
    // taking the currency from the symbol of the previous token.
    if (IsScaleWord(name) && IsMoney(prev)) {
      Words w = {Downcase(name)};
      Append(w, Money(nullptr, CurrencyOfSymbol(static_cast<unsigned char>(prev[0]))->code));
      return w;
    }
    if (IsMoney(name)) {
      const std::string amount = name.substr(1);
      // First half of the same pair: the amount is read without its currency, which the scale word
      // then speaks. The two tests must stay in step, or the currency is said twice or not at all.
      if (IsScaleWord(Feat(item_next(token), "name"))) return Real(amount);
      return Money(amount.c_str(), CurrencyOfSymbol(static_cast<unsigned char>(name[0]))->code);
    }
  }
  if (name == "y" || name == "Y") {
    // Reads "y" as the conjunction only when it is the entire token, carries no punctuation and
    // another token follows. Otherwise it is the letter, "i griega".
    if (item_next(token) != nullptr && name == Feat(token, "name") &&
        Feat(token, "punc")[0] == '\0')
      return {Downcase(name)};
    return Letters(name);
  }
  if (AllDigits(name)) {
    // A leading zero suggests a code rather than a quantity, so "007" is read digit by digit. So
    // are pieces of five or more digits, as in "AB12345".
    if ((name[0] == '0' && name.size() >= 2) || (piece && name.size() >= 5)) return Digits(name);
    return NumberOrDigits(name, 0);
  }
  if (IsOrdinal(name)) {
    const unsigned char last = static_cast<unsigned char>(name.back());
    const std::string number = name.substr(0, name.size() - 1);
    return NumberOrDigits(
        number, last == 'a' || last == 0xAA ? ES_NUM_ORDINAL | ES_NUM_FEMININE : ES_NUM_ORDINAL);
  }
  // Comes before the dash split so that the sign of "-5" is read as "menos" instead of being
  // dropped as a separator.
  if (!piece && IsDouble(name)) return Real(name);
  if (name.size() >= 2 && name.back() == '%') {
    // The percent sign is removed without marking the token as a piece, so "25,5%" can still be
    // read as a decimal.
    Words w = TokenWords(token, name.substr(0, name.size() - 1), depth + 1);
    w.push_back("por");
    w.push_back("ciento");
    return w;
  }
  if (!piece && IsAbbreviation(name)) {
    const std::string punc = Feat(token, "punc");
    // An abbreviation needs its closing period, either in the name or as the first punctuation
    // mark. Without one, "U.S" falls through to the splitting below, where the inner period is
    // spoken as "punto".
    if (name.back() == '.' || (!punc.empty() && punc[0] == '.')) {
      // The period now belongs to the abbreviation, so it is taken off the punctuation: ".,"
      // leaves ",".
      if (name.back() != '.') item_set_string(token, "punc", punc.substr(1).c_str());
      return Letters(WithoutPeriods(name));
    }
  }
  if (name.size() >= 2) {
    const size_t dash = name.find('-');
    // Requiring two characters lets a lone "-" reach the spelling below and be named. A dash at
    // either end leaves an empty side, which yields no words.
    if (dash != std::string::npos) return SplitAt(token, name, dash, 1, depth);
  }
  if (name.size() < 2) return Letters(name);
  if (!IsAlpha(name)) {
    for (size_t i = 0; i + 1 < name.size(); ++i) {
      const unsigned char a = static_cast<unsigned char>(name[i]),
                          b = static_cast<unsigned char>(name[i + 1]);
      // Cuts at the first place where neighbours are neither both letters nor both digits.
      // "abc123" becomes "abc" and "123", and each symbol ends up alone. Both sides are non-empty
      // and shorter than the name.
      if (!(IsLetter(a) && IsLetter(b)) && !(IsDigit(a) && IsDigit(b)))
        return SplitAt(token, name, i + 1, 0, depth);
    }
    return Letters(name);
  }
  // Other alphabetic names were answered near the top, so this handles scale words such as "mil"
  // that follow no money amount.
  if (HasVowel(name)) return {Downcase(name)};
  return Letters(name);
}

// cons_val adds at the front, so walking backwards yields a list in spoken order. No words give a
// null list.
cst_val* ToList(const Words& w) {
  cst_val* list = nullptr;
  for (auto it = w.rbegin(); it != w.rend(); ++it) list = cons_val(string_val(it->c_str()), list);
  return list;
}

}  // namespace

// Besides returning the words, this can change features: a comma on the previous token, the split
// mark, and the punctuation of an abbreviation. Expanding the same token again may therefore give
// a different reading.
cst_val* es_tokentowords(cst_item* token) {
  {
    const std::string name = Feat(token, "name");
    // An opening question mark starts a phrase: the token before it ends with a comma.
    const char* pre = Feat(token, "prepunctuation");
    // 0xBF is the byte of "¿". Punctuation already present on the previous token is kept.
    if (strchr(pre, 0xBF) != nullptr && item_prev(token) != nullptr &&
        Feat(item_prev(token), "punc")[0] == '\0')
      item_set_string(item_prev(token), "punc", ",");
    return ToList(TokenWords(token, name, 0));
  }
}

cst_val* es_exp_number(const char* digits, int flags) {
  return digits != nullptr ? ToList(NumberOrDigits(digits, flags)) : nullptr;
}
// Characters other than digits are skipped, and a text without digits gives a null list just as a
// null text does.
cst_val* es_exp_digits(const char* text) {
  return text != nullptr ? ToList(Digits(text)) : nullptr;
}
cst_val* es_exp_real(const char* text) { return text != nullptr ? ToList(Real(text)) : nullptr; }
// Needs no null test of its own: a null amount selects the "de" form, and a null or unknown code
// yields a null list.
cst_val* es_exp_money(const char* amount, const char* code) { return ToList(Money(amount, code)); }
cst_val* es_exp_date(const char* day, const char* month, const char* year) {
  // The test must come first, because Date takes strings and the conversion from a null pointer is
  // not valid.
  if (day == nullptr || month == nullptr || year == nullptr) return nullptr;
  return ToList(Date(day, month, year));
}
cst_val* es_exp_letters(const char* text) {
  return text != nullptr ? ToList(Letters(text)) : nullptr;
}
// Returns a separate copy that the caller has to release, since the temporary string ends with
// this statement.
char* es_downcase(const char* text) {
  if (text == nullptr) return nullptr;
  return cst_strdup(Downcase(text).c_str());
}
