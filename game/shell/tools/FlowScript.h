// A scripted game over the shell's pack: the application started on the
// headless context with the language taken from no device (so the language
// menu, the sound question and the logo appear), driven through every screen
// the flow reaches; the callback sees each screen once it is drawn.
#ifndef VAYLO_SHELL_TOOLS_FLOWSCRIPT_H
#define VAYLO_SHELL_TOOLS_FLOWSCRIPT_H

#include <functional>
#include <string>
#include <vector>

namespace flowscript {

struct Shot {
  std::string name;  // file-name stem, in order ("01_language", ...)
  int scene;         // root state: 1 intro, 3 game
  int state;         // the scene's state
};

constexpr int kWidth = 480, kHeight = 320;

// Runs the script in store folder `dir` on a screen of width x height (the
// context's size); onShot is called with the context current and the screen
// drawn. With introOnly the script ends after the intro's scenes. Returns the
// shots taken; *ok tells whether every step reached the screen it expected.
std::vector<Shot> Run(const std::string& dir, const std::function<void(const Shot&)>& onShot,
                      bool* ok, std::string* log, int width = kWidth, int height = kHeight,
                      bool introOnly = false);

}  // namespace flowscript

#endif  // VAYLO_SHELL_TOOLS_FLOWSCRIPT_H
