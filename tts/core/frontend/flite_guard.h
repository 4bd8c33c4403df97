// Runs a call into the Flite library under its error jump, so a library error returns a code
// instead of ending the process. Shared by the language modules built on the library.
#pragma once

#include <setjmp.h>

extern "C" {
#include "flite.h"
}

namespace znt {

// Runs `fn(ctx)` with the library's error jump set: a library error returns `onError`.
// Nothing with a destructor may live in `fn`'s frames while the library runs.
inline int FliteGuarded(int (*fn)(void*), void* ctx, int onError) {
  jmp_buf env;
  jmp_buf* const saved = cst_errjmp;
  if (setjmp(env) != 0) {
    cst_errjmp = saved;
    return onError;
  }
  cst_errjmp = &env;
  const int r = fn(ctx);
  cst_errjmp = saved;
  return r;
}

}  // namespace znt
