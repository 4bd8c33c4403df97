package com.quillfen.jvq;

/** The car marker: screen point, position, heading and icon. */
public class CARINFO {
  public short nScrX;
  public short nScrY;
  public int lLon;
  public int lLat;
  public int lAngle;
  public int lCarID;
}
