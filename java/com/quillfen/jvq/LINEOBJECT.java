package com.quillfen.jvq;

/** A polyline of a display list (screen points). */
public class LINEOBJECT {
  public byte cType;
  public byte cTypeDt;
  public int nCount;
  public MAPPOINT[] pPntArray;
}
