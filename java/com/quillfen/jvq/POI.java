package com.quillfen.jvq;

/** A point of interest (GBK texts). */
public class POI {
  public int lLon;
  public int lLat;
  public short nPOIType;
  public short nRoadNo;
  public int lDistance;
  public int lAdminCode;
  public byte[] szName = new byte[120];
  public byte[] szAddr = new byte[120];
  public byte[] szTel = new byte[64];
  public byte[] szTown = new byte[64];
}
