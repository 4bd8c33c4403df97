package com.quillfen.jvq;

/** Record counts of one favourites class. */
public class SUBFAVORITESTATUS {
  public int lTotalRecords;
  public int lCurRecords;
}
