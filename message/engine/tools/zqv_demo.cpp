// Shows the message engine driven from Java: runs the round-trip program in a JVM against the
// built library. It draws two strokes, a text, a stamp and a diagram through the natives, saves
// the message as a 480 x 480 JPEG picture carrying the message, opens the picture, loads the file
// into a new context, compares the objects and plays the loaded message back. The message file
// stays in the current folder as zqv_message.jpg, for a person to open in any picture viewer, with
// zqv_playback_half.png, the drawing half-way through the playback.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) {
    std::perror("zqv_demo: getcwd");
    return 1;
  }
  std::vector<std::string> args = {ZQV_DEMO_JAVA,    "-Djava.library.path=" ZQV_DEMO_LIBDIR, "-cp",
                                   ZQV_DEMO_CLASSES, "com.qzo.dervik.test.RoundTrip",        cwd};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("zqv_demo: fork");
    return 1;
  }
  if (pid == 0) {
    execv(argv[0], argv.data());
    std::perror("zqv_demo: java");
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "zqv_demo: the round trip failed\n");
    return 1;
  }
  std::printf("zqv_demo: zqv_message.jpg is a 480 x 480 JPEG picture carrying the message\n");
  std::printf(
      "zqv_demo: zqv_playback_half.png is the drawing half-way through the message's playback\n");
  return 0;
}
