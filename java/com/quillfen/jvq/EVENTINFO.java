package com.quillfen.jvq;

/** Texts of a traffic event. */
public class EVENTINFO {
  public byte[] szTime = new byte[6];
  public byte[] szPosition = new byte[80];
  public byte[] szEnvent = new byte[40];
  public short nLocID;
}
