package com.quillfen.hawl;

/** A camera or speed-limit point; Kind and Speed above 127 arrive negative. */
public class SafeData {
  public byte Kind;
  public byte Speed;
  public short Angle;
  public int CamXLon;
  public int CamYLat;
}
