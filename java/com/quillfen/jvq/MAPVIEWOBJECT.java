package com.quillfen.jvq;

/** A view picture with its display lists. */
public class MAPVIEWOBJECT {
  public int lScaleLevel;
  public int lScaleValue;
  public short nMapAngle;
  public short nMapMode;
  public int lPointNum;
  public POINTOBJECT[] pPoint;
  public int lLineNum;
  public LINEOBJECT[] pLine;
  public int lAreaNum;
  public AREAOBJECT[] pArea;
  public int lTrackNum;
  public TRACKOBJECT[] pTrack;
  public int lArrowNum;
  public ARROWOBJECT[] pArrow;
  public PATHOBJECT Path = new PATHOBJECT();
  public CARINFO Car = new CARINFO();
}
