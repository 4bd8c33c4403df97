package com.quillfen.jvq;

/** Record counts of the favourites, in total and per class. */
public class FAVORITESTATUS {
  public int lTotalRecords;
  public int lCurRecords;
  public SUBFAVORITESTATUS[] SubFavorite = new SUBFAVORITESTATUS[8];

  public FAVORITESTATUS() {
    for (int i = 0; i < SubFavorite.length; i++) SubFavorite[i] = new SUBFAVORITESTATUS();
  }
}
