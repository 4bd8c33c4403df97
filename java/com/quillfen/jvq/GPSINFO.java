package com.quillfen.jvq;

/** One GPS fix; the byte fields are unsigned in the engine. */
public class GPSINFO {
  public int lLon;
  public int lLat;
  public byte cStatus;
  public byte cLongitude;
  public byte cLatitude;
  public byte cYear;
  public byte cMonth;
  public byte cDay;
  public byte cHour;
  public byte cMinute;
  public byte cSecond;
  public byte cSatelliteNum;
  public double dSpeed;
  public double dAzimuth;
  public double dHDOP;
  public double dAltitude;
}
