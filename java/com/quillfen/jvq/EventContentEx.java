package com.quillfen.jvq;

/** A traffic event handed to the engine (the detail text is not read). */
public class EventContentEx {
  public int iEventBitLength;
  public int iEventID;
  public int iLocationID;
  public int iDirection;
  public int iDistance;
  public int iLasttime;
  public int iSuggestdiv;
  public int iStartEIflag;
  public int iEndEIflag;
  public byte[] szEnventDetail;
}
