package com.quillfen.jvq;

/** The province, city and town names of an area code. */
public class ADMININFOEX {
  public int lAdminCode;
  public byte[] szProvName = new byte[64];
  public byte[] szCityName = new byte[64];
  public byte[] szTownName = new byte[64];
}
