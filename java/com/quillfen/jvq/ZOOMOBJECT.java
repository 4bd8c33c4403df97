package com.quillfen.jvq;

/** The junction zoom view. */
public class ZOOMOBJECT {
  public int lFlag;
  public int lPointNum;
  public POINTOBJECT[] pPoint;
  public int lLineNum;
  public LINEOBJECT[] pLine;
  public PATHOBJECT Path = new PATHOBJECT();
  public CARINFO Car = new CARINFO();
  public int lPicNo;
  public int lArrNo;
}
