package com.qzo.android.pictel.photoretouching.jni;

/**
 * The object-selection library of the photo-retouching application: a smart brush that grows or
 * shrinks a selection mask (one byte per pixel, 0 or 1) over an ARGB photo, and drawing of the
 * photo against the mask. Arrays are read and written in place during each call.
 */
public class Pickora_JNI_Class {
  static {
    System.loadLibrary("Pickora_JNI_Class");
  }

  /** Stroke modes of modify_pickora. */
  public static final int MODE_SMART_ADD = 0;
  public static final int MODE_SMART_REMOVE = 1;
  public static final int MODE_BRUSH_ADD = 2;
  public static final int MODE_BRUSH_ERASE = 3;

  public static native int init_pickora(int width, int height);
  public static native void destroy_pickora();
  /** Radius and centre radius 0 to 255; other values are refused. */
  public static native void set_brush_size(int radius, int center);
  public static native int get_brush_radius();
  public static native int get_brush_center();
  public static native void reset_pickora(byte[] mask, int width, int height);
  public static native void reinit_pickora(byte[] mask, int width, int height, PickoraRect rect);
  public static native void inverse_pickora(byte[] mask, int width, int height);
  public static native void update_objectROI(byte[] mask, int width, int height);
  public static native void get_objectROI(PickoraRect rect);
  public static native void set_objectROI(PickoraRect rect);
  public static native int reset_fill_ROI(int width, int height);
  public static native void modify_pickora(int[] pixels, byte[] mask, int width, int height,
      PickoraPoint point, int mode, PickoraRect changed, int cleanup);
  public static native void draw_withmask(
      int[] source, int[] destination, byte[] mask, int width, PickoraRect rect);
  public static native void draw_reversemask(
      int[] source, int[] destination, byte[] mask, int width, int height);
  public static native void argb2gray(int[] source, int width, int height, int[] destination);
}
