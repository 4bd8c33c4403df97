package com.quillfen.jvq;

/** A POI search request; the keyword has the length of its text. */
public class SEARCHCONDITION {
  public short nSearchType;
  public short nClassType;
  public int lAdminCode;
  public int lAroundRange;
  public int lRoadId;
  public int lLon;
  public int lLat;
  public byte[] szKeyWord;
}
