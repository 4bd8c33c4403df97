package com.quillfen.jvq;

/** An administrative area: code, name and spelling. */
public class ADMININFO {
  public int lAdminCode;
  public byte[] szAdminName = new byte[64];
  public byte[] szAdminSpell = new byte[32];
}
