// Writes the seed sentences of the English text fuzz target (UTF-8) into the folder given: plain
// sentences and questions, numbers, money, dates, times, ordinals, abbreviations and letters,
// accented letters, reading marks, control bytes, sentences long enough to be cut, and numbers
// with units, ranges, dates, clock times and telephone numbers.
#include <string>
#include <vector>

#include "text_seeds.h"

int main(int argc, char** argv) {
  std::string clauses;
  for (int i = 0; clauses.size() < 700; ++i)
    clauses += "Turn left after " + std::to_string(i * 37) + " yards, ";
  std::string unspaced(400, 'x');
  return ttsfuzz::WriteTextSeeds(
      argc, argv,
      {"Turn left at the next junction, then keep right.", "Is this the road to Boston?",
       "The toll is $12.50, or 3.75 euros; 1,234,567 drivers paid it in 2019.",
       "On Jan. 5, 2024 at 10:30am, the 1st and 22nd exits close.",
       "Dr. Smith of NASA drove 55 mph on I-95 in the U.S.A. with a GPS.",
       "Caf\xC3\xA9 na\xC3\xAF"
       "ve r\xC3\xA9"
       "sum\xC3\xA9 \xC3\x85"
       "ngstr\xC3\xB6m \xC3\x9F \xE2\x82\xAC",
       "In [n1]500[n0] metres turn [=t3]left *now*.", "\x01\x02 hello \x7F world\x1B\n",
       "12:00 1/2 3-4 #5 @6 7% 8th 9x 0.5 -3 +4 10^3 (a) [b] {c} \"d\" 'e'", clauses,
       "abc " + unspaced + " def",
       "In 374-392 m drive at 50km/h, then 2,375.5 km; -12% by 12/25/2026 or 2026-12-25.",
       "On December 25, 2026 at 7pm or 10:30 a.m. call 555-1234, 0800 or 5551234 for about "
       "12000 people, the 374th, 750m and 1 mi."});
}
