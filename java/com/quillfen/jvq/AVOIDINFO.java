package com.quillfen.jvq;

/** An avoided road. */
public class AVOIDINFO {
  public int lMeshNo;
  public int lRoadID;
  public int lChinaRoadID;
  public int lRoadType;
  public int lLon;
  public int lLat;
  public int lAvdType;
  public TIMEINFO lStime = new TIMEINFO();
  public TIMEINFO lEtime = new TIMEINFO();
  public byte[] szRoadName = new byte[100];
}
