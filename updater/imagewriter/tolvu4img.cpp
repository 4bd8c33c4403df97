/*
 * Runs one image-writing pass from its command-line arguments. It takes the key out of the
 * arguments, opens the recovery pipe, starts the watchdog, parses the section file into a config
 * and hands the open archive, config and key to the writer, whose result becomes the return value.
 * Failures before that return 2. A run that has used up its retries switches the reboot mode and
 * ends through the SIGINT handler.
 */
#include "tolvu4img.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <openssl/crypto.h>

#include "fstab_config.h"
#include "image_key.h"
#include "install.h"
#include "recovery_pipe.h"
#include "trace.h"
#include "volume.h"
#include "watchdog.h"

namespace tolvu {
namespace {

constexpr int kArgPipe = 2, kArgArchive = 3, kArgSection = 4, kArgKey = 5, kArgRecovery = 6,
              kArgRetry = 7, kArgManual = 8, kArgCount = 9;

// Uses only write and _exit, which are allowed in a signal handler; stdio is not. The - 1 leaves
// out the terminating NUL.
void sigint_handler(int) {
  static const char line[] = "trace(tolvu4img): sigint_handler: Caught SIGINT\n";
  ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
  (void)ignored;
  _exit(2);
}

// Accepts a decimal number only if it uses up the whole text: "12x" and "" fail and leave `*out`
// untouched. The range check matters where long is wider than int.
bool parse_int(const char* text, int* out) {
  char* end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (errno || end == text || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

// Takes the key text out of the argument (wiping it there) or out of the named descriptor.
bool take_key_text(char* arg, std::string* text) {
  int fd = -1;
  if (is_key_descriptor(arg, &fd)) return read_key_descriptor(fd, text);
  text->assign(arg);
  // The copy comes first; the wipe then clears the argument memory, which other processes could
  // read as the command line.
  OPENSSL_cleanse(arg, strlen(arg));
  return true;
}

}  // namespace

bool install_sigint_handler() {
  struct sigaction sa = {};
  sa.sa_handler = sigint_handler;
  sigemptyset(&sa.sa_mask);
  return sigaction(SIGINT, &sa, nullptr) == 0;
}

int tolvu4img_main(int argc, char** argv) {
  // Unbuffered, because the _exit in the SIGINT handler would drop buffered output.
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stderr, nullptr, _IONBF, 0);
  if (!install_sigint_handler()) {
    TW_ERROR("canot handle SIGINT!");
    return 2;
  }
  // A reader that closes the pipe then causes a failed write instead of killing the process.
  signal(SIGPIPE, SIG_IGN);
  if (argc < kArgCount) {
    if (argc > kArgKey) OPENSSL_cleanse(argv[kArgKey], strlen(argv[kArgKey]));
    errno = EINVAL;
    TW_ERROR(
        "usage: %s <unused> <pipe-fd> <archive> <section-file> <key> <recovery-text> <retry> "
        "<manual>",
        argc ? argv[0] : "tolvu4img");
    return 2;
  }
  std::string key_text;
  // Taken before the numbers are checked, so a bad number can't leave the key in the arguments. A
  // failed read is reported later, once the pipe is open.
  bool key_read = take_key_text(argv[kArgKey], &key_text);

  int pipe_fd = 0, retry = 0, manual = 0;
  if (!parse_int(argv[kArgPipe], &pipe_fd) || !parse_int(argv[kArgRetry], &retry) ||
      !parse_int(argv[kArgManual], &manual)) {
    errno = EINVAL;
    TW_ERROR("bad numeric argument");
    return 2;
  }
  const char* archive_path = argv[kArgArchive];
  const char* section_path = argv[kArgSection];
  TW_TRACE("tar '%s', fstab '%s', recovery '%s', retry %d, manual %d", archive_path, section_path,
           argv[kArgRecovery], retry, manual);

  if (!open_recovery_pipe(pipe_fd)) {
    TW_ERROR("failed open recovery channel %d", pipe_fd);
    return 2;
  }
  start_watchdog(20);
  if (manual == 0) recovery_rewrite_command(retry + 1);

  uint8_t key[kKeyBytes] = {};
  if (!key_read || !parse_image_key(key_text, manual, key)) {
    OPENSSL_cleanse(&key_text[0], key_text.size());
    errno = EINVAL;
    TW_ERROR("malformed key (%zu characters)", key_text.size());
    return 2;
  }
  // Wiping overwrites the characters but keeps the length, so the size logged above is still
  // right.
  const bool ciphered = !key_text.empty();
  OPENSSL_cleanse(&key_text[0], key_text.size());

  FILE* section = fopen(section_path, "re");
  if (!section) {
    TW_ERROR("failed fstab '%s'", section_path);
    return 2;
  }
  fstab_config config;
  if (!fstab_establish(section, &config)) {
    TW_ERROR("failed establish");
    fclose(section);
    return 2;
  }
  config.recovery_text = argv[kArgRecovery];
  config.retry = retry;
  config.manual = manual;
  fclose(section);

  // With a limit of 3, retry 2 goes on and retry 3 stops here: raise runs the handler, which exits
  // with 2, so the archive is not opened.
  if (config.retry_limit <= config.retry) {
    change_qrtx_reboot_mode_with_param(config, 1);
    raise(SIGINT);
  }

  int archive = open(archive_path, O_RDONLY | O_CLOEXEC);
  if (archive < 0) {
    TW_ERROR("failed open tar");
    return 2;
  }
  int result = write_image_from_order_listed_for_disks(archive, ciphered ? 1 : 0, config, key);
  OPENSSL_cleanse(key, sizeof key);
  close(archive);

  // Runs whether or not the writer succeeded, and its own outcome doesn't change `result`. The
  // watchdog is still running here.
  remount_all_volume(config);
  print_mounted();
  stop_watchdog();
  TW_TRACE("result = %d", result);
  close_recovery_pipe();
  return result;
}

}  // namespace tolvu
