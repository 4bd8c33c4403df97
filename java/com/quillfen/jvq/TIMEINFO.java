package com.quillfen.jvq;

/** A date and time of day. */
public class TIMEINFO {
  public byte year;
  public byte month;
  public byte day;
  public byte hour;
  public byte minute;
  public byte second;
}
