package com.quillfen.jvq;

/** Distances, charges and toll gates of the route, in total and remaining. */
public class PATHSTATISTICINFO {
  public int lTotalDis;
  public int lTotalChargeDis;
  public int lTotalHighwayDis;
  public int lTotalCircleDis;
  public int lTotalHighDis;
  public int lTotalMidDis;
  public int lTotalLowDis;
  public int lTotalCharge;
  public int lTotalTollGate;
  public int lRemainDis;
  public int lRemainChargeDis;
  public int lRemainHighwayDis;
  public int lRemainCircleDis;
  public int lRemainHighDis;
  public int lRemainMidDis;
  public int lRemainLowDis;
  public int lRemainCharge;
  public int lRemainTollGate;
}
