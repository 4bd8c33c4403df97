package com.quillfen.jvq;

/** A polygon of a display list (screen points). */
public class AREAOBJECT {
  public byte cType;
  public int nCount;
  public MAPPOINT[] pPntArray;
}
