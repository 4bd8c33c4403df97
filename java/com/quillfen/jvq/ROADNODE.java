package com.quillfen.jvq;

/** A road of the guide route; the four texts have the length of the text. */
public class ROADNODE {
  public int lMeshNo;
  public int lRoadID;
  public int lRemainDis;
  public int lNextDis;
  public short nMeshRoadID;
  public byte cLimitHeight;
  public byte cRoadType;
  public byte[] szLane;
  public byte[] szCurName;
  public byte[] szNextName;
  public byte[] szTargName;
  public byte cSoundType;
  public byte cFlag;
  public int lPicNo;
  public int lArrNo;
  public int lNodeNo;
  public int lLon;
  public int lLat;
}
