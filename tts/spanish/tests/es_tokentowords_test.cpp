// Spanish token expansion: the token rules through the real analysis voice, and the expansion
// functions directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "spanish.h"

namespace {

using spanish::Latin1;

// Takes ownership of the list: each word is copied into the string before delete_val frees it, so
// a caller must not use the list afterwards. A null list gives an empty string.
std::string Join(cst_val* words) {
  std::string s;
  for (const cst_val* w = words; w != nullptr; w = val_cdr(w))
    s += (s.empty() ? "" : " ") + std::string(val_string(val_car(w)));
  delete_val(words);
  return s;
}

// Words of every token of `text` (ISO-8859-1) through the voice's tokenizer and text analysis.
std::string Expand(const std::string& text) {
  // Registers the voice directly instead of through spanish::Initialize, so the arbiter's language
  // need not be Spanish here.
  cst_voice* v = register_spanish_female();
  cst_utterance* u = new_utterance();
  utt_set_input_text(u, text.c_str());
  utt_init(u, v);
  // Only the first two stages of the analysis chain run, since text analysis already fills the
  // Word relation read below. The voice's own tokentowords_func is what brings the Spanish rules
  // in.
  const cst_synth_module modules[] = {{"tokenizer_func", default_tokenization},
                                      {"textanalysis_func", default_textanalysis}};
  for (const auto& m : modules) apply_synth_module(u, &m);
  std::string s;
  for (const cst_item* w = relation_head(utt_relation(u, "Word")); w != nullptr; w = item_next(w))
    s += (s.empty() ? "" : " ") + std::string(item_feat_string(w, "name"));
  // The utterance goes before the voice, because it was initialised from that voice and still
  // refers to it.
  delete_utterance(u);
  unregister_spanish_female(v);
  return s;
}

TEST(EsTokenToWordsTest, TokensAreReadAsWords) {
  struct Case {
    const char* text;  // UTF-8, converted to ISO-8859-1
    const char* words;
  } cases[] = {
      {"1.500.000", "un millón quinientos mil"},
      {"21", "veintiuno"},
      {"21,50usd", "veintiun dólares y cincuenta centavos"},
      {"£1", "una libra"},
      {"13:05", "trece cinco"},
      {"0:00", "cero cero"},
      {"1:00", "una"},
      {"05/11/2010", "cinco de noviembre de dos mil diez"},
      {"3ª", "tercera"},
      {"1º", "primero"},
      {"50%", "cincuenta por ciento"},
      {"-3,0045", "menos tres coma cero cero cuarenta y cinco"},
      {"BBC", "be be ce"},
      {"S.A.", "ese a"},
      {"abc123", "abc ciento veintitrés"},
      {"0034", "cero cero tres cuatro"},
      {"1234567890123", "uno dos tres cuatro cinco seis siete ocho nueve cero uno dos tres"},
      {"ab-12345", "ab uno dos tres cuatro cinco"},
      {"Casa", "casa"},
      {"¤5", "cinco euros"},
      {"$3 millones", "tres millones de dólares"},
  };
  // Both sides are compared as ISO-8859-1, the module's encoding; the failure message keeps the
  // UTF-8 source so that it stays readable.
  for (const Case& c : cases) EXPECT_EQ(Expand(Latin1(c.text)), Latin1(c.words)) << c.text;
}

TEST(EsTokenToWordsTest, ExpansionFunctionsReadTheirParts) {
  EXPECT_EQ(Join(es_exp_number("2000", 0)), "dos mil");
  EXPECT_EQ(Join(es_exp_number("200", ES_NUM_FEMININE)), "doscientas");
  // The feminine ending wins over shortening: 21 gives "veintiuna" with both flags, whereas a
  // masculine 21 before a currency is cut to "veintiun".
  EXPECT_EQ(Join(es_exp_number("21", ES_NUM_FEMININE | ES_NUM_SHORT)), "veintiuna");
  EXPECT_EQ(Join(es_exp_number("3", ES_NUM_ORDINAL | ES_NUM_SHORT)), "tercer");
  EXPECT_EQ(Join(es_exp_number("100", 0)), "cien");
  EXPECT_EQ(Join(es_exp_number("101", 0)), "ciento uno");
  EXPECT_EQ(Join(es_exp_number("1000000", 0)), Latin1("un millón"));
  EXPECT_EQ(Join(es_exp_number("2000001", 0)), "dos millones uno");
  EXPECT_EQ(Join(es_exp_digits("4-2")), "cuatro dos");
  EXPECT_EQ(Join(es_exp_real("1,5e-3")), Latin1("uno coma cinco e menos tres"));
  // A zero whole part is left unsaid, and one hundredth takes the singular; likewise the zero
  // fraction of "7,00" below adds no words.
  EXPECT_EQ(Join(es_exp_money("0,01", "EUR")), Latin1("un céntimo"));
  EXPECT_EQ(Join(es_exp_money("7,00", "jpy")), "siete yenes");
  // An unknown currency code yields no words at all, not even the amount.
  EXPECT_EQ(Join(es_exp_money("7", "xyz")), "");
  EXPECT_EQ(Join(es_exp_date("1", "1", "1999")), "uno de enero de mil novecientos noventa y nueve");
  EXPECT_EQ(Join(es_exp_letters(Latin1("ñ?").c_str())), Latin1("eñe signo de interrogación"));
  // The Latin1 temporary dies at the end of this statement, so the result has to be a separate
  // copy, released with cst_free.
  char* lower = es_downcase(Latin1("ÑANDÚ Çà").c_str());
  EXPECT_EQ(std::string(lower), Latin1("ñandú çà"));
  cst_free(lower);
}

}  // namespace
