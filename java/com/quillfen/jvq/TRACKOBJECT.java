package com.quillfen.jvq;

/** A shown track as a polyline. */
public class TRACKOBJECT {
  public byte cType;
  public int nCount;
  public MAPPOINT[] pPntArray;
}
