package com.quillfen.jvq;

/** The nearest named point. */
public class NEARPOINT {
  public byte cType;
  public MAPPOINT ptPnt = new MAPPOINT();
  public byte[] szName = new byte[100];
}
