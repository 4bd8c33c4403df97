package com.quillfen.jvq;

/** A road: mesh number and road id. */
public class WAYINFO {
  public int lMeshNo;
  public int lRoadID;
}
