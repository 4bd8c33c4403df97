package com.zemra.android;

import java.io.FileDescriptor;

/** The game's natives, implemented by libzemrajni. */
public final class ZemraJNI {
  private ZemraJNI() {}

  public static native int initJNILink(byte[] path, int pathLength, int debug);
  public static native void initResPaths(byte[] sdCardResPath, int sdCardResPathLength,
      byte[] storeDirPath, int storeDirPathLength, byte[] resFileName, int resFileNameLength);
  public static native int initResFile(
      FileDescriptor fd, byte[] marker, int markerLength, int resourceLength);
  public static native int initNativeLibrary(int width, int height, int audioPeriod, byte[] locale,
      byte[] language, byte[] deviceId, byte[] versionMajor, byte[] versionMinor,
      byte[] versionMicro, byte[] platformVersion);
  public static native void systemEvent(int type);
  public static native int tickAndDraw(int elapsedMs);
  public static native int pointerPressed(int x, int y);
  public static native int pointerReleased(int x, int y);
  public static native int pointerDragged(int x, int y);
  public static native int reportAccelerometerPosition(int x, int y, int z);
  public static native int reportGyroscopeRotation(int x, int y, int z);
  public static native int reportOrientationAttitude(int a, int b, int c);
  public static native void keyPressed(int keyCode);
  public static native void keyReleased(int keyCode);
  public static native void initGLAttributes(
      int colourDepth, int glMajor, int glMinor, int depthBits, int stencilBits);
  public static native int requestAudioData();
  public static native void setAdOffsets(int left, int top, int right, int bottom);
  public static native void setJavaGeneratedConstants(int ads, int debug, int lowEnd, int atitc,
      int keyboard, int accelerometer, int gyroscope, int orientation);
  public static native void setFBAppIDs(byte[] a, byte[] b, byte[] c);
  public static native void javaToNativeFacebook(int a, int b, byte[] text);
  public static native void setHeightAdjust(int pixels);
}
