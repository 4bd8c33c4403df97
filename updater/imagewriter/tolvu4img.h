// Entry of the image writer program.
//
//   tolvu4img <unused> <pipe-fd> <archive> <section-file> <key> <recovery-text> <retry> <manual>
//
// <key>: empty for a plain archive; hexadecimal pairs (manual 0) or raw key bytes (manual 1);
// "fd:N" reads the key text from descriptor N instead. The key is wiped from the argument
// memory as soon as it is read and never written anywhere.
// Exit status: 0 all written, 1 a pipeline stage failed, 2 any failure that stops the run
// (also the watchdog and the retry limit), 4 all written with a "kzq" image among them.
#pragma once

namespace tolvu {

int tolvu4img_main(int argc, char** argv);
// SIGINT (the watchdog, the retry limit) ends the process with status 2.
bool install_sigint_handler();

}  // namespace tolvu
