package com.quillfen.jvq;

/** Route graphics of several routes. */
public class PATHOBJECTEX {
  public int lPathNum;
  public PATHOBJECT[] pPath;
}
