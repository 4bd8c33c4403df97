package com.quillfen.jvq;

/** A rectangle; in world coordinates x1 west, y1 north, x2 east, y2 south (1e-6 degree). */
public class MAPRECT {
  public int x1;
  public int y1;
  public int x2;
  public int y2;

  public MAPRECT() {}

  public MAPRECT(int x1, int y1, int x2, int y2) {
    this.x1 = x1;
    this.y1 = y1;
    this.x2 = x2;
    this.y2 = y2;
  }
}
