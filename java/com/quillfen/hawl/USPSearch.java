package com.quillfen.hawl;

/** One fix for the warning-point test: course, speed and position. */
public class USPSearch {
  public int usAngle;
  public int usSpeed;
  public int lLon;
  public int lLat;
}
