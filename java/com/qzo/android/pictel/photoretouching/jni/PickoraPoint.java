package com.qzo.android.pictel.photoretouching.jni;

/** A brush position in photo pixels. */
public class PickoraPoint {
  public int x;
  public int y;

  public PickoraPoint(int x, int y) {
    this.x = x;
    this.y = y;
  }
}
