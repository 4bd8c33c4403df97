package com.quillfen.jvq;

/** Record counts of the favourites, in total and per class. */
public class FAVORITESTATUS {
    public int lTotalRecords;
    public int lCurRecords;
    public SUBFAVORITESTATUS[] SubFavorite;
}
