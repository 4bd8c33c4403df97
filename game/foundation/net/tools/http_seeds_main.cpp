// Writes well-formed HTTP answers as the HTTP fuzz target's seeds into the
// folder given on the command line.
#include "../fuzz/http_seed_answers.h"
#include "seed_files.h"

int main(int argc, char** argv) {
  return seed_files::WriteAll(argc, argv, "http", http_seeds::SeedAnswers());
}
