package com.qzo.dervik.test;

/** Test-only natives that call the engine's registered services directly. */
final class ServiceProbe {
  static native byte[] rawFromFile(Object app, int variant, String path, int[] info);
  static native byte[] rawFromMemory(Object app, byte[] jpeg, String name, int[] info);
  static native byte[] jpegOfFile(Object app, String path, int[] info);
  static native int saveFile(
      Object app, int slot, String path, byte[] rgb, int w, int h, int quality, int limit);
  static native byte[] saveMemory(
      Object app, byte[] rgb, int w, int h, int quality, int limit, int[] info);
  static native int saveBytes(Object app, String path, byte[] bytes);
  static native int updateRegion(
      Object app, byte[] screen, int w, int h, int left, int right, int top, int bottom);
  static native byte[] textImage(
      Object app, String text, String font, int red, int green, int blue, int size, int[] info);
  static native int textSize(Object app, String text, String font, int size, int[] info);
  static native byte[] stampImage(Object app, int id, int[] info);
  static native int tempKey(Object app);
  static native void deleteTemp(Object app, String path);
  static native byte[] userImage(Object app, String path, int index, int flag, int[] info);
  static native boolean backgroundIndexImage(Object app, int index);
  static native boolean slotsEmpty();
  static native int[] options(int handle);
  static native int createPage(Object app, int handle);
  static native String tempPath();
  static native int[] rectRoundTrip(Object rect);
  static native String codingFileInfo(Object[] infos);
  static native byte[] stampPath();
  static native int[] objectRoundTrip(Object in, Object out, int presetSimple);
  static native boolean setTextObject(Object out, String text, String font);
  static native boolean setSelection(Object out, int w, int h, int stampW, int stampH);
  static native long pruneVisits();

  private ServiceProbe() {}
}
