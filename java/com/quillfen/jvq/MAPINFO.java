package com.quillfen.jvq;

/** Summary of the main view: screen centre, world centre and map angle. */
public class MAPINFO {
  public short nScrX;
  public short nScrY;
  public int lLon;
  public int lLat;
  public short lAngle;
}
