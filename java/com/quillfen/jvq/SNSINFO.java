package com.quillfen.jvq;

/** One dead-reckoning sensor sample. */
public class SNSINFO {
  public int lUseable;
  public int ldAngle;
  public int ldPules;
  public int ldTime;
}
