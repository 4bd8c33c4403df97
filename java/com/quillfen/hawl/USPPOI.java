package com.quillfen.hawl;

/** A user warning point: head and three fixed-size text fields. */
public class USPPOI {
  public USPoiHead stPH = new USPoiHead();
  public byte[] szName = new byte[50];
  public byte[] szAreaName = new byte[50];
  public byte[] szDateTime = new byte[24];
}
