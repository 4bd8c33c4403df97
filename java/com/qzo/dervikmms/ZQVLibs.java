package com.qzo.dervikmms;

/**
 * The MMS application's message file checker: tells animated message files from other JPEG
 * pictures without loading the message engine.
 */
public class ZQVLibs {
  static {
    System.loadLibrary("ZqvOmaMmsChecker");
  }

  /**
   * 0 when the file named by element 0 is a message file (element 0 is then written back), 3
   * when it is not or its export type is not 0, 26 without file information or name. Each
   * element has an int field m_eExportType and getM_strFileName / setM_strFileName.
   */
  public native int QorZQV_IsZQVJPEGExifFile(int app, Object[] fileInfo);
}
