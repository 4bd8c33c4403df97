package com.zemra.android.test;

/** Test hooks of the fake game library (loaded here and again by the bridge: one copy). */
public final class FakeGame {
  private FakeGame() {}

  /** The calls the library received since the last take, one line each. */
  public static native String takeCalls();
  /** Calls the bridge callback number {@code which} (1-16, in table order). */
  public static native int fire(int which, int a, int b, byte[] data, int length);
  public static native boolean redirectStderr(String path);
  public static native void restoreStderr();
  public static native boolean makeGlContext(int width, int height);
  public static native void dropGlContext();
}
