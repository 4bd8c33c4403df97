package com.quillfen.jvq;

/** A point label of a display list. */
public class POINTOBJECT {
  public byte cType;
  public short nImageID;
  public short wAngle;
  public short wFlag;
  public MAPPOINT ptPnt = new MAPPOINT();
  public MAPPOINT ptName = new MAPPOINT();
  public byte[] szName = new byte[100];
}
