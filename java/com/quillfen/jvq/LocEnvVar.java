package com.quillfen.jvq;

/** Positioning environment variables. */
public class LocEnvVar {
  public short eVhclTrend;
  public short eVhclAttitude;
  public short eMatchMode;
  public double dOmega;
  public double dOmegaBaseMSCL;
  public double dOmegaBase;
}
