package com.qzo.dervik.structure;

/** A rectangle of the drawing, in pixels; right and bottom are exclusive. */
public class ZQV_RECT {
  public short nLeft;
  public short nTop;
  public short nRight;
  public short nBottom;

  public ZQV_RECT() {}

  public ZQV_RECT(int left, int top, int right, int bottom) {
    nLeft = (short) left;
    nTop = (short) top;
    nRight = (short) right;
    nBottom = (short) bottom;
  }
}
