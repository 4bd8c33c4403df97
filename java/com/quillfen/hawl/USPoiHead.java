package com.quillfen.hawl;

/** Numeric head of a user warning point. */
public class USPoiHead {
  public short ucLength;
  public short ucFlag;
  public int usType;
  public int usAngle;
  public int usSpeed;
  public int lLon;
  public int lLat;
}
