package com.qzo.android.pictel.photoretouching.jni;

/** Inclusive pixel rectangle exchanged with the selection library. */
public class PickoraRect {
  public int left;
  public int right;
  public int top;
  public int bottom;

  public PickoraRect() {}

  public PickoraRect(int left, int right, int top, int bottom) {
    this.left = left;
    this.right = right;
    this.top = top;
    this.bottom = bottom;
  }

  @Override
  public String toString() {
    return "(" + left + ", " + right + ", " + top + ", " + bottom + ")";
  }
}
