package com.quillfen.jvq;

/** Line width of a road kind. */
public class ROADWIDTH {
  public int bSide;
  public int nWidSide;
  public int nWidth;
}
