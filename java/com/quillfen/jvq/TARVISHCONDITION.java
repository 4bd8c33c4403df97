package com.quillfen.jvq;

/** A predictive-word request; the keyword has the length of its text. */
public class TARVISHCONDITION {
  public short nSearchType;
  public short nTarvishType;
  public int lAdminCode;
  public byte[] szKeyWord;
}
