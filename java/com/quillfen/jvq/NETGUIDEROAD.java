package com.quillfen.jvq;

/** A road of a guide route handed in from outside; the name has the length of its text. */
public class NETGUIDEROAD {
  public byte cRoadLevel;
  public byte cSoundType;
  public byte cNameLen;
  public int lRoadLength;
  public int lPointNum;
  public MAPPOINT[] pPoint;
  public byte[] szRoadName;
}
