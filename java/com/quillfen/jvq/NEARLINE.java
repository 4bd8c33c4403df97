package com.quillfen.jvq;

/** The nearest road. */
public class NEARLINE {
  public byte cType;
  public byte[] szName = new byte[100];
}
