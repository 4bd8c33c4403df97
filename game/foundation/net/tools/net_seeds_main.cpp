// Writes the services' well-formed response packets as fuzz seeds into the
// folder given on the command line.
#include "../fuzz/net_seed_answers.h"
#include "seed_files.h"

int main(int argc, char** argv) {
  return seed_files::WriteAll(argc, argv, "answer", net_seeds::SeedAnswers());
}
