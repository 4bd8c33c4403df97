package com.quillfen.hawl;

/** A nearby point with its distance from the vehicle in metres. */
public class MarkSafeData {
  public SafeData sd = new SafeData();
  public int distance;
}
