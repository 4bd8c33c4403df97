package com.quillfen.jvq;

/** A traffic city: names, rectangle and folder. */
public class TMCCITYINFO {
  public byte[] CityCName = new byte[24];
  public byte[] CityEName = new byte[24];
  public MAPRECT RCityRect = new MAPRECT();
  public byte[] CityPath = new byte[16];
}
