package com.quillfen.jvq;

/** What lies near a point: a POI, a road and the area code. */
public class MAPSEARCH {
  public NEARPOINT sNearPoint = new NEARPOINT();
  public NEARLINE sNearLine = new NEARLINE();
  public int lNearAdmCode;
}
