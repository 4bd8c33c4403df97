package com.quillfen.jvq;

/** Descriptive texts and versions of the map data and of the engine (GBK bytes). */
public class NAVIVERSION {
  public byte[] szClientId = new byte[32];
  public byte[] szDataFormat = new byte[32];
  public byte[] szProductDate = new byte[32];
  public byte[] szISBN = new byte[32];
  public byte[] szShenTu = new byte[32];
  public VERSIONDATA Engine = new VERSIONDATA();
  public VERSIONDATA Map = new VERSIONDATA();
  public byte cLanguage;
  public byte cDriverSide;
}
