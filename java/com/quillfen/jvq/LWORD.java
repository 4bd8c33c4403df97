package com.quillfen.jvq;

/** A predictive word: character code and count. */
public class LWORD {
  public short wCode;
  public int lCount;
}
