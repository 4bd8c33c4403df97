package com.quillfen.jvq;

/** Four version numbers and their text "V %d.%d.%04d.%04d" (GBK bytes). */
public class VERSIONDATA {
  public short nData1;
  public short nData2;
  public short nData3;
  public short nData4;
  public byte[] szVersion = new byte[32];
}
