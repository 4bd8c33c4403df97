package com.quillfen.jvq;

/** A one-way or turn arrow: screen point and direction angle. */
public class ARROWOBJECT {
  public int lAngle;
  public MAPPOINT ptArrow = new MAPPOINT();
}
