package com.quillfen.jvq;

/** A point: screen pixels, or longitude and latitude in millionths of a degree. */
public class MAPPOINT {
  public int x;
  public int y;

  public MAPPOINT() {}

  public MAPPOINT(int x, int y) {
    this.x = x;
    this.y = y;
  }
}
