package com.quillfen.jvq;

/** A point along the way; name and forecast have the length of their text. */
public class WAYPOI {
  public int lID;
  public int lLon;
  public int lLat;
  public int lDirection;
  public int lForecastDis;
  public byte cType;
  public int bForecast;
  public byte[] szTel = new byte[64];
  public byte[] szName;
  public byte[] szForecastContent;
}
