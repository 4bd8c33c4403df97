package com.quillfen.jvq;

/** A coloured traffic road. */
public class TRAFFICINFO {
  public byte cRoadType;
  public byte cEventCode;
  public short nPntCount;
  public MAPPOINT[] pPntArray;
  public EVENTINFO pEventInfo = new EVENTINFO();
}
