package com.quillfen.jvq;

/**
 * One positioning sample: the mode (1 GPS-only, 2 sensor fusion), a GPS fix and a sensor sample.
 */
public class GPSDRINFO {
  public int dwFlag;
  public GPSINFO Gps = new GPSINFO();
  public SNSINFO Gyro = new SNSINFO();
}
