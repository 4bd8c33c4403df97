package com.quillfen.jvq;

/** A POI class. */
public class CLASSINFO {
  public short nType;
  public short nUpperLimit;
  public byte[] szName = new byte[128];
}
