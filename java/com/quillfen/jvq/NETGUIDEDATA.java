package com.quillfen.jvq;

/** A guide route handed in from outside. */
public class NETGUIDEDATA {
  public int lTotalRoad;
  public int lRoadInfoNum;
  public ROADINFO[] RoadInfo;
  public NETGUIDEROAD[] pNetGuideRoad;
}
