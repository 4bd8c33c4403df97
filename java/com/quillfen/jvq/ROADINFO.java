package com.quillfen.jvq;

/** A point bound to a road. */
public class ROADINFO {
  public int lMeshNo;
  public int lRoadID;
  public int lChinaID;
  public int lRoadType;
  public int lLon;
  public int lLat;
  public int bVtct;
  public int nPtNo;
  public MAPPOINT pStart = new MAPPOINT();
  public MAPPOINT pVtct = new MAPPOINT();
  public int lDistance;
  public int lDistFromSt;
  public byte[] szRoadName = new byte[100];
}
