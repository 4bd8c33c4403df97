package com.quillfen.jvq;

/** A sign post ahead. */
public class GUIDEPOST {
  public int lDistance;
  public int lType;
  public byte[] szName = new byte[100];
}
