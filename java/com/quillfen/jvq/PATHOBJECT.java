package com.quillfen.jvq;

/** Route graphics of a view. */
public class PATHOBJECT {
  public int lPointNum;
  public POINTOBJECT[] pPoint;
  public int lLineNum;
  public LINEOBJECT[] pLine;
  public ARROWOBJECT Arrow = new ARROWOBJECT();
  public LINEOBJECT ArrowTail = new LINEOBJECT();
  public int lLineArrowNum;
  public ARROWOBJECT[] pLineArrow;
}
